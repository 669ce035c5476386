#pragma once
// A progress bar from 0 to its maximum.

namespace controls {

class ProgressBar {
  public:
    virtual ~ProgressBar() = default;
    virtual void SetMax(int max) = 0;
    virtual int Max() const = 0;
    virtual void SetValue(int value) = 0;
    virtual int Value() const = 0;
};

}  // namespace controls
