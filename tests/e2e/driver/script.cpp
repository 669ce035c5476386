/*
 * Runs a journey script line by line against live Windows programs and stops at the first step
 * that does not go as expected. RunScript splits each line into words and hands them to one
 * Journey, whose Step picks the command by the first word. The Journey carries what earlier lines
 * set up: the started program, a program launched by it, the current window, the timeout and the
 * time mark. Order therefore matters: apart from timeout and start, a command needs a started
 * program, and those that touch controls need a window too. A failed step comes back as false with
 * its reason, an unreadable number as an exception.
 */
#include "script.h"

#include <windows.h>

#include <commctrl.h>

#include <cstdio>
#include <cstdlib>
#include <optional>

#include "automation.h"
#include "layouts.h"
#include "remote_controls.h"

namespace e2e {

namespace {

using std::chrono::seconds;

// GetDpiForWindow is looked up at run time because older Windows versions lack it, and linking to
// it would keep the driver from starting there. Without it, or when it answers 0, the screen's DPI
// is used.
int DpiOf(HWND window) {
    using DpiForWindow = UINT(WINAPI*)(HWND);
    const auto dpiForWindow = reinterpret_cast<DpiForWindow>(reinterpret_cast<void*>(
        GetProcAddress(GetModuleHandleW(L"user32.dll"), "GetDpiForWindow")));
    if (dpiForWindow) {
        if (const UINT dpi = dpiForWindow(window); dpi > 0) return static_cast<int>(dpi);
    }
    const HDC screen = GetDC(nullptr);
    const int dpi = GetDeviceCaps(screen, LOGPIXELSY);
    ReleaseDC(nullptr, screen);
    return dpi;
}

class Journey {
  public:
    // Runs one command; false with `failure_` set when it did not go as expected.
    bool Step(const std::vector<std::wstring>& words);
    const std::wstring& Failure() const { return failure_; }
    // Leaves nothing running after a failed journey.
    void Abandon() {
        if (launched_) launched_->Kill();
        if (program_) program_->Kill();
    }

  private:
    // Always false, so a check can end in "condition || Fail(reason)" and pass the result straight
    // on.
    bool Fail(std::wstring why) {
        failure_ = std::move(why);
        return false;
    }
    bool NeedWindow() { return window_ || Fail(L"no window yet: use 'window CAPTION' first"); }
    // Counted from the moment of the call, so each wait gets the whole timeout. With a timeout of
    // 5, expectbox may take 5 seconds for the box to appear and 5 more for it to close.
    Clock::time_point Deadline() const { return Clock::now() + timeout_; }
    HWND Control(const std::wstring& name);
    bool CheckLayout(const std::wstring& name);
    template <typename Layout>
    bool CheckListWindowLayout();

    std::optional<Program> program_;
    // The program behind the window that launchedwindow found last. It is kept apart from program_
    // so that both can be waited for and both are killed after a failure.
    std::optional<Program> launched_;
    // The window that commands act on, and the owner that message boxes and file dialogs must
    // have. Both window and launchedwindow replace it.
    HWND window_ = nullptr;
    seconds timeout_{30};
    // Starts at the Journey's creation, so elapsed without an earlier mark counts from the
    // script's beginning.
    Clock::time_point mark_ = Clock::now();
    std::wstring failure_;
};

// Looks the name up by the window's present caption, since programs share control names. On null
// the reason is already set, so callers just return false.
HWND Journey::Control(const std::wstring& name) {
    const std::optional<int> id = ControlId(name, WindowText(window_));
    if (!id) {
        Fail(L"no control is named " + name);
        return nullptr;
    }
    const HWND control = GetDlgItem(window_, *id);
    if (!control) Fail(L"the window has no control " + name);
    return control;
}

// The builder's or the capture program's main window as designed, at whatever DPI it is shown:
// every control at its place in twips (within a pixel), auto-sized labels as tall as text in a
// font of the DPI's size, the list's columns, the status bar along the bottom and the progress bar
// over it.
template <typename ol>
bool Journey::CheckListWindowLayout() {
    const int dpi = DpiOf(window_);
    // There are 1440 twips to the inch, and MulDiv rounds to the nearest pixel: 1000 twips at 96
    // DPI are 66.67, so 67 pixels.
    const auto px = [dpi](int twips) { return MulDiv(twips, dpi, 1440); };
    // Allows one pixel either way, for the rounding of twips to pixels.
    const auto within1 = [](long a, long b) { return a - b <= 1 && b - a <= 1; };
    const auto where = [](const wchar_t* what, const RECT& box) {
        return std::wstring(what) + L" is at " + std::to_wstring(box.left) + L"," +
               std::to_wstring(box.top) + L" to " + std::to_wstring(box.right) + L"," +
               std::to_wstring(box.bottom);
    };
    const auto boxOf = [this](HWND child) {
        RECT box{};
        GetWindowRect(child, &box);
        // GetWindowRect answers in screen coordinates, while the design counts from the window's
        // inside. The RECT is converted as two points, its top left and bottom right corners.
        MapWindowPoints(nullptr, window_, reinterpret_cast<POINT*>(&box), 2);
        return box;
    };

    if (WindowText(window_) != ol::kCaption) return Fail(L"caption " + WindowText(window_));
    RECT inside{};
    GetClientRect(window_, &inside);
    if (!within1(inside.right, px(ol::kClientWidth)) ||
        !within1(inside.bottom, px(ol::kClientHeight)))
        return Fail(L"the window's inside is " + std::to_wstring(inside.right) + L" x " +
                    std::to_wstring(inside.bottom) + L" pixels at " + std::to_wstring(dpi) +
                    L" DPI");
    // A fixed-size design must have none of these styles; one of them is enough to fail.
    const long style = GetWindowLongW(window_, GWL_STYLE);
    if (style & (WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX))
        return Fail(L"the window can be resized, minimized or maximized");

    // Text of the message font's usual size (8 or 9 points) is at least this tall.
    const int textHeight = MulDiv(11, dpi, 96);
    for (const auto& control : ol::kControls) {
        const HWND child = GetDlgItem(window_, control.id);
        if (!child) return Fail(L"missing control " + std::to_wstring(control.id));
        const RECT box = boxOf(child);
        // A control without a text is named by its ID in failure messages.
        const std::wstring name = control.text[0] ? control.text : std::to_wstring(control.id);
        // The label's width depends on the font, so only its top left corner is compared with the
        // design. Beyond that it must be tall enough for a line of text and not empty in width.
        if (control.kind == ol::Kind::AutoSizedLabel) {
            if (!within1(box.left, px(control.left)) || !within1(box.top, px(control.top)) ||
                box.bottom - box.top < textHeight || box.right <= box.left)
                return Fail(where(name.c_str(), box));
        } else if (!within1(box.left, px(control.left)) || !within1(box.top, px(control.top)) ||
                   !within1(box.right, px(control.left + control.width)) ||
                   !within1(box.bottom, px(control.top + control.height))) {
            return Fail(where(name.c_str(), box));
        }
        // Edits, lists and pictures are left out of the text comparison; every other kind must
        // read just as designed.
        const bool fixedText = control.kind != ol::Kind::Edit && control.kind != ol::Kind::List &&
                               control.kind != ol::Kind::Picture;
        if (fixedText && WindowText(child) != control.text)
            return Fail(name + L" reads \"" + WindowText(child) + L"\"");
    }

    const HWND list = GetDlgItem(window_, ol::kLvwFiles);
    int index = 0;
    // Columns are matched by position: the first entry of the table is column 0 of the list.
    for (const auto& column : ol::kColumns) {
        const auto width = SendMessageW(list, LVM_GETCOLUMNWIDTH, index, 0);
        if (!within1(static_cast<long>(width), px(column.width)))
            return Fail(L"column " + std::to_wstring(index) + L" is " + std::to_wstring(width) +
                        L" pixels wide");
        ++index;
    }
    const RECT status = boxOf(GetDlgItem(window_, ol::kStbMain));
    // The bar must meet the left, right and bottom edges exactly, as these are compared with the
    // window's real inside. Only its top depends on a height in twips and so gets the one pixel of
    // tolerance.
    if (status.left != 0 || status.right != inside.right || status.bottom != inside.bottom ||
        !within1(status.top, inside.bottom - px(ol::kStatusHeight)))
        return Fail(where(L"the status bar", status));
    const auto& bar = ol::kProgress;
    const RECT progress = boxOf(GetDlgItem(window_, ol::kPbrMain));
    if (!within1(progress.left, px(bar.left)) || !within1(progress.top, px(bar.top)) ||
        !within1(progress.right, px(bar.left + bar.width)) ||
        !within1(progress.bottom, px(bar.top + bar.height)))
        return Fail(where(L"the progress bar", progress));
    return true;
}

// The two list windows go to the shared template. Any other name is looked up as a DesignedLayout,
// which is also checked for its place on the screen and for sampled colours.
bool Journey::CheckLayout(const std::wstring& name) {
    if (name == L"ombrix") return CheckListWindowLayout<OmbrixLayout>();
    if (name == L"tovrin") return CheckListWindowLayout<TovrinLayout>();
    const std::optional<DesignedLayout> layout = FindLayout(name);
    if (!layout) return Fail(L"no layout is named " + name);
    const int dpi = DpiOf(window_);
    const auto px = [dpi](int twips) { return MulDiv(twips, dpi, 1440); };
    const auto within1 = [](long a, long b) { return a - b <= 1 && b - a <= 1; };

    if (WindowText(window_) != layout->caption) return Fail(L"caption " + WindowText(window_));
    RECT inside{};
    GetClientRect(window_, &inside);
    if (!within1(inside.right, px(layout->windowWidth)) ||
        !within1(inside.bottom, px(layout->windowHeight)))
        return Fail(L"the window's inside is " + std::to_wstring(inside.right) + L" x " +
                    std::to_wstring(inside.bottom) + L" pixels at " + std::to_wstring(dpi) +
                    L" DPI");
    // Centred on the screen.
    RECT outer{};
    GetWindowRect(window_, &outer);
    const int screenWidth = GetSystemMetrics(SM_CXSCREEN);
    const int screenHeight = GetSystemMetrics(SM_CYSCREEN);
    // left + right is twice the window's centre, which saves halving: from 560 to 1360 on a screen
    // 1920 wide the sum is 1920, so the difference is 0. A limit of 2 lets the centre be off by
    // one pixel.
    if (std::abs(outer.left + outer.right - screenWidth) > 2 ||
        std::abs(outer.top + outer.bottom - screenHeight) > 2)
        return Fail(L"the window is not centred on the screen");
    const long style = GetWindowLongW(window_, GWL_STYLE);
    if (style & (WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX))
        return Fail(L"the window can be resized, minimized or maximized");

    for (const auto& control : layout->controls) {
        if (control.kind == splitter::layout::Kind::Frame) continue;  // drawn, not a window
        const HWND child = GetDlgItem(window_, control.id);
        if (!child) return Fail(std::wstring(L"missing control ") + control.name);
        RECT box{};
        GetWindowRect(child, &box);
        MapWindowPoints(nullptr, window_, reinterpret_cast<POINT*>(&box), 2);
        // The expected place comes from InWindow, because the box it is compared with is measured
        // from the window's inside.
        const splitter::layout::Place place = splitter::layout::InWindow(control);
        if (!within1(box.left, px(place.x)) || !within1(box.top, px(place.y)) ||
            !within1(box.right, px(place.x + place.width)) ||
            !within1(box.bottom, px(place.y + place.height)))
            return Fail(std::wstring(control.name) + L" is at " + std::to_wstring(box.left) + L"," +
                        std::to_wstring(box.top) + L" to " + std::to_wstring(box.right) + L"," +
                        std::to_wstring(box.bottom));
        if (WindowText(child) != control.text)
            return Fail(std::wstring(control.name) + L" reads \"" + WindowText(child) + L"\"");
    }

    // Repaints the window and its children now, so the pixels read below are not left over from an
    // earlier state.
    RedrawWindow(window_, nullptr, nullptr,
                 RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
    const HDC client = GetDC(window_);
    std::wstring wrongColour;
    for (const auto& sample : layout->colours) {
        const COLORREF seen = GetPixel(client, px(sample.x), px(sample.y));
        if (seen != sample.colour) {
            wchar_t text[96];
            // A COLORREF holds blue in its high byte and red in its low one, so pure red is
            // printed as 0000FF.
            swprintf(text, 96, L"the colour at %d,%d twips is %06lX, not %06lX", sample.x, sample.y,
                     static_cast<unsigned long>(seen), static_cast<unsigned long>(sample.colour));
            wrongColour = text;
            // Leaves the loop instead of returning, so that the device context is released first.
            break;
        }
    }
    ReleaseDC(window_, client);
    return wrongColour.empty() || Fail(wrongColour);
}

// Expects at least one word; RunScript skips lines that have none. Commands are tried from top to
// bottom, with the checks for a program and for a window between them, so a command's position
// decides what it requires.
bool Journey::Step(const std::vector<std::wstring>& words) {
    const std::wstring& command = words[0];
    // Gives a copy, and an empty text past the end. The copy lasts to the end of the full
    // expression, long enough for a c_str() passed to a call that returns when done.
    const auto argument = [&words](size_t i) { return i < words.size() ? words[i] : L""; };
    // Counts the words after the command: "settext txtDir C:\x" has three words and passes
    // needs(2).
    const auto needs = [&](size_t count) {
        return words.size() == count + 1 ||
               Fail(command + L" takes " + std::to_wstring(count) + L" word(s)");
    };

    if (command == L"timeout") {
        if (!needs(1)) return false;
        timeout_ = seconds(std::stoi(argument(1)));
        return true;
    }
    if (command == L"start") {
        if (words.size() < 2) return Fail(L"start needs a program");
        std::wstring arguments;
        // The words are joined by single spaces, starting after the program's name: "start p.exe a
        // b" passes "a b".
        for (size_t i = 2; i < words.size(); ++i) arguments += (i > 2 ? L" " : L"") + words[i];
        std::wstring reason;
        // Program cannot be move-assigned, so the old one is dropped first and the new one is
        // built in place with emplace.
        program_.reset();
        auto started = Program::Start(words[1], arguments, reason);
        if (!started) return Fail(reason);
        program_.emplace(std::move(*started));
        return true;
    }
    // Everything below may use program_ without asking again. Only timeout and start work before a
    // program runs.
    if (!program_) return Fail(L"no program yet: use 'start PROGRAM' first");
    if (command == L"window") {
        if (!needs(1)) return false;
        window_ = WaitForTopWindow(program_->Id(), argument(1), Deadline());
        return window_ || Fail(L"no window \"" + argument(1) + L"\" appeared");
    }
    if (command == L"launchedwindow") {
        if (!needs(1)) return false;
        // From here on commands act on the launched program's window; another window command goes
        // back to the first program.
        window_ = WaitForLaunchedWindow(program_->Id(), argument(1), Deadline());
        if (!window_)
            return Fail(L"no window \"" + argument(1) + L"\" of a launched program appeared");
        DWORD processId = 0;
        // The window is the only trace of the launched program, so its process is found through it
        // and attached to for expectlaunchedexit and Abandon.
        GetWindowThreadProcessId(window_, &processId);
        std::wstring reason;
        launched_.reset();
        auto attached = Program::Attach(processId, reason);
        if (!attached) return Fail(reason);
        launched_.emplace(std::move(*attached));
        return true;
    }
    if (command == L"expectlaunchedexit") {
        if (!needs(1)) return false;
        if (!launched_) return Fail(L"no launched program yet: use 'launchedwindow CAPTION' first");
        // Takes the timeout as a duration, not a deadline. An exit code that differs from the
        // script's number fails the step, even if the program ended in time.
        const auto code = launched_->WaitForExit(timeout_);
        if (!code) return Fail(L"the launched program is still running");
        return *code == static_cast<DWORD>(std::stoul(argument(1))) ||
               Fail(L"the launched program ended with " + std::to_wstring(*code));
    }
    if (command == L"pause") {
        // For movies that play on their own until they stand still: nothing to wait on but time.
        if (!needs(1)) return false;
        Sleep(static_cast<DWORD>(std::stoul(argument(1))));
        return true;
    }
    if (command == L"mark") {
        if (!needs(0)) return false;
        mark_ = Clock::now();
        return true;
    }
    if (command == L"elapsed") {
        // For benchmarks: the milliseconds since the last mark, on a line of its own.
        if (!needs(1)) return false;
        // Whole milliseconds, with the fraction cut off: 12.9 ms is printed as 12.
        const auto spent = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - mark_);
        std::printf("elapsed %ls %lld ms\n", argument(1).c_str(),
                    static_cast<long long>(spent.count()));
        std::fflush(stdout);
        return true;
    }
    if (command == L"removefile") {
        if (!needs(1)) return false;
        return DeleteFileW(argument(1).c_str()) || Fail(L"cannot remove " + argument(1));
    }
    if (command == L"expectexit") {
        if (!needs(1)) return false;
        const auto code = program_->WaitForExit(timeout_);
        if (!code) return Fail(L"the program is still running");
        return *code == static_cast<DWORD>(std::stoul(argument(1))) ||
               Fail(L"the program ended with " + std::to_wstring(*code));
    }
    // Everything below may use window_ without asking again.
    if (!NeedWindow()) return false;
    if (command == L"checklayout") return needs(1) && CheckLayout(argument(1));
    if (command == L"settext") {
        if (!needs(2)) return false;
        const HWND control = Control(argument(1));
        if (!control) return false;
        // WM_SETTEXT is a standard message, so Windows carries the string into the other process
        // itself and no RemoteBlock is needed. The call returns once the control has handled it.
        SendMessageW(control, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(argument(2).c_str()));
        return true;
    }
    if (command == L"expecttext") {
        if (!needs(2)) return false;
        const HWND control = Control(argument(1));
        if (!control) return false;
        const std::wstring text = WindowText(control);
        return text == argument(2) || Fail(argument(1) + L" reads \"" + text + L"\"");
    }
    if (command == L"click") {
        if (!needs(1)) return false;
        const HWND control = Control(argument(1));
        if (!control) return false;
        // Does not wait for the click's effect. A later step such as expectbox does that, which is
        // needed when the click opens a modal window.
        PostClick(control);
        return true;
    }
    if (command == L"expectbox") {
        if (!needs(3)) return false;
        const auto box = WaitForMessageBox(window_, Deadline());
        if (!box) return Fail(L"no message box appeared");
        const std::wstring seen =
            L"\"" + box->title + L"\" " + IconName(box->icon) + L" \"" + box->text + L"\"";
        // Title, icon and text must all match before OK is pressed. On a mismatch the box stays
        // open and the failure message shows all three.
        if (box->title != argument(1) || IconName(box->icon) != argument(2) ||
            box->text != argument(3))
            return Fail(L"the message box reads " + seen);
        return PressAndWaitGone(box->window, IDOK, Deadline()) ||
               Fail(L"the message box did not close");
    }
    if (command == L"choosefile" || command == L"cancelfile") {
        const bool choose = command == L"choosefile";
        if (!needs(choose ? 1 : 0)) return false;
        const HWND dialog = WaitForFileDialog(window_, Deadline());
        if (!dialog) return Fail(L"no file dialog appeared");
        // The name is typed only for choosefile; cancelfile uses the same wait and then presses
        // Cancel instead of OK.
        if (choose && !TypeFileName(dialog, argument(1)))
            return Fail(L"cannot type into the file dialog's name box");
        return PressAndWaitGone(dialog, choose ? IDOK : IDCANCEL, Deadline()) ||
               Fail(L"the file dialog did not close");
    }
    if (command == L"expectrows") {
        if (!needs(2)) return false;
        const HWND list = Control(argument(1));
        if (!list) return false;
        const int rows = ListRowCount(list);
        return rows == std::stoi(argument(2)) ||
               Fail(argument(1) + L" holds " + std::to_wstring(rows) + L" rows");
    }
    if (command == L"expectrow") {
        if (words.size() < 5) return Fail(L"expectrow takes CONTROL ROW CHECK TEXT [SUBITEM...]");
        const HWND list = Control(argument(1));
        if (!list) return false;
        // Scripts count rows from 1, the list from 0: row 1 becomes 0, and row 0 becomes -1 and is
        // refused.
        const int row = std::stoi(argument(2)) - 1;
        if (row < 0 || row >= ListRowCount(list)) return Fail(L"no row " + argument(2));
        const std::wstring check = ListChecked(list, row) ? L"checked" : L"unchecked";
        if (check != argument(3)) return Fail(L"row " + argument(2) + L" is " + check);
        // The word at index 4 belongs to column 0, the next to column 1, and so on. Columns the
        // script does not mention are not compared.
        for (size_t i = 4; i < words.size(); ++i) {
            const auto text = ListText(list, row, static_cast<int>(i - 4));
            if (!text) return Fail(L"cannot read the list of another process");
            if (*text != words[i])
                return Fail(L"row " + argument(2) + L" column " + std::to_wstring(i - 4) +
                            L" reads \"" + *text + L"\"");
        }
        return true;
    }
    if (command == L"selectrow") {
        if (!needs(2)) return false;
        const HWND list = Control(argument(1));
        if (!list) return false;
        return SelectListRow(list, std::stoi(argument(2)) - 1) ||
               Fail(L"cannot select row " + argument(2));
    }
    if (command == L"clickrow") {
        if (!needs(2)) return false;
        const HWND list = Control(argument(1));
        if (!list) return false;
        const auto label = ListRowLabel(list, std::stoi(argument(2)) - 1);
        if (!label) return Fail(L"row " + argument(2) + L" is not shown");
        // Aims at the middle of the label: one from 20 to 120 is clicked at 70. Label and click
        // both use the list's client coordinates, so nothing needs converting.
        ClickAt(list, {(label->left + label->right) / 2, (label->top + label->bottom) / 2});
        // The click is input, handled whenever the program gets to it: wait until the list has.
        const auto deadline = Deadline();
        const auto row = static_cast<WPARAM>(std::stoi(argument(2)) - 1);
        // Asks for the selected bit alone. No RemoteBlock is needed, as the row and the mask are
        // plain numbers.
        while (!(SendMessageW(list, LVM_GETITEMSTATE, row, LVIS_SELECTED) & LVIS_SELECTED)) {
            if (Clock::now() >= deadline)
                return Fail(L"the click did not select row " + argument(2));
            Sleep(20);
        }
        return true;
    }
    if (command == L"enter") {
        if (!needs(1)) return false;
        const HWND control = Control(argument(1));
        if (!control) return false;
        // What a typed Enter becomes once the keyboard layout has translated it.
        PostMessageW(control, WM_CHAR, VK_RETURN, 1);
        return true;
    }
    if (command == L"expectstatus") {
        if (!needs(2)) return false;
        const HWND bar = Control(argument(1));
        if (!bar) return false;
        // Only the first panel is compared, whatever other panels the bar has.
        const auto text = StatusText(bar, 0);
        if (!text) return Fail(L"cannot read the status bar of another process");
        return *text == argument(2) || Fail(argument(1) + L" reads \"" + *text + L"\"");
    }
    if (command == L"choosefiles") {
        if (words.size() < 2) return Fail(L"choosefiles needs at least one name");
        // Each name gets its own quotes, the form a file dialog takes for several files at once:
        // the words a.swf and b.swf become "a.swf" "b.swf". SplitWords has removed the script's
        // quotes, so they must be put back here.
        std::wstring names;
        for (size_t i = 1; i < words.size(); ++i)
            names += (i > 1 ? L" \"" : L"\"") + words[i] + L"\"";
        const HWND dialog = WaitForFileDialog(window_, Deadline());
        if (!dialog) return Fail(L"no file dialog appeared");
        if (!TypeFileName(dialog, names))
            return Fail(L"cannot type into the file dialog's name box");
        return PressAndWaitGone(dialog, IDOK, Deadline()) || Fail(L"the file dialog did not close");
    }
    if (command == L"screenshot") {
        if (!needs(1)) return false;
        std::wstring reason;
        return SaveWindowPicture(window_, argument(1), reason) || Fail(reason);
    }
    if (command == L"resize") {
        // The window's outer size in pixels, as a user drags its border to.
        if (!needs(2)) return false;
        // SWP_NOMOVE makes Windows ignore the two zeros for the position, so only the size
        // changes.
        return SetWindowPos(window_, nullptr, 0, 0, std::stoi(argument(1)), std::stoi(argument(2)),
                            SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE) ||
               Fail(L"cannot resize the window");
    }
    if (command == L"resizeclient") {
        // The window made as large as it must be for an inside of W x H pixels.
        if (!needs(2)) return false;
        RECT outer{}, inside{};
        GetWindowRect(window_, &outer);
        GetClientRect(window_, &inside);
        // Adds the frame's share, the outer size less the inside: for an inside of 640 in a window
        // 816 wide with 800 inside, the new width is 640 + 816 - 800 = 656.
        const int width = std::stoi(argument(1)) + (outer.right - outer.left) - inside.right;
        const int height = std::stoi(argument(2)) + (outer.bottom - outer.top) - inside.bottom;
        return SetWindowPos(window_, nullptr, 0, 0, width, height,
                            SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE) ||
               Fail(L"cannot resize the window");
    }
    if (command == L"close") {
        if (!needs(0)) return false;
        // Posted, so the step passes before the window has closed, and a question the program asks
        // on closing can be answered by the next step. Use expectexit to wait for the end.
        PostMessageW(window_, WM_CLOSE, 0, 0);
        return true;
    }
    return Fail(L"unknown command " + command);
}

}  // namespace

// Splits at blanks outside quotes. Quotes are dropped and may stand inside a word: ab"c d"e is the
// one word abc de. There is no way to write a quote itself, and a quote left open runs to the end
// of the line.
std::vector<std::wstring> SplitWords(const std::wstring& line) {
    std::vector<std::wstring> words;
    std::wstring word;
    bool inWord = false, quoted = false;
    for (const wchar_t c : line) {
        if (c == L'"') {
            quoted = !quoted;
            // A quote starts a word even with nothing in it, so "" gives an empty word, for
            // example to clear a box with settext.
            inWord = true;
        } else if (!quoted && (c == L' ' || c == L'\t' || c == L'\r')) {
            if (inWord) words.push_back(std::move(word));
            // A moved-from string has no promised content, so it is cleared before the next word
            // is built.
            word.clear();
            inWord = false;
        } else if (!quoted && c == L'#' && !inWord) {
            // A # opens a comment only where a word could begin: a#b stays one word, and a quoted
            // # is kept.
            break;
        } else {
            word.push_back(c);
            inWord = true;
        }
    }
    if (inWord) words.push_back(std::move(word));
    return words;
}

// Returns 0 when every step passed and 1 at the first that did not. Programs are killed only after
// a failure; a passed script leaves them as its own steps did.
int RunScript(const std::vector<std::wstring>& lines) {
    Journey journey;
    for (size_t n = 0; n < lines.size(); ++n) {
        const std::vector<std::wstring> words = SplitWords(lines[n]);
        if (words.empty()) continue;
        std::printf("  %3zu %ls\n", n + 1, lines[n].c_str());
        // Flushed before the step runs, so output sent to a file or pipe shows which line is being
        // worked on during a long wait.
        std::fflush(stdout);
        bool passed = false;
        // stoi and stoul throw for text that is no number or is out of range. Catching that here
        // lets Step use them freely and still has the programs killed.
        try {
            passed = journey.Step(words);
        } catch (const std::exception& error) {
            std::printf("line %zu: bad number in \"%ls\"\n", n + 1, lines[n].c_str());
            journey.Abandon();
            return 1;
        }
        if (!passed) {
            std::printf("FAILED at line %zu: %ls\n", n + 1, journey.Failure().c_str());
            std::fflush(stdout);
            journey.Abandon();
            return 1;
        }
    }
    return 0;
}

}  // namespace e2e
