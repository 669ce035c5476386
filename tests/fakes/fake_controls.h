#pragma once
// In-memory controls and platform services for driving window handlers as a user would.

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "controls/check_box.h"
#include "controls/event_pump.h"
#include "controls/file_dialog.h"
#include "controls/folder_picker.h"
#include "controls/list_view.h"
#include "controls/message_box.h"
#include "controls/program_services.h"
#include "controls/progress_bar.h"
#include "controls/status_bar.h"
#include "controls/text_box.h"

namespace fakes {

class FakeButton : public controls::Enableable {
  public:
    explicit FakeButton(bool enabled = true) : enabled_(enabled) {}
    void SetEnabled(bool enabled) override { enabled_ = enabled; }
    bool Enabled() const override { return enabled_; }

  private:
    bool enabled_;
};

// Like a real edit box, it raises its change event on every text set, by user or program.
class FakeEditBox : public controls::EditBox {
  public:
    std::function<void()> onChange;
    std::wstring Text() const override { return text_; }
    void SetText(const std::wstring& text) override;
    void SetEnabled(bool enabled) override { enabled_ = enabled; }
    bool Enabled() const override { return enabled_; }

  private:
    std::wstring text_;
    bool enabled_ = true;
};

class FakeCheckBox : public controls::CheckBox {
  public:
    bool Checked() const override { return checked_; }
    void SetChecked(bool checked) override { checked_ = checked; }
    void SetEnabled(bool enabled) override { enabled_ = enabled; }
    bool Enabled() const override { return enabled_; }

  private:
    bool checked_ = false;
    bool enabled_ = true;
};

class FakeListView : public controls::ListView {
  public:
    int AddRow(const std::wstring& text) override;
    int Count() const override { return static_cast<int>(rows_.size()); }
    std::wstring Text(int row) const override { return At(row).texts[0]; }
    void SetText(int row, const std::wstring& text) override { SetSubItem(row, 0, text); }
    std::wstring SubItem(int row, int column) const override;
    void SetSubItem(int row, int column, const std::wstring& text) override;
    bool Checked(int row) const override { return At(row).checked; }
    void SetChecked(int row, bool checked) override { At(row).checked = checked; }
    void Select(int row) override;
    int Selected() const override { return selected_; }
    void Clear() override;

    // Every text a row's first column has shown, in order (to see passing states).
    std::vector<std::wstring> StatusHistory(int row) const { return At(row).history; }

  private:
    struct Row {
        std::vector<std::wstring> texts;
        bool checked = false;
        std::vector<std::wstring> history;
    };
    Row& At(int row);
    const Row& At(int row) const;
    std::vector<Row> rows_;
    int selected_ = 0;
};

class FakeStatusBar : public controls::StatusBar {
  public:
    void SetPanelText(int panel, const std::wstring& text) override;
    std::wstring PanelText(int panel) const override;
    std::vector<std::wstring> history;  // every text panel 1 has shown

  private:
    std::map<int, std::wstring> panels_;
};

class FakeProgressBar : public controls::ProgressBar {
  public:
    void SetMax(int max) override;
    int Max() const override { return max_; }
    void SetValue(int value) override;
    int Value() const override { return value_; }
    std::vector<int> values;  // every value set, in order

  private:
    int max_ = 100;
    int value_ = 0;
};

// Runs the user actions queued for the n-th call of DoEvents (counting from 1) when that call
// comes, so a test can add, check or clear rows exactly between two rows of a run.
class FakePump : public controls::EventPump {
  public:
    void At(int call, std::function<void()> action) { actions_[call].push_back(std::move(action)); }
    void DoEvents() override;
    int calls = 0;

  private:
    std::map<int, std::vector<std::function<void()>>> actions_;
};

class FakeMessageBoxes : public controls::MessageBoxes {
  public:
    struct Shown {
        std::wstring text;
        std::wstring title;
        controls::MessageIcon icon;
    };
    void Show(const std::wstring& text, const std::wstring& title,
              controls::MessageIcon icon) override;
    std::vector<Shown> shown;
    std::function<void()> whileShown;  // runs while the box is up, before it is closed
};

// Answers each dialog with the next queued outcome (cancelled when none is queued) and keeps
// the records it was shown with.
class FakeFileDialogs : public controls::FileDialogs {
  public:
    controls::FileDialogOutcome ShowOpen(const controls::FileDialogRecord& record) override;
    controls::FileDialogOutcome ShowSave(const controls::FileDialogRecord& record) override;
    // The buffer as the platform hands it back: `text` padded with NULs to the record's size.
    static controls::FileDialogOutcome Confirmed(const std::wstring& text, uint32_t filterIndex = 1,
                                                 uint16_t fileOffset = 0);
    std::deque<controls::FileDialogOutcome> answers;
    std::vector<controls::FileDialogRecord> openRecords;
    std::vector<controls::FileDialogRecord> saveRecords;

  private:
    controls::FileDialogOutcome Next(const controls::FileDialogRecord& record);
};

class FakeFolderPicker : public controls::FolderPicker {
  public:
    controls::FolderPickerOutcome Show(const std::wstring& prompt, unsigned bufferChars) override;
    std::optional<std::wstring> answer;  // nothing: cancelled
    std::vector<std::wstring> prompts;
};

class FakeProgramServices : public controls::ProgramServices {
  public:
    std::wstring ProgramPath() const override { return programPath; }
    std::wstring CommandLineArguments() const override { return arguments; }
    std::wstring WindowsFolderBuffer(uint32_t bufferChars) const override;
    bool StartProgram(const std::wstring& file, const std::wstring& parameters) override;
    std::optional<std::vector<uint8_t>> Resource(const std::wstring& type, int id) const override;

    struct Started {
        std::wstring file;
        std::wstring parameters;
    };
    std::wstring programPath = L"C:\\Program Files\\Varnex\\ombrix.exe";
    std::wstring arguments;
    std::wstring windowsFolder = L"C:\\WINDOWS";
    std::map<std::pair<std::wstring, int>, std::vector<uint8_t>> resources;
    std::vector<Started> started;
    mutable std::vector<std::pair<std::wstring, int>> resourceReads;
};

}  // namespace fakes
