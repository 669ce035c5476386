/*
 * Calls the player form's event handlers by hand and checks what they do to the window, Flash
 * control, pointer, hooks and movie file. Each test makes a fresh Player, whose window, pointer
 * and hook fakes write to one shared log, so the order of steps across them can be compared; the
 * control keeps its own list of calls. Movie extraction works on real files in a scratch folder.
 * The window tests start with Form_Load, while the watchdog tests set the control's state
 * themselves and only run the timer handler.
 */
#include "player/frm_main.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "fakes/map_settings_store.h"
#include "fakes/player_fakes.h"
#include "fakes/recording_flash_control.h"
#include "player/program_image_fixture.h"
#include "support/temp_dir.h"

namespace {

namespace fx = player_fixture;

// One player window with every part faked, over a real screensaver file in a scratch folder.
class Player {
  public:
    explicit Player(player::StartMode mode = {}) {
        std::filesystem::create_directories(dir.Path() / "temp");
        fx::Write(programFile(), fx::Concat({fx::PlayerImage(), fx::Movie(), fx::Trailer()}));
        swf.framesOnLoad = 10;
        form.emplace(player::PlayerParts{window, swf, lblHome, lblVarnex, pointer, hooks, settings},
                     mode, player::PlayerPlaces{programFile(), dir.Path() / "temp"});
    }
    std::filesystem::path programFile() const { return dir.Path() / "pavrel.scr"; }
    // A step that was never logged gives log.size(), so it counts as later than every recorded
    // step. The preview test uses this to show that a step did not happen.
    std::size_t Index(const std::string& step) const {
        return static_cast<std::size_t>(std::find(log.begin(), log.end(), step) - log.begin());
    }

    testing_support::TempDir dir;
    // The log comes before the fakes that write to it, and the form comes last because it uses
    // them all. Members are destroyed in reverse, so the form goes first.
    fakes::StepLog log;
    fakes::FakePlayerWindow window{log};
    fakes::RecordingFlashControl swf;
    fakes::FakeLabel lblHome{0, 0};
    fakes::FakeLabel lblVarnex{60, 60};
    fakes::FakePointer pointer{log};
    fakes::FakeHookApi hookApi{log};
    // The callback captures this Player, so a Player must stay where it was built and not be
    // copied or moved.
    player::HookModule hooks{hookApi, [this] { window.Close(); }};
    fakes::MapSettingsStore settings;
    // Optional so that the constructor body can write the program file and create the folders
    // before the form exists.
    std::optional<player::frmMain> form;
};

TEST(PlayerWindow, FullScreenLoadInstallsHooksFirstAndPlaysTheExtractedMovie) {
    Player p;
    p.form->Form_Load();

    // The checks fix the order: hooks, then covering the screen, then topmost, and hiding the
    // pointer as the very last step.
    EXPECT_EQ(p.log.front(), "InstallMouseHook");
    EXPECT_LT(p.Index("InstallKeyboardHook"), p.Index("CoverScreen"));
    EXPECT_LT(p.Index("CoverScreen"), p.Index("MakeTopmost"));
    EXPECT_EQ(p.log.back(), "HidePointer");
    EXPECT_EQ(p.hookApi.installed.size(), 2u);
    EXPECT_TRUE(p.window.topmost);
    EXPECT_FALSE(p.pointer.Visible());

    const auto movieFile = p.dir.Path() / "pavrel.swf";
    EXPECT_EQ(p.form->TempMoviePath(), movieFile);
    // The copy runs from the start of the movie to the end of the program file, so the trailer
    // comes along.
    EXPECT_EQ(fx::Read(movieFile), fx::Concat({fx::Movie(), fx::Trailer()}));
    EXPECT_EQ(p.swf.Movie(), movieFile.wstring());
    EXPECT_EQ(p.swf.calls, (std::vector<std::string>{"Movie", "Play"}));
    EXPECT_TRUE(p.swf.playing);
    EXPECT_TRUE(p.swf.Loop());
    EXPECT_FALSE(p.swf.Menu());
    EXPECT_EQ(p.swf.Quality(), controls::FlashQuality::High);
}

TEST(PlayerWindow, MovieAreaAndHomeLabelKeepTheirMarginsOnAnyScreen) {
    const struct {
        int32_t width, height;  // twips
    } screens[] = {{28800, 16200}, {12000, 9000}, {200, 600}};
    // On the 200 by 600 screen the movie area would be -100 by -195 and is held at 0 by 0. The
    // home label is not held back: its left edge is 200 - 2220 = -2020.
    for (const auto& s : screens) {
        Player p;
        p.window.screenWidth = s.width;
        p.window.screenHeight = s.height;
        p.form->Form_Load();
        EXPECT_EQ(p.swf.Left(), 150);
        EXPECT_EQ(p.swf.Top(), 495);
        EXPECT_EQ(p.swf.Width(), std::max(0, s.width - 300));
        EXPECT_EQ(p.swf.Height(), std::max(0, s.height - 795));
        EXPECT_EQ(p.lblHome.left, s.width - 2220);
        EXPECT_EQ(p.lblHome.top, s.height - 240);
        EXPECT_EQ(p.lblVarnex.left, 60);
        EXPECT_EQ(p.lblVarnex.top, 60);
        EXPECT_TRUE(p.lblHome.visible && p.lblVarnex.visible);
    }
}

TEST(PlayerWindow, MinimizingEndsTheScreensaver) {
    Player p;
    p.form->Form_Load();
    p.window.minimized = true;
    p.form->Form_Resize();
    EXPECT_EQ(p.window.closeRequests, 1);
}

TEST(PlayerWindow, UnloadBringsThePointerBackDeletesTheMovieAndDropsTheHooks) {
    Player p;
    p.form->Form_Load();
    // Fetched before the unload so that the check does not depend on what the form reports
    // afterwards.
    const auto movieFile = p.form->TempMoviePath();
    ASSERT_TRUE(std::filesystem::exists(movieFile));

    p.form->Form_Unload();
    EXPECT_TRUE(p.pointer.Visible());
    // Visible() alone would not show a surplus show call; a counter of 0 means shows and hides
    // balance.
    EXPECT_EQ(p.pointer.counter, 0);
    EXPECT_FALSE(std::filesystem::exists(movieFile));
    EXPECT_TRUE(p.hookApi.installed.empty());
}

TEST(PlayerWindow, EndingInputClosesAndTheCloseStepsRunOnce) {
    Player p;
    p.form->Form_Load();
    EXPECT_EQ(p.hooks.KeyboardHookProc(player::input::kKeySpace), 0);
    EXPECT_EQ(p.window.closeRequests, 1);
    p.form->Form_Unload();
    EXPECT_EQ(p.pointer.counter, 0);
    // The key press already removed both hooks, so the unload must find none left; removing them
    // again would make the count 4.
    EXPECT_EQ(std::count(p.log.begin(), p.log.end(), "Unhook"), 2);
}

TEST(PlayerWindow, DamagedMovieStillCoversTheScreenHidesThePointerAndEndsOnInput) {
    Player p;
    p.swf.framesOnLoad = 0;  // the control could not parse what it was given
    // Replacing the file after the form was built still works because the program file is read in
    // Form_Load. With no movie between image and trailer, the extracted file is just the trailer.
    fx::Write(p.programFile(), fx::Concat({fx::PlayerImage(), fx::Trailer()}));
    p.form->Form_Load();
    EXPECT_EQ(fx::Read(p.form->TempMoviePath()), fx::Trailer());
    EXPECT_TRUE(p.window.topmost);
    EXPECT_FALSE(p.pointer.Visible());
    p.form->tmrCheck_Timer();  // nothing to play must not upset the watchdog
    EXPECT_EQ(p.hooks.MouseHookProc(player::input::kLeftButtonDown), 1);
    EXPECT_EQ(p.window.closeRequests, 1);
}

TEST(PlayerWindow, PreviewFillsTheHostWithTheMovieAloneAndLeavesInputAndPointerAlone) {
    Player p({true, 0x1234});
    p.form->Form_Load();
    // An index equal to the log's size means the step is missing: a preview installs no hooks,
    // hides no pointer and covers no screen.
    EXPECT_EQ(p.Index("InstallMouseHook"), p.log.size());
    EXPECT_EQ(p.Index("HidePointer"), p.log.size());
    EXPECT_EQ(p.Index("CoverScreen"), p.log.size());
    EXPECT_FALSE(p.window.topmost);
    EXPECT_EQ(p.swf.Left(), 0);
    EXPECT_EQ(p.swf.Top(), 0);
    EXPECT_EQ(p.swf.Width(), p.window.hostWidth);
    EXPECT_EQ(p.swf.Height(), p.window.hostHeight);
    EXPECT_FALSE(p.lblHome.visible || p.lblVarnex.visible);
    EXPECT_TRUE(p.swf.playing);

    p.form->tmrCheck_Timer();
    EXPECT_EQ(p.window.closeRequests, 0);
    // With no hooks to end a preview, the timer has to notice that the host window is gone and ask
    // for the close.
    p.window.hostPresent = false;
    p.form->tmrCheck_Timer();
    EXPECT_EQ(p.window.closeRequests, 1);

    const auto movieFile = p.form->TempMoviePath();
    p.form->Form_Unload();
    // The preview never hid the pointer, so an unload that showed it anyway would leave the
    // counter off 0.
    EXPECT_EQ(p.pointer.counter, 0);
    EXPECT_FALSE(std::filesystem::exists(movieFile));
}

// The watchdog, tick by tick: what it finds on the control and what it asks of it.
TEST(Watchdog, TickSteps) {
    const struct {
        const char* what;
        int32_t remembered;  // reached through a first tick on this frame
        int32_t frame, total;
        bool playing;
        std::vector<std::string> calls;
        int32_t frameAfter;
    } cases[] = {
        {"moving on: left alone", 3, 5, 10, true, {}, 5},
        {"stopped: restarted where it stands", 4, 4, 10, false, {"GotoFrame(4)", "Play"}, 4},
        {"on the last frame: sent to frame 1", 7, 9, 10, true, {"GotoFrame(1)", "Play"}, 1},
        {"stopped on the last frame: both steps, in order",
         9,
         9,
         10,
         false,
         {"GotoFrame(9)", "Play", "GotoFrame(1)", "Play"},
         1},
        {"one frame: sent to frame 1, which it does not have",
         0,
         0,
         1,
         true,
         {"GotoFrame(0)", "Play", "GotoFrame(1)", "Play"},
         0},
        {"nothing loaded", 0, 0, 0, false, {"GotoFrame(0)", "Play", "GotoFrame(1)", "Play"}, 0},
    };
    // The watchdog goes by whether the frame changed since the last tick, not by the playing flag:
    // the one-frame case is restarted although it is playing. From 7 to 9 of 10 it has moved, so
    // only the last-frame step runs; from 9 to 9 both steps run.
    for (const auto& c : cases) {
        Player p;
        p.swf.frame = c.remembered;
        p.swf.playing = true;
        // Frame 0 needs no first tick because a new form already remembers 0. For the others, a
        // total of 1000 keeps the setup tick clear of the last-frame step.
        if (c.remembered != 0) {
            // A tick while the movie was still longer leaves this frame remembered.
            p.swf.total = 1000;
            p.form->tmrCheck_Timer();
        }
        p.swf.total = c.total;
        p.swf.frame = c.frame;
        p.swf.playing = c.playing;
        p.swf.calls.clear();

        p.form->tmrCheck_Timer();
        EXPECT_EQ(p.swf.calls, c.calls) << c.what;
        EXPECT_EQ(p.swf.frame, c.frameAfter) << c.what;
        // With no frames loaded, Play has nothing to start, so the flag is not checked.
        if (c.total > 0) {
            EXPECT_TRUE(p.swf.playing) << c.what;
        }
    }
}

TEST(Watchdog, FirstTickRemembersZeroAndAStoppedMoviePlaysAgainWithinTwoTicks) {
    Player p;
    p.swf.total = 50;
    p.swf.playing = true;
    p.form->tmrCheck_Timer();  // still on frame 0 at the first tick
    // Frame 0 equals the initial remembered value, so even a playing movie is restarted once here.
    EXPECT_EQ(p.swf.calls, (std::vector<std::string>{"GotoFrame(0)", "Play"}));

    p.swf.frame = 12;  // played on, then a stop in its timeline
    p.swf.playing = false;
    p.swf.calls.clear();
    // This tick sees 12 against a remembered 0, takes it for progress and stores 12. Only the next
    // tick finds 12 again and restarts the movie.
    p.form->tmrCheck_Timer();
    EXPECT_TRUE(p.swf.calls.empty());  // it moved since the last tick
    p.form->tmrCheck_Timer();
    EXPECT_EQ(p.swf.calls, (std::vector<std::string>{"GotoFrame(12)", "Play"}));
    EXPECT_TRUE(p.swf.playing);
    EXPECT_EQ(p.swf.frame, 12);
}

}  // namespace
