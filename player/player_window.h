#pragma once
// What frmMain needs of its own window, its labels and the mouse pointer.

#include <cstdint>

namespace player {

class PlayerWindow {
  public:
    virtual ~PlayerWindow() = default;
    // Client size in twips.
    virtual int32_t Width() const = 0;
    virtual int32_t Height() const = 0;
    virtual bool Minimized() const = 0;
    // Normal state, placed at 0,0 with the screen's full width and height.
    virtual void CoverScreen() = 0;
    virtual void MakeTopmost() = 0;
    // Preview: fills the client area of the host window it lives in.
    virtual void FillHost() = 0;
    // Preview: whether the host window still exists.
    virtual bool HostPresent() const = 0;
    // Asks the window to close; the close steps run when it unloads.
    virtual void Close() = 0;
};

class Label {
  public:
    virtual ~Label() = default;
    // Moves the label, keeping its size (twips).
    virtual void Move(int32_t left, int32_t top) = 0;
    virtual void SetVisible(bool visible) = 0;
};

class Pointer {
  public:
    virtual ~Pointer() = default;
    virtual void Show(bool show) = 0;
};

}  // namespace player
