#pragma once
// Split a file into numbered piece files plus an index file, and join them back.

#include <cstdint>
#include <string>

#include "common/result.h"

namespace splite {

// The piece file name for `number`, formatted with the pattern "00#" (0 -> "000", 7 -> "007",
// 123 -> "123", 1000 -> "1000"): path + "." + digits.
std::wstring PieceName(const std::wstring& path, int64_t number);

// The index file name: path + ".tpl".
std::wstring IndexName(const std::wstring& path);

// Cuts `path` into pieces of `pieceSize` bytes numbered from `firstNumber`, and writes the index.
// On failure the reason is "File Is Too Small" or a description of what went wrong. The source,
// size, piece count and path are checked before the first piece is written; a failure while
// writing removes the pieces written before it, writes no index, and says so in its reason.
varnex::Result SplitFile(const std::wstring& path, int32_t firstNumber, int32_t pieceSize);

// Joins the pieces named by the index at `indexPath` into `outputPath` (or into the path stored
// in the index when `useStoredPath` is non-zero). Fails, with a reason, on a missing, damaged or
// inconsistent index or piece and on joined bytes other than the index's length; the target is
// replaced only when the whole joined file has been written.
varnex::Result JoinFile(const std::wstring& indexPath, int16_t useStoredPath,
                        const std::wstring& outputPath);

}  // namespace splite
