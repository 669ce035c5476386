// Every writer of the suite with the disk filling up under it, a move refused, or its source cut
// short or taken away while it is read: a message that names the file and the cause, nothing
// partial under a final name, an earlier file left as it was, the source untouched, and no
// temporary file left behind.

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "builder/build_run.h"
#include "builder/screensaver_file.h"
#include "capture/capture_row.h"
#include "capture/headless_camera.h"
#include "common/file_system.h"
#include "common/utf8.h"
#include "controls/headless_flash_control.h"
#include "failing_files.h"
#include "fakes/fake_controls.h"
#include "movie/format/parse.h"
#include "movie/format/sample_movie.h"
#include "player/movie_extraction.h"
#include "splitter/splite.h"
#include "support/file_contents.h"
#include "support/temp_dir.h"
#include "writer_fixtures.h"

namespace {

namespace fs = std::filesystem;
using faults_tests::FailingFiles;
using testing_support::Contents;
using testing_support::Store;
using testing_support::TempDir;
using varnex::FileStep;

std::wstring ErrorText(int error) {
    return varnex::SystemErrorText(error);
}

std::string Narrow(const std::wstring& text) {
    return varnex::Utf8FromWide(text).value_or("?");
}

std::set<std::string> Names(const fs::path& folder) {
    std::set<std::string> names;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        names.insert(fs::relative(entry.path(), folder).string());
    }
    return names;
}

// One writer: what it reads, what it writes, and how it is called.
struct Writer {
    const char* name;
    std::string source;   // the file it reads, kept byte for byte
    std::string written;  // the output a failure to write it names
    std::string earlier;  // an output that holds an earlier file, kept as it was
    int midWrite;         // the number of a write that falls inside the output
    std::function<varnex::Result(const TempDir&)> run;
};

std::vector<Writer> Writers() {
    using faults_tests::kPieceSize;
    return {
        {"split", "solo.bin", "solo.bin.00", "",
         // header, bytes and count of the first piece, then the header of the second
         4,
         [](const TempDir& dir) {
             return splite::SplitFile(dir.File(L"solo.bin"), 0, kPieceSize);
         }},
        {"join", "big.bin.001", "joined.bin", "joined.bin", 2,
         [](const TempDir& dir) {
             return splite::JoinFile(dir.File(L"big.bin.tpl"), 0, dir.File(L"joined.bin"));
         }},
        {"pack", "movie.swf", "movie.scr", "movie.scr", 2,
         [](const TempDir& dir) {
             builder::ScreensaverWriter writer(faults_tests::Player(), faults_tests::Trailer());
             return writer.Write(dir.File(L"movie.swf"), dir.File(L"movie.scr"));
         }},
        {"unpack", "packed.scr", "back.swf", "back.swf", 1,
         [](const TempDir& dir) {
             return builder::UnpackScreensaver(dir.File(L"packed.scr"), dir.File(L"back.swf"));
         }},
        {"player's movie", "packed.scr", "packed.swf", "", 1,
         [](const TempDir& dir) {
             const auto extracted =
                 player::ExtractMovie(dir.Path() / "packed.scr", L"", fs::path());
             if (!extracted.movieFile.empty()) return varnex::Result::Success();
             return varnex::Result::Failure(L"no movie file");
         }},
    };
}

struct Fault {
    const char* name;
    // Places the fault for `writer` and says what its message must carry besides the file name.
    std::function<std::wstring(FailingFiles&, const Writer&, const TempDir&)> place;
    bool onSource;  // the fault strikes the source, which the test changes itself
};

std::vector<Fault> Faults() {
    return {
        {"a full disk midway",
         [](FailingFiles& files, const Writer& writer, const TempDir&) {
             files.Refuse(FileStep::Write, writer.midWrite, ENOSPC, L".partial");
             return ErrorText(ENOSPC);
         },
         false},
        {"a full disk at the last flush",
         [](FailingFiles& files, const Writer&, const TempDir&) {
             files.Refuse(FileStep::Flush, 1, ENOSPC, L".partial");
             return ErrorText(ENOSPC);
         },
         false},
        {"a refused move",
         [](FailingFiles& files, const Writer&, const TempDir&) {
             files.Refuse(FileStep::Move, 1, EACCES);
             return ErrorText(EACCES);
         },
         false},
        {"a source cut short while it is read",
         [](FailingFiles& files, const Writer& writer, const TempDir& dir) {
             files.Change(
                 FileStep::Read, 1,
                 [&dir, &writer](const std::wstring&) {
                     fs::resize_file(dir.Path() / writer.source, 20);
                 },
                 varnex::WideFromUtf8(writer.source).value());
             return std::wstring(L"ends early");
         },
         true},
        {"a source taken away before it is opened",
         [](FailingFiles& files, const Writer& writer, const TempDir& dir) {
             // The join opens every piece twice, to check the set and to copy it: the second
             // time finds it gone after the first piece was copied.
             const int nth = std::string(writer.name) == "join" ? 2 : 1;
             files.Change(
                 FileStep::Open, nth,
                 [&dir, &writer](const std::wstring&) { fs::remove(dir.Path() / writer.source); },
                 varnex::WideFromUtf8(writer.source).value());
             return ErrorText(ENOENT);
         },
         true},
    };
}

TEST(WritersUnderFaults, FailCleanlyWithTheFileAndTheCause) {
    for (const Writer& writer : Writers()) {
        for (const Fault& fault : Faults()) {
            SCOPED_TRACE(std::string(writer.name) + " with " + fault.name);
            TempDir dir;
            faults_tests::StoreWriterInputs(dir);
            if (!writer.earlier.empty()) Store(dir.Path() / writer.earlier, "an earlier file");
            const std::string source = Contents(dir.Path() / writer.source);
            const std::set<std::string> before = Names(dir.Path());

            varnex::Result outcome;
            std::wstring cause;
            {
                FailingFiles files;
                cause = fault.place(files, writer, dir);
                outcome = writer.run(dir);
            }
            EXPECT_FALSE(outcome);
            if (std::string(writer.name) != "player's movie") {
                // The player shows nothing; every other writer says what went wrong where.
                EXPECT_NE(outcome.reason.find(cause), std::wstring::npos) << Narrow(outcome.reason);
                const std::string named = fault.onSource ? writer.source : writer.written;
                EXPECT_NE(Narrow(outcome.reason).find(named), std::string::npos)
                    << Narrow(outcome.reason);
            }
            std::set<std::string> after = Names(dir.Path());
            if (fault.onSource) {
                after.insert(writer.source);
            } else {
                EXPECT_EQ(Contents(dir.Path() / writer.source), source);
            }
            EXPECT_EQ(after, before);  // no output, no piece, no temporary
            if (!writer.earlier.empty()) {
                EXPECT_EQ(Contents(dir.Path() / writer.earlier), "an earlier file");
            }
        }
    }
}

// The split's index is the last thing it writes: refused there, every piece is taken back.
TEST(WritersUnderFaults, ASplitRefusedItsIndexTakesBackEveryPiece) {
    TempDir dir;
    faults_tests::StoreWriterInputs(dir);
    const std::set<std::string> before = Names(dir.Path());
    FailingFiles files;
    files.Refuse(FileStep::Write, 1, ENOSPC, L"solo.bin.tpl");
    const auto split = splite::SplitFile(dir.File(L"solo.bin"), 0, faults_tests::kPieceSize);
    EXPECT_FALSE(split);
    EXPECT_NE(split.reason.find(L"solo.bin.tpl: " + ErrorText(ENOSPC)), std::wstring::npos)
        << Narrow(split.reason);
    EXPECT_NE(split.reason.find(L"the 3 pieces written before were removed"), std::wstring::npos)
        << Narrow(split.reason);
    EXPECT_EQ(Names(dir.Path()), before);
}

// A capture row goes on after a picture it could not write, and says which one and why.
TEST(WritersUnderFaults, ACaptureRowGoesOnPastAPictureTheDiskRefused) {
    TempDir dir;
    const std::vector<uint8_t> sample = movie::SampleMovie();
    Store(dir.Path() / "intro.swf", std::string(sample.begin(), sample.end()));
    const movie::ParsedMovie parsed = movie::ParseMovieFile(dir.File(L"intro.swf"));
    ASSERT_TRUE(parsed.result.ok);
    controls::HeadlessFlashControl swf;
    swf.SetPlaying(false);
    swf.Move(0, 0, 40 * 15, 30 * 15);
    capture::HeadlessCamera camera(swf, parsed.movie, controls::PictureFormat::Bmp);

    FailingFiles files;
    files.Refuse(FileStep::Write, 2, ENOSPC, L".partial");
    const capture::RowOutcome outcome =
        capture::CaptureRow(camera, {dir.File(L"out") + L"/", dir.File(L"intro.swf"), 0, 2, 0});
    EXPECT_FALSE(outcome.complete);
    EXPECT_EQ(outcome.written, 2);
    EXPECT_NE(outcome.problem.find(L"intro_第1帧.bmp: " + ErrorText(ENOSPC)), std::wstring::npos)
        << Narrow(outcome.problem);
    EXPECT_EQ(Names(dir.Path() / "out"),
              (std::set<std::string>{"intro", "intro/intro_第0帧.bmp", "intro/intro_第2帧.bmp"}));
}

// The build run marks the row it could not build with the cause, goes on with the next, and
// closes with its designed message.
TEST(WritersUnderFaults, TheBuildRunGoesOnPastARowTheDiskRefusedAndSaysWhy) {
    TempDir dir;
    faults_tests::StoreWriterInputs(dir);
    fakes::FakeListView list;
    for (const auto* name : {L"a", L"b", L"c"}) {
        const int row = list.AddRow(L"就绪");
        list.SetSubItem(row, builder::kMoviePathColumn, dir.File(L"movie.swf"));
        list.SetSubItem(row, builder::kScreensaverPathColumn,
                        dir.File(std::wstring(name) + L".scr"));
        list.SetChecked(row, true);
    }
    fakes::FakeStatusBar status;
    fakes::FakeProgressBar progress;
    fakes::FakeCheckBox chkDel;
    fakes::FakeButton cmdStart, cmdBrowseOutput, cmdBrowseInput;
    fakes::FakeEditBox txtInput, txtOutput;
    fakes::FakePump pump;
    fakes::FakeMessageBoxes messages;
    fakes::FakeProgramServices program;
    const auto player = faults_tests::Player();
    program.resources[{L"CUSTOM", 101}] = player;
    program.resources[{L"CUSTOM", 102}] = faults_tests::Trailer();

    FailingFiles files;
    files.Refuse(FileStep::Write, 1, ENOSPC, L"b.scr");
    builder::RunBuild({list, status, progress, chkDel, cmdStart, txtInput, txtOutput,
                       cmdBrowseOutput, cmdBrowseInput, pump, messages, program});

    EXPECT_EQ(list.Text(1), L"成功");
    // The run has no message for it: the row's status gives the file and the cause.
    EXPECT_EQ(list.Text(2),
              L"失败：cannot write " + dir.File(L"b.scr") + L": " + ErrorText(ENOSPC));
    EXPECT_EQ(list.Text(3), L"成功");
    EXPECT_TRUE(fs::exists(dir.Path() / "a.scr"));
    EXPECT_FALSE(fs::exists(dir.Path() / "b.scr"));
    EXPECT_EQ(Contents(dir.Path() / "c.scr"), Contents(dir.Path() / "a.scr"));
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].text, builder::kFinishedText);
    for (const auto& name : Names(dir.Path())) EXPECT_FALSE(name.ends_with(".partial")) << name;
}

}  // namespace
