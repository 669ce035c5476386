#include "player/frm_main.h"

#include <algorithm>

#include "player/movie_extraction.h"

namespace player {

namespace {
const wchar_t kApplication[] = L"Varnex Flash";
const wchar_t kSection[] = L"Startup";
const wchar_t kMovieOffsetKey[] = L"SCRStart";
}  // namespace

frmMain::frmMain(const PlayerParts& parts, StartMode mode, PlayerPlaces places)
    : parts_(parts), mode_(mode), places_(std::move(places)) {
    controls::FlashControl& swf = parts_.swfMain;
    swf.SetPlaying(true);
    swf.SetLoop(true);
    swf.SetQuality(controls::FlashQuality::High);
    swf.SetScaleMode(controls::FlashScaleMode::ShowAll);
    swf.SetMenu(false);
}

void frmMain::Form_Load() {
    // The hooks come first so that input during a slow extraction already ends the screensaver.
    // The miniature preview takes no input and must leave the settings dialog's pointer alone.
    if (!mode_.preview) parts_.hooks.InstallHooks();

    const std::wstring setting = parts_.settings.Read(kApplication, kSection, kMovieOffsetKey);
    tempMoviePath_ = ExtractMovie(places_.programFile, setting, places_.tempFolder).movieFile;

    if (mode_.preview) {
        parts_.lblHome.SetVisible(false);
        parts_.lblVarnex.SetVisible(false);
        parts_.window.FillHost();
    } else {
        parts_.window.CoverScreen();
    }
    // Placement must not depend on whether the platform reported a size change.
    Form_Resize();
    if (!mode_.preview) parts_.window.MakeTopmost();

    if (!tempMoviePath_.empty()) parts_.swfMain.SetMovie(tempMoviePath_.wstring());
    parts_.swfMain.Play();

    if (!mode_.preview) {
        parts_.pointer.Show(false);
        pointerHidden_ = true;
    }
}

void frmMain::Form_Resize() {
    if (closing_) return;
    PlayerWindow& window = parts_.window;
    const int32_t width = window.Width();
    const int32_t height = window.Height();
    if (mode_.preview) {
        parts_.swfMain.Move(0, 0, width, height);
        return;
    }
    if (window.Minimized()) {
        closing_ = true;
        window.Close();
        return;
    }
    // A window smaller than the margins shows no movie rather than a negative size.
    parts_.swfMain.Move(layout::kMovieLeft, layout::kMovieTop,
                        std::max(0, width - layout::kMovieLeft - layout::kMovieRightMargin),
                        std::max(0, height - layout::kMovieTop - layout::kMovieBottomMargin));
    parts_.lblHome.Move(width - layout::kHomeFromRight, height - layout::kHomeFromBottom);
}

void frmMain::Form_Unload() {
    closing_ = true;
    if (pointerHidden_) {
        parts_.pointer.Show(true);
        pointerHidden_ = false;
    }
    // Whatever ended the screensaver, no hook may outlive the window it closes.
    parts_.hooks.RemoveHooks();
    if (!tempMoviePath_.empty()) {
        // A file still held open by another program stays where it is.
        std::error_code ignored;
        std::filesystem::remove(tempMoviePath_, ignored);
    }
}

void frmMain::tmrCheck_Timer() {
    if (mode_.preview && !parts_.window.HostPresent()) {
        closing_ = true;
        parts_.window.Close();
        return;
    }
    controls::FlashControl& swf = parts_.swfMain;
    const int32_t current = swf.FrameNum();
    const int32_t total = swf.TotalFrames();
    if (rememberedFrame_ == current) {
        swf.GotoFrame(rememberedFrame_);
        swf.Play();
    }
    if (int64_t{current} >= int64_t{total} - 1) {
        swf.GotoFrame(1);
        swf.Play();
    }
    rememberedFrame_ = swf.FrameNum();
}

}  // namespace player
