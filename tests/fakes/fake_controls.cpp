/*
 * Scripts and records what window handlers do to their controls and platform services. A test
 * fills in answers, queued actions and callbacks beforehand, the handler under test then calls the
 * fakes through their interfaces, and the test reads back the logs they kept. Callbacks run
 * synchronously inside the call that triggers them, so a handler can be re-entered before that
 * call returns. Rows count from 1, with 0 meaning no selection, while columns count from 0.
 */
#include "fakes/fake_controls.h"

#include <stdexcept>

namespace fakes {

void FakeEditBox::SetText(const std::wstring& text) {
    text_ = text;
    // Raised after the text is stored, so the handler reads the new value, and raised even when
    // the text is unchanged.
    if (onChange) onChange();
}

int FakeListView::AddRow(const std::wstring& text) {
    // The first text also opens the history. The count returned is the new row's own 1-based
    // number.
    rows_.push_back(Row{{text}, false, {text}});
    return Count();
}

FakeListView::Row& FakeListView::At(int row) {
    if (row < 1 || row > Count()) throw std::out_of_range("no such row");
    return rows_[static_cast<size_t>(row - 1)];
}

const FakeListView::Row& FakeListView::At(int row) const {
    if (row < 1 || row > Count()) throw std::out_of_range("no such row");
    return rows_[static_cast<size_t>(row - 1)];
}

std::wstring FakeListView::SubItem(int row, int column) const {
    const auto& texts = At(row).texts;
    return static_cast<size_t>(column) < texts.size() ? texts[static_cast<size_t>(column)] : L"";
}

void FakeListView::SetSubItem(int row, int column, const std::wstring& text) {
    auto& texts = At(row).texts;
    // Setting column 3 of a row that holds one text grows it to four, leaving columns 1 and 2
    // empty.
    if (texts.size() <= static_cast<size_t>(column)) texts.resize(static_cast<size_t>(column) + 1);
    texts[static_cast<size_t>(column)] = text;
    if (column == 0) At(row).history.push_back(text);
}

void FakeListView::Select(int row) {
    // Called only for its range check: an absent row, 0 included, throws and the old selection
    // stays.
    At(row);
    selected_ = row;
}

void FakeListView::Clear() {
    rows_.clear();
    selected_ = 0;
}

void FakeStatusBar::SetPanelText(int panel, const std::wstring& text) {
    panels_[panel] = text;
    if (panel == 1) history.push_back(text);
}

std::wstring FakeStatusBar::PanelText(int panel) const {
    const auto it = panels_.find(panel);
    return it == panels_.end() ? L"" : it->second;
}

void FakeProgressBar::SetMax(int max) {
    // The real control refuses a maximum that is not above its minimum of 0.
    if (max <= 0) throw std::invalid_argument("progress maximum must be above 0");
    max_ = max;
}

void FakeProgressBar::SetValue(int value) {
    value_ = value;
    values.push_back(value);
}

void FakePump::DoEvents() {
    ++calls;
    // The count was raised first, so the first call finds actions queued under 1.
    const auto it = actions_.find(calls);
    if (it == actions_.end()) return;
    for (auto& action : it->second) action();
}

void FakeMessageBoxes::Show(const std::wstring& text, const std::wstring& title,
                            controls::MessageIcon icon) {
    // Recorded before the callback, which can therefore see its own box in the list.
    shown.push_back({text, title, icon});
    if (whileShown) whileShown();
}

controls::FileDialogOutcome FakeFileDialogs::Next(const controls::FileDialogRecord& record) {
    if (answers.empty()) return {};
    auto outcome = answers.front();
    answers.pop_front();
    // Pads only: 8 characters with a bufferChars of 260 gain 252 NULs, while a longer text stays
    // whole.
    if (outcome.confirmed && outcome.buffer.size() < record.bufferChars) {
        outcome.buffer.resize(record.bufferChars, L'\0');
    }
    return outcome;
}

controls::FileDialogOutcome FakeFileDialogs::ShowOpen(const controls::FileDialogRecord& record) {
    openRecords.push_back(record);
    return Next(record);
}

controls::FileDialogOutcome FakeFileDialogs::ShowSave(const controls::FileDialogRecord& record) {
    saveRecords.push_back(record);
    return Next(record);
}

controls::FileDialogOutcome FakeFileDialogs::Confirmed(const std::wstring& text,
                                                       uint32_t filterIndex, uint16_t fileOffset) {
    return {true, text, filterIndex, fileOffset};
}

controls::FolderPickerOutcome FakeFolderPicker::Show(const std::wstring& prompt,
                                                     unsigned bufferChars) {
    prompts.push_back(prompt);
    if (!answer) return {};
    std::wstring buffer = *answer;
    // Unlike the file dialogs' padding, this also cuts an answer longer than bufferChars.
    buffer.resize(bufferChars, L'\0');
    return {true, buffer};
}

std::wstring FakeProgramServices::WindowsFolderBuffer(uint32_t bufferChars) const {
    std::wstring buffer = windowsFolder;
    buffer.resize(bufferChars, L'\0');
    return buffer;
}

bool FakeProgramServices::StartProgram(const std::wstring& file, const std::wstring& parameters) {
    started.push_back({file, parameters});
    return true;
}

std::optional<std::vector<uint8_t>> FakeProgramServices::Resource(const std::wstring& type,
                                                                  int id) const {
    // Logged before the lookup, so failed reads are recorded too.
    resourceReads.emplace_back(type, id);
    const auto it = resources.find({type, id});
    if (it == resources.end()) return std::nullopt;
    return it->second;
}

}  // namespace fakes
