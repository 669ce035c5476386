/*
 * Applies the slider's limits and tells the front end about a change before the onChange listener.
 */
#include "controls/slider.h"

#include <algorithm>

namespace controls {

void SliderBase::SetValue(int32_t value) {
    if (value < 0 || value > max_) return;
    value_ = value;
    Changed();
}

void SliderBase::SetMax(int32_t max) {
    if (max < 0) return;
    max_ = max;
    // With the value at 8, a new maximum of 5 moves it to 5 and raises the change event.
    if (value_ > max_) {
        value_ = max_;
        Changed();
    } else {
        StateChanged();
    }
}

void SliderBase::SetSelStart(int32_t start) {
    selStart_ = start;
    StateChanged();
}

void SliderBase::SetSelLength(int32_t length) {
    selLength_ = length;
    StateChanged();
}

void SliderBase::SetTickFrequency(int32_t frequency) {
    if (frequency < 1) return;
    tickFrequency_ = frequency;
    StateChanged();
}

void SliderBase::Move(int32_t left, int32_t top, int32_t width, int32_t height) {
    left_ = left;
    top_ = top;
    width_ = width;
    height_ = height;
    PlacementChanged();
}

// Clamps where SetValue refuses: with a maximum of 10, a drag to 12 gives 10.
void SliderBase::TakeUserValue(int32_t value) {
    value_ = std::clamp(value, 0, max_);
    Changed();
}

void SliderBase::Changed() {
    StateChanged();
    if (onChange) onChange();
}

}  // namespace controls
