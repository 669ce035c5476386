// The splitter window driven as a user drives it: type into the boxes, click, read the message
// boxes, look at the files on disk.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "fakes/splitter_fakes.h"
#include "splitter/splitter_window.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using controls::MessageIcon;
using fakes::ShownBox;

// The tests compare whole lists of these boxes, so text, title and icon must all match and no
// extra box may appear. Success uses the Exclamation icon, both errors use Stop.
const ShownBox kSplitted{L"Splitted, Please check!", L"OK!", MessageIcon::Exclamation};
const ShownBox kIncorporated{L"Incorporated, Please check!", L"OK!", MessageIcon::Exclamation};
const ShownBox kUnknownError{L"Unknown Error!", L"Error!", MessageIcon::Stop};
const ShownBox kIndexFileError{L"Index File Error!", L"Error!", MessageIcon::Stop};

// Builds bytes that can be recomputed and that expose misplaced pieces. The i / 251 term keeps the
// sequence from simply repeating every 256 bytes: byte 0 is 0, while byte 256 is (256 * 7919 + 1)
// & 0xFF = 1.
std::vector<char> Pattern(size_t size) {
    std::vector<char> bytes(size);
    for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>((i * 7919 + i / 251) & 0xFF);
    return bytes;
}

void WriteFile(const fs::path& path, const std::vector<char>& bytes) {
    // The stream is a temporary, closed at the end of this statement, so the bytes are in the file
    // before a test clicks anything.
    std::ofstream(path, std::ios::binary).write(bytes.data(), std::streamsize(bytes.size()));
}

// A file that cannot be opened reads as an empty vector, so comparing the result with a non-empty
// pattern also fails when the file is missing.
std::vector<char> ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Each test gets a new fixture, with its own folder, fakes and window. Members are built in
// declaration order, so window must stay last: its initializer uses the boxes, dialogs, messages
// and closer above it. Shown boxes pile up until a test clears messages.shown, so a split followed
// by a join leaves two entries.
class SplitterWindow : public testing::Test {
  protected:
    void SetUp() override { window.Form_Load(); }

    // The boxes the last click left behind.
    std::vector<ShownBox> Boxes() const { return messages.shown; }

    // Splits `bytes` written to `name` with the given size text, returns the source path.
    fs::path SplitNew(const std::wstring& name, const std::vector<char>& bytes,
                      const std::wstring& sizeText) {
        // Nothing is checked here, so the caller has to look at Boxes() to learn whether the split
        // worked.
        const fs::path source = temp.Path() / name;
        WriteFile(source, bytes);
        window.txtFileName.SetText(source.wstring());
        window.txtFileLength.SetText(sizeText);
        window.cmdSplit_Click();
        return source;
    }

    testing_support::TempDir temp;
    fakes::PlainTextBox fileName, fileLength, templateName, outputFile;
    fakes::ScriptedFileDialogs dialogs;
    fakes::RecordingMessageBoxes messages;
    fakes::CountingCloseRequest closer;
    splitter::Splitter window{
        {fileName, fileLength, templateName, outputFile, dialogs, messages, closer}};
};

TEST_F(SplitterWindow, OpensWithTheDesignedTexts) {
    EXPECT_EQ(window.txtFileName.Text(), L"");
    EXPECT_EQ(window.txtFileLength.Text(), L"1024576");
    EXPECT_EQ(window.txtTemplateName.Text(), L"");
    EXPECT_EQ(window.txtOutputFile.Text(), L"");
}

// Two full pieces take 2 * 1,024,576 = 2,049,152 bytes and leave 950,848 for the third. Each piece
// file is 14 bytes longer than its data, giving 1,024,590 and 950,862. The index is 12 bytes
// longer than the source path, so its size varies with the temporary folder.
TEST_F(SplitterWindow, SplitWithTheInitialSizeWritesThreePiecesAndAnIndex) {
    const fs::path source = SplitNew(L"movie.bin", Pattern(3'000'000), L"1024576");

    EXPECT_EQ(Boxes(), std::vector{kSplitted});
    EXPECT_EQ(fs::file_size(source.string() + ".000"), 1'024'590u);
    EXPECT_EQ(fs::file_size(source.string() + ".001"), 1'024'590u);
    EXPECT_EQ(fs::file_size(source.string() + ".002"), 950'862u);
    EXPECT_FALSE(fs::exists(source.string() + ".003"));
    EXPECT_EQ(fs::file_size(source.string() + ".tpl"), 12 + source.string().size());
}

// The size text is read leniently and rounded half to even before it reaches the split.
TEST_F(SplitterWindow, SizeTextIsReadLenientlyAndRounded) {
    struct Case {
        std::wstring sizeText;
        uintmax_t firstPieceFile;
    };
    // The ties 2.5 and 3.5 go to the even neighbours 2 and 4. Blanks between digits are skipped
    // and reading stops at the first letter, so " 1 0 bytes" gives 10. "&H10" is read as
    // hexadecimal, 16. The 14 is what each piece file adds to its data.
    const Case cases[] = {
        {L"2.5", 2 + 14}, {L"3.5", 4 + 14}, {L" 1 0 bytes", 10 + 14}, {L"&H10", 16 + 14}};
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "size text " << testing::PrintToString(c.sizeText));
        messages.shown.clear();
        // The counter gives each case its own source, s0 to s3, so a piece left by an earlier case
        // cannot satisfy the size check.
        const fs::path source = SplitNew(L"s" + std::to_wstring(n++), Pattern(100), c.sizeText);
        EXPECT_EQ(Boxes(), std::vector{kSplitted});
        EXPECT_EQ(fs::file_size(source.string() + ".000"), c.firstPieceFile);
    }
}

TEST_F(SplitterWindow, SplitFailuresShowUnknownErrorAndWriteNothing) {
    struct Case {
        const char* what;
        std::wstring name;  // empty: leave the path box empty
        size_t sourceBytes;
        std::wstring sizeText;
    };
    // A sourceBytes of 0 means that no source is created. The small.bin case is one byte longer
    // than the piece size and still has to fail. 3000000000 is above the signed 32-bit limit of
    // 2,147,483,647, 1e400 is above the largest double, about 1.8e308, and 0.5 is a tie that goes
    // to the even 0.
    const Case cases[] = {
        {"empty path box", L"", 0, L"1024576"},
        {"missing source", L"missing.bin", 0, L"1024576"},
        {"too small for the initial size", L"small.bin", 1'024'577, L"1024576"},
        {"size is no number", L"a.bin", 100, L"abc"},
        {"size is empty", L"b.bin", 100, L""},
        {"size zero", L"c.bin", 100, L"0"},
        {"size below zero", L"d.bin", 100, L"-5"},
        {"size beyond 32 bits", L"e.bin", 100, L"3000000000"},
        {"size overflows a double", L"f.bin", 100, L"1e400"},
        {"size rounds to zero", L"g.bin", 100, L"0.5"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        messages.shown.clear();
        // The empty-name case still needs a path for the checks below, so it borrows one that is
        // never written, while the box itself stays empty.
        const fs::path source = temp.Path() / (c.name.empty() ? L"unused" : c.name);
        if (c.sourceBytes > 0) WriteFile(source, Pattern(c.sourceBytes));
        window.txtFileName.SetText(c.name.empty() ? L"" : source.wstring());
        window.txtFileLength.SetText(c.sizeText);

        window.cmdSplit_Click();

        EXPECT_EQ(Boxes(), std::vector{kUnknownError});
        EXPECT_FALSE(fs::exists(source.string() + ".000"));
        EXPECT_FALSE(fs::exists(source.string() + ".tpl"));
    }
}

TEST_F(SplitterWindow, ChoosingAnIndexFillsTheOutputWithoutItsLastFourCharacters) {
    // The answers are used in order, one for each dialog opened. The upper-case .TPL shows that
    // the ending is cut by length, whatever its case.
    dialogs.answers = {L"C:\\d\\f.zip.tpl", L"C:\\d\\g.TPL"};

    window.CmdOpenIndex_Click();
    EXPECT_EQ(window.txtTemplateName.Text(), L"C:\\d\\f.zip.tpl");
    EXPECT_EQ(window.txtOutputFile.Text(), L"C:\\d\\f.zip");

    window.CmdOpenIndex_Click();
    EXPECT_EQ(window.txtTemplateName.Text(), L"C:\\d\\g.TPL");
    EXPECT_EQ(window.txtOutputFile.Text(), L"C:\\d\\g");
    EXPECT_TRUE(Boxes().empty());
}

TEST_F(SplitterWindow, DialogsAreOpenDialogsWithNoFilterTitleOrOptions) {
    // The first dialog gets a name and the second is cancelled, so the empty fileBuffer in the
    // second record also shows that the first dialog's name did not leak into it.
    dialogs.answers = {L"C:\\m\\a.bin", std::nullopt};
    window.CmdOpen_Click();
    window.CmdOpenIndex_Click();

    ASSERT_EQ(dialogs.openRecords.size(), 2u);
    EXPECT_TRUE(dialogs.saveRecords.empty());
    for (const auto& record : dialogs.openRecords) {
        EXPECT_EQ(record.filter, L"");
        EXPECT_EQ(record.title, L"");
        EXPECT_EQ(record.initialDir, L"");
        EXPECT_EQ(record.flags, 0u);
        EXPECT_EQ(record.fileBuffer, L"");  // neither dialog had a name yet
    }
}

// Each dialog keeps its own last name: shown pre-filled next time, and copied into the box again
// when the user cancels.
TEST_F(SplitterWindow, EachDialogRemembersItsLastNameAcrossCancels) {
    // One answer for each of the four clicks below, where nullopt is a cancel. openRecords grows
    // in the same order, so indexes 0 and 1 belong to CmdOpen and 2 and 3 to CmdOpenIndex.
    dialogs.answers = {L"C:\\m\\a.bin", std::nullopt, L"C:\\m\\b.bin.tpl", std::nullopt};

    window.CmdOpen_Click();
    window.txtFileName.SetText(L"typed over");
    window.CmdOpen_Click();  // cancelled
    EXPECT_EQ(window.txtFileName.Text(), L"C:\\m\\a.bin");
    EXPECT_EQ(dialogs.openRecords[1].fileBuffer, L"C:\\m\\a.bin");

    window.CmdOpenIndex_Click();
    EXPECT_EQ(dialogs.openRecords[2].fileBuffer, L"");  // not the other dialog's name
    // Both boxes are overwritten so that the checks after the cancel can pass only if the click
    // fills them again, the output box being derived anew from the remembered name.
    window.txtTemplateName.SetText(L"typed");
    window.txtOutputFile.SetText(L"typed");
    window.CmdOpenIndex_Click();  // cancelled
    EXPECT_EQ(window.txtTemplateName.Text(), L"C:\\m\\b.bin.tpl");
    EXPECT_EQ(window.txtOutputFile.Text(), L"C:\\m\\b.bin");
    EXPECT_EQ(dialogs.openRecords[3].fileBuffer, L"C:\\m\\b.bin.tpl");
}

// No answers are queued, so both dialogs count as cancelled. With no remembered name to copy back,
// the typed texts must survive.
TEST_F(SplitterWindow, CancelWithoutAnEarlierChoiceLeavesTheBoxesAlone) {
    window.txtFileName.SetText(L"mine");
    window.txtTemplateName.SetText(L"x.tpl");
    window.txtOutputFile.SetText(L"y");

    window.CmdOpen_Click();
    window.CmdOpenIndex_Click();

    EXPECT_EQ(window.txtFileName.Text(), L"mine");
    EXPECT_EQ(window.txtTemplateName.Text(), L"x.tpl");
    EXPECT_EQ(window.txtOutputFile.Text(), L"y");
}

TEST_F(SplitterWindow, SplitThenIncorporateThroughTheDialogRebuildsTheSource) {
    const std::vector<char> bytes = Pattern(5'000);
    const fs::path source = SplitNew(L"data.zip", bytes, L"1000");
    ASSERT_EQ(Boxes(), std::vector{kSplitted});
    // With the source gone, the bytes read back at the end can only come from the join.
    fs::remove(source);

    dialogs.answers = {source.wstring() + L".tpl"};
    window.CmdOpenIndex_Click();
    // The join writes to the path in this box, so the test stops here if the dialog did not derive
    // the source's path.
    ASSERT_EQ(window.txtOutputFile.Text(), source.wstring());
    window.cmdUnsplit_Click();

    // The list was not cleared after the split, so both boxes are expected, in click order. The
    // extra parentheses keep the macro from taking the comma inside the braces as an argument
    // separator.
    EXPECT_EQ(Boxes(), (std::vector{kSplitted, kIncorporated}));
    EXPECT_EQ(ReadFile(source), bytes);
}

TEST_F(SplitterWindow, AnEditedOutputBoxDecidesWhereTheJoinedFileGoes) {
    // 2,500 bytes at 1,000 a piece end in a short piece of 500, so this join also covers a last
    // piece that is not full.
    const std::vector<char> bytes = Pattern(2'500);
    const fs::path source = SplitNew(L"doc.pdf", bytes, L"1000");
    dialogs.answers = {source.wstring() + L".tpl"};
    window.CmdOpenIndex_Click();

    const fs::path elsewhere = temp.Path() / "copy of doc.pdf";
    window.txtOutputFile.SetText(elsewhere.wstring());
    window.cmdUnsplit_Click();

    EXPECT_EQ(Boxes(), (std::vector{kSplitted, kIncorporated}));
    EXPECT_EQ(ReadFile(elsewhere), bytes);
    EXPECT_EQ(ReadFile(source), bytes);  // the source itself was not rewritten
}

TEST_F(SplitterWindow, IncorporateRefusesAnEmptyOrWronglyNamedIndexBeforeJoining) {
    SplitNew(L"r.bin", Pattern(3'000), L"1000");
    const std::wstring index = (temp.Path() / "r.bin.tpl").wstring();
    const fs::path upper = temp.Path() / "r.bin.TPL";
    // The upper-case index is a real copy with valid contents, so its refusal can only be due to
    // its name.
    fs::copy_file(index, upper);
    const fs::path target = temp.Path() / "out.bin";

    struct Case {
        std::wstring indexText;
        ShownBox box;
    };
    // An empty box gives the general error, a wrong ending the index error. The ending is compared
    // exactly: "TPL" differs in case, a trailing blank makes the last three characters "pl ", and
    // "tp" is shorter than three.
    const Case cases[] = {{L"", kUnknownError},
                          {upper.wstring(), kIndexFileError},
                          {index + L" ", kIndexFileError},
                          {L"tp", kIndexFileError}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.indexText));
        // This also drops the box left by the split above, so each case sees only its own.
        messages.shown.clear();
        window.txtTemplateName.SetText(c.indexText);
        window.txtOutputFile.SetText(target.wstring());
        window.cmdUnsplit_Click();
        EXPECT_EQ(Boxes(), std::vector{c.box});
        EXPECT_FALSE(fs::exists(target));
    }
}

// Only the last three characters count: an index file named "atpl" is handed to the join.
TEST_F(SplitterWindow, AnIndexEndingInTplWithoutADotIsAccepted) {
    const std::vector<char> bytes = Pattern(3'000);
    const fs::path source = SplitNew(L"r.bin", bytes, L"1000");
    const fs::path index = temp.Path() / "atpl";
    // Only the index is renamed. The pieces keep their r.bin names, so the join cannot be deriving
    // them from the index's name.
    fs::rename(source.string() + ".tpl", index);
    const fs::path target = temp.Path() / "joined";

    window.txtTemplateName.SetText(index.wstring());
    window.txtOutputFile.SetText(target.wstring());
    window.cmdUnsplit_Click();

    EXPECT_EQ(Boxes(), (std::vector{kSplitted, kIncorporated}));
    EXPECT_EQ(ReadFile(target), bytes);
}

// A failed join has no box of its own in the window's design: its cause is shown, naming the
// piece that is missing.
TEST_F(SplitterWindow, AFailedJoinShowsItsCauseAndLeavesTheTargetAlone) {
    const fs::path source = SplitNew(L"m.bin", Pattern(3'000), L"1000");
    // The middle piece is removed, so the first one is still there and the join cannot fail on it.
    fs::remove(source.string() + ".001");
    const fs::path target = temp.Path() / "keep.bin";
    const std::vector<char> earlier = {'e', 'a', 'r', 'l', 'i', 'e', 'r'};
    // The target already has contents, which shows that a failed join neither truncates nor
    // deletes an existing file.
    WriteFile(target, earlier);

    window.txtTemplateName.SetText(source.wstring() + L".tpl");
    window.txtOutputFile.SetText(target.wstring());
    window.cmdUnsplit_Click();

    // This has to be an ASSERT, because the lines below index the list and would read past its end
    // if a box were missing.
    ASSERT_EQ(Boxes().size(), 2u);
    EXPECT_EQ(Boxes()[0], kSplitted);
    EXPECT_EQ(Boxes()[1].title, L"Error!");
    EXPECT_EQ(Boxes()[1].icon, MessageIcon::Stop);
    EXPECT_NE(Boxes()[1].text.find(source.wstring() + L".001"), std::wstring::npos);
    EXPECT_EQ(ReadFile(target), earlier);
}

TEST_F(SplitterWindow, ExitClosesTheWindow) {
    window.BtnExit_Click();
    EXPECT_EQ(closer.requests, 1);
    EXPECT_TRUE(Boxes().empty());
}

}  // namespace
