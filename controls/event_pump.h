#pragma once
// Lets the window handle every event that is waiting (clicks, repaints, other handlers) and then
// returns. Long runs call it at their fixed points to stay responsive.

namespace controls {

class EventPump {
  public:
    virtual ~EventPump() = default;
    virtual void DoEvents() = 0;
};

}  // namespace controls
