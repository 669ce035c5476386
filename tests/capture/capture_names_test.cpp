/*
 * Pins down how a capture names its output: the base name taken from a movie's path, the file name
 * of a frame, which folder names are acceptable, and the first free folder for a run. The first
 * three are plain text rules checked from tables of cases. FreeFolder depends on what is on disk,
 * so its tests put folders and files into a temporary folder first.
 */
#include "capture/capture_names.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "common/path_text.h"
#include "support/file_contents.h"
#include "support/temp_dir.h"

namespace {

using capture::BaseName;
using capture::CheckFolderName;
using capture::FrameFileName;
using capture::FreeFolder;

// Paths are put together with the separator the code itself uses, so the cases do not depend on
// which one it is.
const std::wstring kSep = varnex::kFolderSeparator;

TEST(BaseNameTest, IsTheFileNameLessItsLastFourCharacters) {
    // Exactly four characters are cut, whatever they are: clip.SWF1 keeps its dot, abcd becomes
    // empty, and abc is too short to cut and stays whole.
    const std::pair<std::wstring, std::wstring> cases[] = {
        {L"C:" + kSep + L"movies" + kSep + L"intro.swf", L"intro"},
        {L"intro.swf", L"intro"},
        {kSep + L"m" + kSep + L"a.b.swf", L"a.b"},
        {kSep + L"m" + kSep + L"clip.SWF1", L"clip."},  // whatever the four are
        {kSep + L"m" + kSep + L"ab", L"ab"},           // too short: whole
        {kSep + L"m" + kSep + L"abc", L"abc"},
        {kSep + L"m" + kSep + L"abcd", L""},
        {kSep + L"影片" + kSep + L"动画.swf", L"动画"},
    };
    for (const auto& [path, base] : cases) EXPECT_EQ(BaseName(path), base) << path;
}

TEST(FrameFileNameTest, NamesTheFrameInPlainDecimal) {
    EXPECT_EQ(FrameFileName(L"out" + kSep, L"intro", 12), L"out" + kSep + L"intro_第12帧.bmp");
    EXPECT_EQ(FrameFileName(L"", L"a", 0), L"a_第0帧.bmp");
    EXPECT_EQ(FrameFileName(L"", L"a", -7), L"a_第-7帧.bmp");
    EXPECT_EQ(FrameFileName(L"", L"a", 5, L"png"), L"a_第5帧.png");
}

TEST(CheckFolderNameTest, RefusesNamesWindowsWouldChangeOrRefuse) {
    // con2 and com0 look like device names but are not reserved, so a check by prefix alone would
    // wrongly refuse them.
    for (const std::wstring good : {L"intro", L"a.b", L"动画", L"con2", L"com0", L"my clip"}) {
        EXPECT_TRUE(CheckFolderName(good)) << good;
    }
    // Windows reserves device names in either case and also with an extension, as in nul.x, and
    // drops a dot or space at the end of a name.
    for (const std::wstring bad : {L"", L"a:b", L"a?", L"a*b", L"a<b", L"a|b", L"a\"b", L"a.",
                                   L"a ", L"con", L"CON", L"nul.x", L"com1", L"LPT9", L"aux"}) {
        EXPECT_FALSE(CheckFolderName(bad)) << bad;
    }
}

class FreeFolderTest : public testing::Test {
  protected:
    // Ends in a separator because FreeFolder puts the name straight after it.
    std::wstring Out() const { return dir.Path().wstring() + kSep; }
    void MakeFolder(const std::string& name) { std::filesystem::create_directory(dir.Path() / name); }
    void MakeFile(const std::string& name) { testing_support::Store(dir.Path() / name, "x"); }

    testing_support::TempDir dir;
};

TEST_F(FreeFolderTest, TakesTheBaseNameWhileNothingUsesIt) {
    EXPECT_EQ(FreeFolder(Out(), L"intro"), Out() + L"intro" + kSep);
}

TEST_F(FreeFolderTest, NumbersFromTwoPastFoldersAndFilesInTheWay) {
    MakeFolder("intro");
    EXPECT_EQ(FreeFolder(Out(), L"intro"), Out() + L"intro(2)" + kSep);
    MakeFolder("intro(2)");
    EXPECT_EQ(FreeFolder(Out(), L"intro"), Out() + L"intro(3)" + kSep);
    // A plain file blocks the name as much as a folder does, since no folder could be made there.
    MakeFile("intro(3)");
    EXPECT_EQ(FreeFolder(Out(), L"intro"), Out() + L"intro(4)" + kSep);
}

TEST_F(FreeFolderTest, AFileNamedAsTheBaseNameIsInTheWayToo) {
    MakeFile("clip");
    EXPECT_EQ(FreeFolder(Out(), L"clip"), Out() + L"clip(2)" + kSep);
}

}  // namespace
