#include "splitter/splitter_window.h"

#include <optional>

#include "common/number_text.h"
#include "splitter/splite.h"

namespace splitter {

namespace {

using controls::MessageIcon;

constexpr int32_t kFirstPieceNumber = 0;

// The part of a dialog buffer before its first NUL.
std::wstring UpToNul(const std::wstring& buffer) {
    return buffer.substr(0, buffer.find(L'\0'));
}

bool EndsWithIndexSuffix(const std::wstring& name) {
    // Case matters: "a.TPL" is not an index, while "atpl" is.
    return name.size() >= 3 && name.compare(name.size() - 3, 3, L"tpl") == 0;
}

// The index name less its last four characters, whatever they are, as the output's default.
std::wstring OutputNameFor(const std::wstring& indexName) {
    return indexName.size() > 4 ? indexName.substr(0, indexName.size() - 4) : std::wstring{};
}

}  // namespace

void OpenFileDialog::ShowOpen() {
    controls::FileDialogRecord record;
    record.fileBuffer = fileName_;
    const auto outcome = platform_.ShowOpen(record);
    if (outcome.confirmed) fileName_ = UpToNul(outcome.buffer);
}

Splitter::Splitter(const SplitterControls& controls)
    : txtFileName(controls.txtFileName),
      txtFileLength(controls.txtFileLength),
      txtTemplateName(controls.txtTemplateName),
      txtOutputFile(controls.txtOutputFile),
      CommonDialog1(controls.dialogs),
      CommonDialog2(controls.dialogs),
      messages_(controls.messages),
      window_(controls.window) {}

void Splitter::Form_Load() {
    txtFileName.SetText(L"");
    txtFileLength.SetText(kInitialPieceSize);
    txtTemplateName.SetText(L"");
    txtOutputFile.SetText(L"");
}

void Splitter::CmdOpen_Click() {
    CommonDialog1.ShowOpen();
    if (!CommonDialog1.FileName().empty()) txtFileName.SetText(CommonDialog1.FileName());
}

void Splitter::cmdSplit_Click() {
    // A size that is no number reads as 0 and SplitFile refuses it; one beyond 32 bits cannot
    // even be handed over, so it is refused here with the same box.
    const std::optional<int32_t> pieceSize =
        varnex::WholeInt32(varnex::LenientNumber(txtFileLength.Text()));
    if (!pieceSize) {
        ShowUnknownError();
        return;
    }
    if (!splite::SplitFile(txtFileName.Text(), kFirstPieceNumber, *pieceSize)) {
        ShowUnknownError();
        return;
    }
    messages_.Show(L"Splitted, Please check!", L"OK!", MessageIcon::Exclamation);
}

void Splitter::CmdOpenIndex_Click() {
    CommonDialog2.ShowOpen();
    const std::wstring& name = CommonDialog2.FileName();
    if (name.empty()) return;
    txtTemplateName.SetText(name);
    txtOutputFile.SetText(OutputNameFor(name));
}

void Splitter::cmdUnsplit_Click() {
    const std::wstring indexName = txtTemplateName.Text();
    if (indexName.empty()) {
        ShowUnknownError();
        return;
    }
    if (!EndsWithIndexSuffix(indexName)) {
        messages_.Show(L"Index File Error!", L"Error!", MessageIcon::Stop);
        return;
    }
    constexpr int16_t kWriteToOutputBox = 0;
    const varnex::Result joined =
        splite::JoinFile(indexName, kWriteToOutputBox, txtOutputFile.Text());
    if (!joined) {
        // The window has no message of its own for a join that failed: its cause is shown, which
        // names the file and what the system said of it.
        messages_.Show(joined.reason, L"Error!", MessageIcon::Stop);
        return;
    }
    messages_.Show(L"Incorporated, Please check!", L"OK!", MessageIcon::Exclamation);
}

void Splitter::BtnExit_Click() {
    window_.Close();
}

void Splitter::ShowUnknownError() {
    messages_.Show(L"Unknown Error!", L"Error!", MessageIcon::Stop);
}

}  // namespace splitter
