#pragma once
// Lets a window's handlers ask for their own window to close; the program ends when its last
// window has gone.

namespace controls {

class CloseRequest {
  public:
    virtual ~CloseRequest() = default;
    virtual void Close() = 0;
};

}  // namespace controls
