#pragma once
// The splitter window's controls in memory: text boxes, message boxes that remember what they
// showed, open dialogs that give scripted answers, and a window that counts close requests.

#include <algorithm>
#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "controls/close_request.h"
#include "controls/file_dialog.h"
#include "controls/message_box.h"
#include "controls/text_box.h"

namespace fakes {

class PlainTextBox : public controls::TextBox {
  public:
    std::wstring Text() const override { return text_; }
    void SetText(const std::wstring& text) override { text_ = text; }

  private:
    std::wstring text_;
};

struct ShownBox {
    std::wstring text;
    std::wstring title;
    controls::MessageIcon icon;
    bool operator==(const ShownBox&) const = default;
};

class RecordingMessageBoxes : public controls::MessageBoxes {
  public:
    void Show(const std::wstring& text, const std::wstring& title,
              controls::MessageIcon icon) override {
        shown.push_back({text, title, icon});
    }
    std::vector<ShownBox> shown;
};

// Each dialog takes the next scripted answer: a name the user confirms, or nothing for a cancel.
// A dialog with no answer left counts as cancelled. The records the window passed are kept.
class ScriptedFileDialogs : public controls::FileDialogs {
  public:
    controls::FileDialogOutcome ShowOpen(const controls::FileDialogRecord& record) override {
        openRecords.push_back(record);
        return Answer(record);
    }
    controls::FileDialogOutcome ShowSave(const controls::FileDialogRecord& record) override {
        saveRecords.push_back(record);
        return Answer(record);
    }

    std::deque<std::optional<std::wstring>> answers;
    std::vector<controls::FileDialogRecord> openRecords;
    std::vector<controls::FileDialogRecord> saveRecords;

  private:
    controls::FileDialogOutcome Answer(const controls::FileDialogRecord& record) {
        if (answers.empty()) return {};
        const std::optional<std::wstring> answer = answers.front();
        answers.pop_front();
        if (!answer) return {};
        controls::FileDialogOutcome outcome;
        outcome.confirmed = true;
        // The platform hands back the whole buffer, padded with NULs.
        outcome.buffer = *answer;
        outcome.buffer.resize(std::max<size_t>(record.bufferChars, answer->size() + 1), L'\0');
        const size_t slash = answer->find_last_of(L"\\/");
        outcome.fileOffset = static_cast<uint16_t>(slash == std::wstring::npos ? 0 : slash + 1);
        return outcome;
    }
};

class CountingCloseRequest : public controls::CloseRequest {
  public:
    void Close() override { ++requests; }
    int requests = 0;
};

}  // namespace fakes
