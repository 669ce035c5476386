/*
 * Runs the batch build against fake controls and real files in a temporary folder, and checks the
 * bytes written as well as what the window showed. Movie puts a movie on disk, AddRow lists it
 * with its target, Run hands the fixture's fakes to RunBuild, and the tests then read the files,
 * the row texts and the histories the fakes recorded. Rows count from 1. Actions hung on the pump
 * or the message box run in the middle of a build, so a test can act as the user or look at the
 * window before the run is over.
 */
#include "builder/build_run.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "builder/file_path.h"
#include "builder/screensaver_file.h"
#include "fakes/fake_controls.h"
#include "program_image.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using builder_tests::In;
using builder_tests::ProgramImage;

const std::wstring kReady = L"就绪";
const std::wstring kConverting = L"转换中";
const std::wstring kDone = L"成功";
const std::wstring kFailed = L"失败";

// A row's status up to the cause that a failed row gives after a colon.
std::wstring StatusWord(const std::wstring& text) {
    // Without a colon find returns npos and substr keeps the whole text, so 成功 stays as it is,
    // while 失败： followed by a cause is cut to 失败. The colon is the full-width one.
    return text.substr(0, text.find(L'：'));
}

// The build checks these bytes, so they must match what it accepts: changing byte 3 from 0 to 7
// makes a row fail in the broken resource test. The length of 47 is repeated in the size check for
// the empty movie.
std::vector<uint8_t> Trailer() {
    std::vector<uint8_t> t(47, 0);
    t[0] = 0x01;
    t[1] = 0x89;
    t[2] = 0x03;
    return t;
}

class BuildRunTest : public testing::Test {
  protected:
    BuildRunTest() {
        program.resources[{L"CUSTOM", 101}] = player;
        program.resources[{L"CUSTOM", 102}] = Trailer();
    }

    // A row as the builder window adds it.
    int AddRow(const std::wstring& movie, const std::wstring& screensaver, bool checked = true) {
        const int row = list.AddRow(kReady);
        list.SetSubItem(row, 1, movie);
        list.SetSubItem(row, 2, screensaver);
        list.SetChecked(row, checked);
        return row;
    }

    std::wstring Movie(const std::wstring& name, const std::vector<uint8_t>& bytes) {
        // The stream is a temporary that closes at the end of this statement, so the file is
        // complete before its path is returned. An empty vector still creates a file, of length 0.
        std::ofstream(builder::FilePath(In(dir, name)), std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()),
                   static_cast<std::streamsize>(bytes.size()));
        return In(dir, name);
    }

    std::vector<uint8_t> Expected(const std::vector<uint8_t>& movie) const {
        std::vector<uint8_t> all = player;
        all.insert(all.end(), movie.begin(), movie.end());
        const auto t = Trailer();
        all.insert(all.end(), t.begin(), t.end());
        return all;
    }

    // The two fallback bytes keep an unreadable file apart from an empty one. No test expects them
    // as content, so a missing file fails the comparison.
    static std::vector<uint8_t> Bytes(const std::wstring& path) {
        return builder::ReadWholeFile(path).value_or(std::vector<uint8_t>{0xDE, 0xAD});
    }

    void Run() {
        builder::RunBuild({list, status, progress, chkDel, cmdStart, txtInput, txtOutput,
                           cmdBrowseOutput, cmdBrowseInput, pump, messages, program});
    }

    testing_support::TempDir dir;
    std::vector<uint8_t> player = ProgramImage(0x600);
    fakes::FakeListView list;
    fakes::FakeStatusBar status;
    fakes::FakeProgressBar progress;
    fakes::FakeCheckBox chkDel;
    fakes::FakeButton cmdStart, cmdBrowseOutput, cmdBrowseInput;
    fakes::FakeEditBox txtInput, txtOutput;
    fakes::FakePump pump;
    fakes::FakeMessageBoxes messages;
    fakes::FakeProgramServices program;
};

TEST_F(BuildRunTest, BuildsCheckedRowsWithTheirTextsAndEndsWithTheMessage) {
    const std::vector<uint8_t> a = {'F', 'W', 'S', 1}, c = {'C', 'W', 'S', 2, 3};
    AddRow(Movie(L"a.swf", a), In(dir, L"a.scr"));
    AddRow(Movie(L"b.swf", {'Z'}), In(dir, L"b.scr"), false);
    AddRow(Movie(L"影片.swf", c), In(dir, L"影片.scr"));

    // This runs while the completion message is up and so pins an order: the controls are enabled
    // again, and the final count is shown, only after the message has been closed.
    messages.whileShown = [&] {
        for (const controls::Enableable* e : std::initializer_list<const controls::Enableable*>{
                 &cmdStart, &txtInput, &txtOutput, &chkDel, &cmdBrowseOutput, &cmdBrowseInput}) {
            EXPECT_FALSE(e->Enabled());
        }
        EXPECT_EQ(status.PanelText(1), L"正在转换 3/3 个项目 ...");
    };
    Run();

    EXPECT_EQ(Bytes(In(dir, L"a.scr")), Expected(a));
    EXPECT_EQ(Bytes(In(dir, L"影片.scr")), Expected(c));
    EXPECT_FALSE(fs::exists(dir.Path() / "b.scr"));
    EXPECT_EQ(list.StatusHistory(1), (std::vector<std::wstring>{kReady, kConverting, kDone}));
    EXPECT_EQ(list.StatusHistory(2), std::vector<std::wstring>{kReady});
    EXPECT_EQ(list.StatusHistory(3), (std::vector<std::wstring>{kReady, kConverting, kDone}));

    // The first number is the row's position, so the unchecked row makes it jump from 1 to 3, and
    // the total counts unchecked rows too. The progress values follow the same positions and end
    // with a reset to 0.
    EXPECT_EQ(status.history,
              (std::vector<std::wstring>{L"正在转换 1/3 个项目 ...", L"正在转换 3/3 个项目 ...",
                                         L"共有 3 个项目"}));
    EXPECT_EQ(progress.Max(), 3);
    EXPECT_EQ(progress.values, (std::vector<int>{1, 3, 0}));
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].text,
              L"转换完成！现在您可以用选择相应的项预览生成的屏幕保护程序！");
    EXPECT_EQ(messages.shown[0].title, L"屏幕保护程序生成");
    EXPECT_EQ(messages.shown[0].icon, controls::MessageIcon::Information);
    EXPECT_TRUE(cmdStart.Enabled() && txtInput.Enabled() && txtOutput.Enabled() &&
                chkDel.Enabled() && cmdBrowseOutput.Enabled() && cmdBrowseInput.Enabled());

    // Loaded once per run, player first; the window had its say once before every row.
    EXPECT_EQ(program.resourceReads,
              (std::vector<std::pair<std::wstring, int>>{{L"CUSTOM", 101}, {L"CUSTOM", 102}}));
    EXPECT_EQ(pump.calls, 3);
}

TEST_F(BuildRunTest, DeletesOnlyMoviesWhoseScreensaverWasWritten) {
    chkDel.SetChecked(true);
    const auto good = Movie(L"good.swf", {1, 2, 3});
    const auto unwritable = Movie(L"stays.swf", {4, 5});
    const auto own = Movie(L"own.swf", {'F', 'W', 'S'});
    const auto empty = Movie(L"empty.swf", {});
    AddRow(good, In(dir, L"good.scr"));
    AddRow(unwritable, (dir.Path() / "no such folder" / "stays.scr").wstring());
    AddRow(In(dir, L"missing.swf"), In(dir, L"missing.scr"));
    AddRow(own, own);  // the screensaver replaces its own movie
    AddRow(empty, In(dir, L"empty.scr"));
    const auto unchecked = Movie(L"unchecked.swf", {7});
    AddRow(unchecked, In(dir, L"unchecked.scr"), false);
    Run();

    const std::vector<std::wstring> expected = {kDone, kFailed, kFailed, kDone, kDone, kReady};
    for (int row = 1; row <= 6; ++row)
        EXPECT_EQ(StatusWord(list.Text(row)), expected[row - 1]) << row;
    // A failed row names what it could not use.
    EXPECT_NE(list.Text(2).find(L"stays.scr"), std::wstring::npos);
    EXPECT_NE(list.Text(3).find(L"missing.swf"), std::wstring::npos);
    EXPECT_FALSE(fs::exists(builder::FilePath(good)));
    EXPECT_FALSE(fs::exists(builder::FilePath(empty)));
    EXPECT_EQ(Bytes(unwritable), (std::vector<uint8_t>{4, 5}));
    EXPECT_EQ(Bytes(unchecked), std::vector<uint8_t>{7});
    // Movie and target are one path here. The movie's bytes must be read before the file is
    // replaced, and the deletion that normally follows a success must be left out, or it would
    // remove the new screensaver.
    EXPECT_EQ(Bytes(own), Expected({'F', 'W', 'S'}));
    EXPECT_EQ(Bytes(In(dir, L"empty.scr")), Expected({}));
    EXPECT_EQ(Bytes(In(dir, L"empty.scr")).size(), player.size() + 47);
    // The unreadable movie gets no screensaver made of another row's bytes.
    EXPECT_FALSE(fs::exists(dir.Path() / "missing.scr"));
    EXPECT_EQ(messages.shown.size(), 1u);
}

TEST_F(BuildRunTest, KeepsMoviesWhenDeletionIsOff) {
    const auto movie = Movie(L"a.swf", {1});
    AddRow(movie, In(dir, L"a.scr"));
    Run();
    EXPECT_EQ(list.Text(1), kDone);
    EXPECT_TRUE(fs::exists(builder::FilePath(movie)));
}

TEST_F(BuildRunTest, ABrokenPlayerResourceFailsEveryRowAndLosesNothing) {
    // The damages are stored as functions and not applied here, because the loop must first
    // restore both resources; otherwise the second case would still carry the damage of the first.
    const std::vector<std::pair<const char*, std::function<void()>>> damages = {
        {"player missing",
         [&] {
             program.resources.erase({L"CUSTOM", 101});
         }},
        {"player with bytes behind it",
         [&] {
             // A sound image with a single zero byte behind it must be refused too, so a check of
             // the image's beginning alone is not enough.
             program.resources[{L"CUSTOM", 101}].push_back(0);
         }},
        {"player not a program",
         [&] {
             program.resources[{L"CUSTOM", 101}] = {1, 2, 3};
         }},
        {"trailer missing",
         [&] {
             program.resources.erase({L"CUSTOM", 102});
         }},
        {"trailer wrong",
         [&] {
             program.resources[{L"CUSTOM", 102}][3] = 7;
         }},
    };
    for (const auto& [what, damage] : damages) {
        program.resources[{L"CUSTOM", 101}] = player;
        program.resources[{L"CUSTOM", 102}] = Trailer();
        damage();
        list.Clear();
        messages.shown.clear();
        // With deletion on and an older target in place, both files could be lost: the movie by
        // deletion, the target by being opened for writing before the resources have been checked.
        chkDel.SetChecked(true);
        const auto movie = Movie(L"a.swf", {1, 2});
        const auto target = In(dir, L"a.scr");
        std::ofstream(builder::FilePath(target)) << "earlier";
        AddRow(movie, target);
        Run();
        EXPECT_EQ(StatusWord(list.Text(1)), kFailed) << what;
        EXPECT_EQ(Bytes(movie), (std::vector<uint8_t>{1, 2})) << what;
        EXPECT_EQ(Bytes(target), (std::vector<uint8_t>{'e', 'a', 'r', 'l', 'i', 'e', 'r'})) << what;
        EXPECT_EQ(messages.shown.size(), 1u) << what;
    }
}

TEST_F(BuildRunTest, TakesRowsAsTheyStandWhenTheirTurnComes) {
    const auto a = Movie(L"a.swf", {1}), b = Movie(L"b.swf", {2}), c = Movie(L"c.swf", {3});
    AddRow(a, In(dir, L"a.scr"));
    AddRow(b, In(dir, L"b.scr"));
    AddRow(c, In(dir, L"c.scr"), false);
    // Between rows the user unchecks row 2, checks row 3 and adds a fourth row.
    pump.At(2, [&] {
        // The second pump call comes after row 1 is built and before row 2 is examined, so
        // unchecking row 2 still counts. The added row 4 lies beyond the count of 3 taken at the
        // start and stays untouched.
        list.SetChecked(2, false);
        list.SetChecked(3, true);
        AddRow(Movie(L"d.swf", {4}), In(dir, L"d.scr"));
    });
    Run();
    EXPECT_EQ(list.Text(1), kDone);
    EXPECT_EQ(list.Text(2), kReady);
    EXPECT_EQ(list.Text(3), kDone);
    EXPECT_EQ(list.Text(4), kReady);
    EXPECT_FALSE(fs::exists(dir.Path() / "b.scr"));
    EXPECT_TRUE(fs::exists(dir.Path() / "c.scr"));
    EXPECT_FALSE(fs::exists(dir.Path() / "d.scr"));
    EXPECT_EQ(pump.calls, 3);
    EXPECT_EQ(status.PanelText(1), L"共有 3 个项目");  // the count taken at the start
}

TEST_F(BuildRunTest, AListClearedMidwaySkipsTheRemainingPositions) {
    AddRow(Movie(L"a.swf", {1}), In(dir, L"a.scr"));
    AddRow(Movie(L"b.swf", {2}), In(dir, L"b.scr"));
    AddRow(Movie(L"c.swf", {3}), In(dir, L"c.scr"));
    // Row 1 is already built when the list is cleared. Positions 2 and 3 no longer exist, so they
    // are passed over without a progress value, which leaves 1 and the final 0.
    pump.At(2, [&] { list.Clear(); });
    Run();
    EXPECT_TRUE(fs::exists(dir.Path() / "a.scr"));
    EXPECT_FALSE(fs::exists(dir.Path() / "b.scr"));
    EXPECT_EQ(progress.values, (std::vector<int>{1, 0}));
    EXPECT_EQ(status.PanelText(1), L"共有 3 个项目");
    EXPECT_EQ(messages.shown.size(), 1u);

    // The next run meets an empty list: nothing to do, the message still comes.
    progress.SetMax(7);
    Run();
    // The 7 set before this run must survive: a run that set the maximum to the row count would
    // leave 0 here.
    EXPECT_EQ(progress.Max(), 7);
    EXPECT_EQ(status.PanelText(1), L"共有 0 个项目");
    EXPECT_EQ(messages.shown.size(), 2u);
}

TEST_F(BuildRunTest, TheLaterOfTwoRowsWithOneTargetWins) {
    const auto target = In(dir, L"same.scr");
    // The first movie is much longer than the second, so a target overwritten without being
    // shortened would keep old bytes behind the new ones and fail the comparison.
    AddRow(Movie(L"a.swf", std::vector<uint8_t>(5000, 1)), target);
    AddRow(Movie(L"b.swf", {2}), target);
    Run();
    EXPECT_EQ(Bytes(target), Expected({2}));
}

}  // namespace

namespace {

// A list of a thousand movies: every one built, the window let through once a row, and a user's
// clicks midway (unchecking a row ahead, adding rows beyond the count) taken as they come.
TEST_F(BuildRunTest, BuildsAThousandRowsAndStaysResponsiveThroughout) {
    constexpr int kRows = 1000;
    std::vector<std::vector<uint8_t>> movies;
    for (int i = 0; i < kRows; ++i) {
        // The last two bytes hold the index, low byte first, so no two movies are equal and a
        // mix-up between rows shows. For i = 700 they are 188 and 2, as 2 * 256 + 188 = 700.
        movies.push_back({'F', 'W', 'S', static_cast<uint8_t>(i), static_cast<uint8_t>(i >> 8)});
        const std::wstring name = L"m" + std::to_wstring(i);
        AddRow(Movie(name + L".swf", movies.back()), In(dir, name + L".scr"));
    }
    pump.At(400, [&] { list.SetChecked(700, false); });
    // The new row gets number 1001, past the count of 1000. Its movie exists, since deletion is
    // off, so a missing late.scr means that the row was not taken.
    pump.At(500, [&] { AddRow(In(dir, L"m0.swf"), In(dir, L"late.scr")); });
    Run();

    EXPECT_EQ(pump.calls, kRows);
    for (int i = 0; i < kRows; ++i) {
        const std::wstring name = L"m" + std::to_wstring(i) + L".scr";
        if (i + 1 == 700) {
            EXPECT_FALSE(fs::exists(builder::FilePath(In(dir, name))));
            continue;
        }
        ASSERT_EQ(Bytes(In(dir, name)), Expected(movies[static_cast<size_t>(i)])) << i;
        ASSERT_EQ(list.Text(i + 1), kDone) << i;
    }
    EXPECT_FALSE(fs::exists(dir.Path() / "late.scr"));
    EXPECT_EQ(status.PanelText(1), L"共有 1000 个项目");
    EXPECT_EQ(messages.shown.size(), 1u);
}

}  // namespace
