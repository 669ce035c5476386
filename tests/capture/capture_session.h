/*
 * Builds the main form and the preview form over one set of fake controls for each test, so a test
 * acts by calling handlers or setting a box's text and then reads the outcome from the same
 * controls. The constructor writes the movie, seeds the output folder setting and wires the change
 * callbacks, but leaves Form_Load to the test, which can first alter the settings or the command
 * line. Both forms work on the same list, Flash control and slider, and the preview reaches the
 * main form through a row click callback.
 */
#pragma once
// The capture program as its shell puts it together, with fakes for the windows and the real
// engine in the headless Flash control: both windows, their controls wired to their handlers, and
// a sample movie on disk to capture.

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "bitmap_reader.h"
#include "capture/frm_main.h"
#include "capture/frm_shot.h"
#include "common/file_system.h"
#include "common/path_text.h"
#include "controls/headless_flash_control.h"
#include "controls/slider.h"
#include "fakes/capture_fakes.h"
#include "fakes/fake_controls.h"
#include "fakes/map_settings_store.h"
#include "movie/format/sample_movie.h"
#include "support/file_contents.h"
#include "support/temp_dir.h"

namespace capture_tests {

inline const std::wstring kSep = varnex::kFolderSeparator;

inline std::filesystem::path Native(const std::wstring& path) {
    return varnex::NativePath(path).value();
}

class CaptureSession : public testing::Test {
  protected:
    CaptureSession() {
        const std::vector<uint8_t> sample = movie::SampleMovie();
        testing_support::Store(dir.Path() / "intro.swf", std::string(sample.begin(), sample.end()));
        // The separator at the end matters: the form appends Tovrin directly to this setting, and
        // only with it does the result equal Output().
        settings.Set(L"Varnex Flash", L"Options", L"OutputDir", Folder() + kSep);

        swfShot.SetPlaying(false);
        // The callbacks reach shot and form through this; both already exist here, because members
        // are constructed before the constructor's body runs.
        swfShot.SetOnReadyStateChange([this](int32_t state) { shot.swfShot_OnReadyStateChange(state); });
        sldShot.onChange = [this] { shot.sldShot_Change(); };
        txtDir.onChange = [this] { form.txtDir_Change(); };
        txtShotStart.onChange = [this] { form.txtShotStart_Change(); };
        txtShotEnd.onChange = [this] { form.txtShotEnd_Change(); };
        txtInterval.onChange = [this] { form.txtInterval_Change(); };
        for (controls::Enableable* e : std::initializer_list<controls::Enableable*>{
                 &txtInput, &cmdBrowseInput, &txtShotStart, &txtShotEnd, &txtInterval, &cmdStart}) {
            e->SetEnabled(false);
        }
        // The callbacks are wired by now, so this text reaches txtInterval_Change while the list
        // still has no row.
        txtInterval.SetText(L"0");
        shot.Form_Resize();  // the window's first size, before it loads
    }

    std::wstring Folder() const { return dir.Path().wstring(); }
    std::wstring Movie() const { return Folder() + kSep + L"intro.swf"; }
    std::wstring Output() const { return Folder() + kSep + L"Tovrin" + kSep; }

    // The row as a user leaves it after typing its frames into the boxes.
    void SetFrames(const std::wstring& first, const std::wstring& last,
                   const std::wstring& interval) {
        // Each SetText runs that box's change handler, which stores the number in the selected
        // row, so a row must be selected before this call.
        txtShotStart.SetText(first);
        txtShotEnd.SetText(last);
        txtInterval.SetText(interval);
    }

    // The answer has to be queued before the click that uses it up; a click with no answer waiting
    // counts as cancelled.
    void AddThroughDialog(const std::wstring& result) {
        dialogs.answers.push_back(fakes::FakeFileDialogs::Confirmed(result));
        form.cmdAddFile_Click();
    }

    // The frame files of the folder, in name order.
    static std::vector<std::string> FilesIn(const std::wstring& folder) {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(Native(folder))) {
            names.push_back(entry.path().filename().string());
        }
        // A directory iterator promises no order. The names sort as text, so "10" comes before
        // "2".
        std::sort(names.begin(), names.end());
        return names;
    }

    // What the engine draws for `frame` in a control of the preview's movie area.
    movie::Image EngineFrame(int frame) const {
        // A control of its own leaves the preview's movie and frame untouched. It takes the
        // preview's size before the movie loads, so that the two pictures can be compared pixel by
        // pixel.
        controls::HeadlessFlashControl reference;
        reference.SetPlaying(false);
        reference.Move(0, 0, swfShot.Width(), swfShot.Height());
        reference.SetMovie(Movie());
        reference.GotoFrame(frame);
        return Opaque(reference.Picture());
    }

    std::optional<movie::Image> Saved(const std::wstring& file) const {
        return ReadBitmap(testing_support::Contents(Native(file)));
    }

    testing_support::TempDir dir;
    fakes::FakeEditBox txtDir, txtInput, txtShotStart, txtShotEnd, txtInterval;
    fakes::FakeListView lvwFiles;
    fakes::FakeButton cmdBrowseInput, cmdStart;
    fakes::FakeStatusBar stbMain;
    fakes::FakeProgressBar pbrMain;
    fakes::FakePictureBox picDispose;
    fakes::FakePump pump;
    fakes::FakeMessageBoxes messages;
    fakes::FakeFileDialogs dialogs;
    fakes::FakeFolderPicker folders;
    fakes::MapSettingsStore settings;
    fakes::FakeProgramServices program;

    fakes::FakeFormWindow shotWindow;
    controls::HeadlessFlashControl swfShot;
    controls::SliderBase sldShot;
    fakes::FakePreviewCapture shotPicture{shotWindow, swfShot};
    // The callback names form, which is declared after shot, so it must not run until form has
    // been constructed. The order can't be swapped, as form takes shot in its own initializer.
    capture::frmShot shot{{shotWindow, swfShot, sldShot, lvwFiles,
                           [this](int row) { form.lvwFiles_ItemClick(row); }}};
    capture::frmMain form{{txtDir, lvwFiles, txtInput, cmdBrowseInput, txtShotStart, txtShotEnd,
                           txtInterval, cmdStart, stbMain, pbrMain, picDispose, shot, shotPicture,
                           swfShot, sldShot, pump, messages, dialogs, folders, settings, program}};
};

}  // namespace capture_tests
