#pragma once
// frmMain: the player's only window. Full screen it covers everything with the movie between two
// labels; started for the miniature preview it fills the host window with the movie alone.

#include <cstdint>
#include <filesystem>
#include <string>

#include "controls/flash_control.h"
#include "controls/settings_store.h"
#include "player/hooks.h"
#include "player/player_window.h"
#include "player/start_mode.h"

namespace player {

struct PlayerParts {
    PlayerWindow& window;
    controls::FlashControl& swfMain;
    Label& lblHome;
    Label& lblVarnex;
    Pointer& pointer;
    HookModule& hooks;
    const controls::SettingsStore& settings;
};

struct PlayerPlaces {
    std::filesystem::path programFile;  // the running program's own file
    std::filesystem::path tempFolder;   // the user's temporary folder
};

// Twips of the fixed layout: the movie area's margins and the home-page label's distance from the
// bottom-right corner.
namespace layout {
constexpr int32_t kMovieLeft = 150;
constexpr int32_t kMovieTop = 495;
constexpr int32_t kMovieRightMargin = 150;
constexpr int32_t kMovieBottomMargin = 300;
constexpr int32_t kHomeFromRight = 2220;
constexpr int32_t kHomeFromBottom = 240;
// The brand label's fixed place in the top-left corner.
constexpr int32_t kBrandLeft = 60;
constexpr int32_t kBrandTop = 60;
}  // namespace layout

class frmMain {
  public:
    frmMain(const PlayerParts& parts, StartMode mode, PlayerPlaces places);

    void Form_Load();
    void Form_Resize();
    void Form_Unload();
    void tmrCheck_Timer();

    // The movie file written at load; empty before, or when none could be written.
    const std::filesystem::path& TempMoviePath() const { return tempMoviePath_; }

  private:
    PlayerParts parts_;
    StartMode mode_;
    PlayerPlaces places_;
    std::filesystem::path tempMoviePath_;
    int32_t rememberedFrame_ = 0;
    bool pointerHidden_ = false;
    bool closing_ = false;
};

}  // namespace player
