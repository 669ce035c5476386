#pragma once
// A horizontal slider from 0 to its maximum whose thumb picks a value, with a selected range and
// tick marks drawn along it. Setting the value from code raises the same change event as a drag.

#include <cstdint>
#include <functional>

namespace controls {

class Slider {
  public:
    virtual ~Slider() = default;
    virtual int32_t Value() const = 0;
    // A value outside 0..Max is refused and changes nothing; an accepted one raises the change
    // event, even when the thumb already stood there.
    virtual void SetValue(int32_t value) = 0;
    virtual int32_t Max() const = 0;
    // A negative maximum is refused; a value beyond the new maximum comes down to it.
    virtual void SetMax(int32_t max) = 0;
    virtual int32_t SelStart() const = 0;
    virtual void SetSelStart(int32_t start) = 0;
    virtual int32_t SelLength() const = 0;
    virtual void SetSelLength(int32_t length) = 0;
    // A tick every `frequency` values; below 1 is refused.
    virtual int32_t TickFrequency() const = 0;
    virtual void SetTickFrequency(int32_t frequency) = 0;
    // Placement inside the window, in twips.
    virtual void Move(int32_t left, int32_t top, int32_t width, int32_t height) = 0;
};

// The slider's state and rules, shared by the window's slider and the one the tests drive. A
// front end shows the state in StateChanged and hands a user's drag to TakeUserValue.
class SliderBase : public Slider {
  public:
    // Raised after the value was set, by code or by TakeUserValue.
    std::function<void()> onChange;

    int32_t Value() const override { return value_; }
    void SetValue(int32_t value) override;
    int32_t Max() const override { return max_; }
    void SetMax(int32_t max) override;
    int32_t SelStart() const override { return selStart_; }
    void SetSelStart(int32_t start) override;
    int32_t SelLength() const override { return selLength_; }
    void SetSelLength(int32_t length) override;
    int32_t TickFrequency() const override { return tickFrequency_; }
    void SetTickFrequency(int32_t frequency) override;
    void Move(int32_t left, int32_t top, int32_t width, int32_t height) override;

    int32_t Left() const { return left_; }
    int32_t Top() const { return top_; }
    int32_t Width() const { return width_; }
    int32_t Height() const { return height_; }

    // The thumb was dragged to `value` (kept within 0..Max); raises the change event.
    void TakeUserValue(int32_t value);

  protected:
    virtual void StateChanged() {}
    virtual void PlacementChanged() {}

  private:
    void Changed();

    int32_t value_ = 0;
    int32_t max_ = 10;
    int32_t selStart_ = 0;
    int32_t selLength_ = 0;
    int32_t tickFrequency_ = 1;
    int32_t left_ = 0, top_ = 0, width_ = 0, height_ = 0;
};

}  // namespace controls
