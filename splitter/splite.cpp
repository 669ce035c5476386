/*
 * Cuts a file into numbered pieces plus an index that describes them, and joins such a set again.
 * SplitFile checks its limits, removes an old index, writes the pieces in order from one open
 * source and writes the index last. JoinFile reads the index, checks every piece, then opens and
 * checks each one again while copying it into the output. Numbers are stored low byte first, and
 * file data passes through one buffer of limited size. Failures come back as Result values whose
 * reason is text for the user.
 */
#include "splitter/splite.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "common/ansi_text.h"
#include "common/file.h"
#include "common/file_system.h"

namespace splite {

namespace {

using varnex::File;
using varnex::FileAccess;
using varnex::ReplacingFile;
using varnex::Result;

// The widths of the stored fields bound what a split can describe.
constexpr int64_t kLongestSource = std::numeric_limits<int32_t>::max();
constexpr int64_t kMostPieces = std::numeric_limits<int16_t>::max();
constexpr size_t kLongestStoredPath = std::numeric_limits<uint16_t>::max();

// Piece file: dimension count (16 bits, 1), byte count K, lowest index (1), K bytes, ByteCount.
constexpr size_t kPieceHeaderSize = 10;
// The closing count repeats the one in the header. A piece of 100 bytes therefore takes 10 + 100 +
// 4 = 114 bytes on disk.
constexpr size_t kPieceTrailerSize = 4;
// Index file: FileLength, path length L, L path bytes, PieceCount, FirstNumber.
constexpr size_t kIndexFixedSize = 12;

// Pieces and joined files stream through this much memory, whatever their size.
constexpr size_t kCopyBufferSize = size_t{1} << 20;

// Works on an unsigned copy, so negative values split into bytes cleanly. The value 300 is stored
// as 2C 01.
void PutInt16(std::vector<uint8_t>& out, int16_t value) {
    const auto bits = static_cast<uint16_t>(value);
    out.push_back(static_cast<uint8_t>(bits & 0xFF));
    out.push_back(static_cast<uint8_t>(bits >> 8));
}

void PutInt32(std::vector<uint8_t>& out, int32_t value) {
    const auto bits = static_cast<uint32_t>(value);
    for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<uint8_t>(bits >> shift));
}

// Unsigned because the path length uses all 16 bits, up to 65535; callers cast the result for
// signed fields.
uint16_t GetUint16(const uint8_t* bytes) {
    return static_cast<uint16_t>(bytes[0] | (bytes[1] << 8));
}

int32_t GetInt32(const uint8_t* bytes) {
    // Each byte is widened before the shift, because a byte promoted to int and shifted by 24
    // could run into the sign bit.
    const uint32_t bits = uint32_t{bytes[0]} | (uint32_t{bytes[1]} << 8) |
                          (uint32_t{bytes[2]} << 16) | (uint32_t{bytes[3]} << 24);
    return static_cast<int32_t>(bits);
}

// Commas go in from the right, so the positions still to come do not shift: 1234567 gets one at 4,
// then one at 1, giving 1,234,567. The sign is added last and is not counted as a digit.
std::wstring Grouped(int64_t value) {
    std::wstring digits = std::to_wstring(value < 0 ? -value : value);
    for (int at = static_cast<int>(digits.size()) - 3; at > 0; at -= 3) digits.insert(at, L",");
    return value < 0 ? L"-" + digits : digits;
}

// Copies from the current position of the source file onward. The buffer must not be empty, since
// chunks of 0 bytes would never bring the count down. A count of 0 succeeds without reading.
template <typename Destination>
Result CopyBytes(File& from, Destination& to, int64_t count, std::vector<uint8_t>& buffer) {
    while (count > 0) {
        const size_t chunk = static_cast<size_t>(std::min<int64_t>(count, buffer.size()));
        if (auto read = from.Read(buffer.data(), chunk); !read) return read;
        if (auto written = to.Write(buffer.data(), chunk); !written) return written;
        count -= static_cast<int64_t>(chunk);
    }
    return Result::Success();
}

// Takes the next byteCount bytes from wherever the source stands, so the calls must follow the
// order of the pieces. Commit comes last; an earlier return leaves no partial piece under this
// name.
Result WritePiece(const std::wstring& name, File& source, int32_t byteCount,
                  std::vector<uint8_t>& buffer) {
    ReplacingFile piece;
    if (auto begun = piece.Begin(name); !begun) return begun;
    std::vector<uint8_t> header;
    PutInt16(header, 1);
    PutInt32(header, byteCount);
    PutInt32(header, 1);
    if (auto written = piece.Write(header.data(), header.size()); !written) return written;
    if (auto copied = CopyBytes(source, piece, byteCount, buffer); !copied) return copied;
    std::vector<uint8_t> trailer;
    PutInt32(trailer, byteCount);
    if (auto written = piece.Write(trailer.data(), trailer.size()); !written) return written;
    return piece.Commit();
}

struct IndexRecord {
    int32_t fileLength = 0;
    std::wstring filePath;
    int16_t pieceCount = 0;
    int32_t firstNumber = 0;
};

Result ReadIndex(const std::wstring& indexPath, IndexRecord& record) {
    if (varnex::IsFolder(indexPath)) {
        return Result::Failure(indexPath + L" is a folder, not an index file");
    }
    File index;
    if (auto opened = index.Open(indexPath, FileAccess::Read); !opened) return opened;
    int64_t length = 0;
    if (auto measured = index.Length(length); !measured) return measured;
    const std::wstring notAnIndex = L"index " + indexPath + L" is damaged or not an index: ";
    if (length < static_cast<int64_t>(kIndexFixedSize)) {
        return Result::Failure(notAnIndex + L"it is only " + Grouped(length) + L" bytes long");
    }
    // Bytes after the record are ignored, as they were by the program that wrote these files
    // over longer earlier ones without cutting them.
    const size_t usable =
        static_cast<size_t>(std::min<int64_t>(length, kIndexFixedSize + kLongestStoredPath));
    std::vector<uint8_t> bytes(usable);
    if (auto read = index.Read(bytes.data(), bytes.size()); !read) return read;

    const size_t pathLength = GetUint16(&bytes[4]);
    // The fields after the path move with its length, so this check must come before they are
    // read. For a path of 10 bytes, the piece count lies at offset 16, the first number at 18, and
    // the record ends at 22.
    if (kIndexFixedSize + pathLength > bytes.size()) {
        return Result::Failure(notAnIndex + L"its path of " + Grouped(pathLength) +
                               L" bytes runs past its end");
    }
    record.fileLength = GetInt32(&bytes[0]);
    const std::string storedPath(bytes.begin() + 6, bytes.begin() + 6 + pathLength);
    record.pieceCount = static_cast<int16_t>(GetUint16(&bytes[6 + pathLength]));
    record.firstNumber = GetInt32(&bytes[8 + pathLength]);

    if (record.fileLength < 0) {
        return Result::Failure(notAnIndex + L"it gives a length of " + Grouped(record.fileLength));
    }
    // The field is signed, so a stored count above 32767 reads as negative and is refused as well.
    if (record.pieceCount < 1) {
        return Result::Failure(notAnIndex + L"it counts " + Grouped(record.pieceCount) +
                               L" pieces");
    }
    const auto path = varnex::WideFromAnsi(storedPath);
    // Windows file calls stop at the first null character, so a path with one inside would lead to
    // a file of another name.
    if (!path || path->empty() || path->find(L'\0') != std::wstring::npos) {
        return Result::Failure(notAnIndex + L"it names no readable source path");
    }
    record.filePath = *path;
    return Result::Success();
}

// Checks a piece's header and ByteCount against each other and against its length, and leaves
// the file at the first of its bytes. A longer file is accepted: earlier writers left stale
// bytes after the record.
Result OpenPiece(const std::wstring& name, File& piece, int32_t& byteCount) {
    if (auto opened = piece.Open(name, FileAccess::Read); !opened) return opened;
    int64_t length = 0;
    if (auto measured = piece.Length(length); !measured) return measured;
    const std::wstring notAPiece = L"piece " + name + L" is damaged or not a piece: ";
    if (length < static_cast<int64_t>(kPieceHeaderSize + kPieceTrailerSize)) {
        return Result::Failure(notAPiece + L"it is only " + Grouped(length) + L" bytes long");
    }
    uint8_t header[kPieceHeaderSize];
    if (auto read = piece.Read(header, sizeof header); !read) return read;
    const int16_t dimensions = static_cast<int16_t>(GetUint16(&header[0]));
    byteCount = GetInt32(&header[2]);
    const int32_t lowestIndex = GetInt32(&header[6]);
    // Refusing a negative count here keeps it out of the size and the seek position worked out
    // below.
    if (dimensions != 1 || lowestIndex != 1 || byteCount < 0) {
        return Result::Failure(notAPiece + L"its header is not that of a piece");
    }
    // Widened first, because a count near 2147483647 plus the 14 bytes of header and trailer would
    // overflow 32 bits.
    const int64_t expected = int64_t{byteCount} + kPieceHeaderSize + kPieceTrailerSize;
    if (length < expected) {
        return Result::Failure(
            L"piece " + name + L" is cut short: it holds " +
            Grouped(length - static_cast<int64_t>(kPieceHeaderSize + kPieceTrailerSize)) +
            L" of its " + Grouped(byteCount) + L" bytes");
    }
    uint8_t trailer[kPieceTrailerSize];
    // The closing count is read right after the counted bytes and not at the end of the file,
    // where stale bytes may lie. With 100 bytes it starts at offset 110.
    if (auto moved = piece.Seek(int64_t{byteCount} + kPieceHeaderSize); !moved) return moved;
    if (auto read = piece.Read(trailer, sizeof trailer); !read) return read;
    const int32_t storedCount = GetInt32(trailer);
    if (storedCount != byteCount) {
        return Result::Failure(notAPiece + L"its header counts " + Grouped(byteCount) +
                               L" bytes, its closing count " + Grouped(storedCount));
    }
    return piece.Seek(kPieceHeaderSize);
}

}  // namespace

// Pads to at least three digits and keeps the sign outside the padding: 7 ends in .007, 1234 in
// .1234 and -5 in .-005. Split and join both build their names here, so a change would cut off
// existing sets. The unsigned subtraction gives a magnitude even for the lowest int64_t, which
// cannot be negated.
std::wstring PieceName(const std::wstring& path, int64_t number) {
    const uint64_t magnitude =
        number < 0 ? uint64_t{0} - static_cast<uint64_t>(number) : static_cast<uint64_t>(number);
    std::wstring digits = std::to_wstring(magnitude);
    if (digits.size() < 3) digits.insert(0, 3 - digits.size(), L'0');
    return path + L"." + (number < 0 ? L"-" : L"") + digits;
}

std::wstring IndexName(const std::wstring& path) {
    return path + L".tpl";
}

// A failure midway takes back what this split wrote: the pieces it completed are removed and no
// index is written, so nothing is left that looks like a split of the file but is not one. An
// index that an earlier split left is removed before the first piece is written, since the pieces
// it names are about to be replaced; a split killed midway thus leaves pieces no index names.
Result SplitFile(const std::wstring& path, int32_t firstNumber, int32_t pieceSize) {
    if (path.empty()) return Result::Failure(L"no file to split was given");
    if (varnex::IsFolder(path)) return Result::Failure(path + L" is a folder, not a file");
    File source;
    if (auto opened = source.Open(path, FileAccess::Read); !opened) return opened;
    int64_t length = 0;
    if (auto measured = source.Length(length); !measured) return measured;
    if (length > kLongestSource) {
        return Result::Failure(path + L" is " + Grouped(length) + L" bytes long; at most " +
                               Grouped(kLongestSource) + L" bytes can be split");
    }
    // With a piece size of 100, a file of 101 bytes is refused and one of 102 gives pieces of 100
    // and 2, so an accepted split has at least two pieces. The sum is made in 64 bits because a
    // piece size of 2147483647 plus 1 would overflow.
    if (length <= int64_t{pieceSize} + 1) return Result::Failure(L"File Is Too Small");
    // Must stand before the division below, which a size of 0 would break.
    if (pieceSize <= 0) {
        return Result::Failure(L"the piece size " + Grouped(pieceSize) + L" is not above 0");
    }
    // Rounds up, so that a remainder gets its own piece: 250 bytes in pieces of 100 give (250 +
    // 99) / 100 = 3.
    const int64_t pieceCount = (length + pieceSize - 1) / pieceSize;
    if (pieceCount > kMostPieces) {
        return Result::Failure(L"pieces of " + Grouped(pieceSize) + L" bytes would make " +
                               Grouped(pieceCount) + L" pieces; at most " + Grouped(kMostPieces) +
                               L" can be indexed");
    }
    // Checked before any piece exists: an index naming an altered path would lead a join to
    // other files.
    const auto storedPath = varnex::AnsiFromWide(path);
    if (!storedPath) {
        return Result::Failure(L"the path " + path +
                               L" cannot be stored exactly in this system's ANSI code page");
    }
    if (storedPath->size() > kLongestStoredPath) {
        return Result::Failure(L"the path " + path + L" is too long to be stored in the index");
    }
    const std::wstring indexName = IndexName(path);
    if (varnex::Exists(indexName)) {
        if (auto removed = varnex::RemoveFile(indexName); !removed) return removed;
    }

    // Counts the completed pieces. The lambda below captures it by reference and so removes
    // exactly those that exist when a step fails.
    int64_t written = 0;
    auto takeBack = [&](const Result& failure) {
        std::wstring undone;
        for (int64_t j = 0; j < written; ++j) {
            const std::wstring name = PieceName(path, int64_t{firstNumber} + j);
            // The loop goes on after a failed removal, so the message can name each piece left
            // behind.
            if (!varnex::RemoveFile(name)) undone += L" " + name;
        }
        if (written == 0) return Result::Failure(failure.reason + L"; no piece was written");
        if (undone.empty()) {
            return Result::Failure(failure.reason + (written == 1
                                                         ? std::wstring(L"; the piece written "
                                                                        L"before was removed")
                                                         : L"; the " + Grouped(written) +
                                                               L" pieces written before were "
                                                               L"removed"));
        }
        return Result::Failure(failure.reason + L"; these pieces could not be removed:" + undone);
    };
    // Both limits are above 0 here, so the buffer is not empty, as CopyBytes requires.
    std::vector<uint8_t> buffer(std::min<size_t>(kCopyBufferSize, static_cast<size_t>(pieceSize)));
    for (; written < pieceCount; ++written) {
        // The last piece takes what is left: for 250 bytes in pieces of 100, that is 250 - 2 * 100
        // = 50.
        const int64_t byteCount =
            written + 1 < pieceCount ? pieceSize : length - written * pieceSize;
        // Added in 64 bits, so numbering may run past the int32_t range: after 2147483647 comes
        // 2147483648. JoinFile adds the same way and finds the same names.
        const std::wstring name = PieceName(path, int64_t{firstNumber} + written);
        if (auto piece = WritePiece(name, source, static_cast<int32_t>(byteCount), buffer);
            !piece) {
            return takeBack(piece);
        }
    }
    if (auto closed = source.Close(); !closed) return takeBack(closed);

    std::vector<uint8_t> index;
    PutInt32(index, static_cast<int32_t>(length));
    // The cast keeps the 16 bits of lengths above 32767: 40000 passes through as -25536, and
    // ReadIndex reads it back unsigned as 40000.
    PutInt16(index, static_cast<int16_t>(static_cast<uint16_t>(storedPath->size())));
    index.insert(index.end(), storedPath->begin(), storedPath->end());
    PutInt16(index, static_cast<int16_t>(pieceCount));
    PutInt32(index, firstNumber);
    // By now written equals pieceCount, so a failed index takes all the pieces back.
    if (auto stored = varnex::WriteWholeFile(indexName, index.data(), index.size()); !stored) {
        return takeBack(stored);
    }
    return Result::Success();
}

Result JoinFile(const std::wstring& indexPath, int16_t useStoredPath,
                const std::wstring& outputPath) {
    if (indexPath.empty()) return Result::Failure(L"no index file was given");
    IndexRecord record;
    if (auto read = ReadIndex(indexPath, record); !read) return read;
    // A nonzero useStoredPath writes to the path recorded at the split and ignores outputPath.
    const std::wstring& target = useStoredPath ? record.filePath : outputPath;
    if (target.empty()) return Result::Failure(L"no file to join into was given");

    // Every piece is checked before the first byte is written, so that a broken set fails at
    // once instead of after copying most of the file.
    auto pieceName = [&](int i) {
        // Pieces are looked for under the stored path even when the output goes elsewhere, so they
        // must still lie where the split wrote them.
        return PieceName(record.filePath, int64_t{record.firstNumber} + i);
    };
    // With at most 32767 pieces of at most 2147483647 bytes each, the sum fits easily in 64 bits.
    int64_t total = 0;
    for (int i = 0; i < record.pieceCount; ++i) {
        File piece;
        int32_t byteCount = 0;
        if (auto checked = OpenPiece(pieceName(i), piece, byteCount); !checked) return checked;
        total += byteCount;
    }
    if (total != record.fileLength) {
        return Result::Failure(L"the pieces of " + indexPath + L" hold " + Grouped(total) +
                               L" bytes, the index expects " + Grouped(record.fileLength));
    }

    ReplacingFile output;
    if (auto begun = output.Begin(target); !begun) return begun;
    std::vector<uint8_t> buffer(kCopyBufferSize);
    int64_t joined = 0;
    for (int i = 0; i < record.pieceCount; ++i) {
        File piece;
        int32_t byteCount = 0;
        // OpenPiece leaves the file at offset 10, its first data byte, which is where CopyBytes
        // begins. It also sets byteCount anew, so joined reflects the pieces as they are now.
        if (auto checked = OpenPiece(pieceName(i), piece, byteCount); !checked) return checked;
        if (auto copied = CopyBytes(piece, output, byteCount, buffer); !copied) return copied;
        joined += byteCount;
    }
    // The pieces may have changed since they were checked.
    if (joined != record.fileLength) {
        return Result::Failure(L"the pieces of " + indexPath + L" changed while they were joined");
    }
    // The target gets its new content only here, after the length has matched the index; the
    // returns above leave an existing file as it was.
    return output.Commit();
}

}  // namespace splite
