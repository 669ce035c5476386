/*
 * Gives each clip event a bit of its own in a 32-bit mask, so that one handler can answer several
 * events and a single & tells whether it answers a given one.
 */
#pragma once
// The clip event flags of onClipEvent handlers, as the format numbers them.

#include <cstdint>

namespace movie::script {

inline constexpr uint32_t kEventLoad = 1u << 0;
inline constexpr uint32_t kEventEnterFrame = 1u << 1;
inline constexpr uint32_t kEventUnload = 1u << 2;
inline constexpr uint32_t kEventMouseMove = 1u << 3;
inline constexpr uint32_t kEventMouseDown = 1u << 4;
inline constexpr uint32_t kEventMouseUp = 1u << 5;
inline constexpr uint32_t kEventKeyDown = 1u << 6;
inline constexpr uint32_t kEventKeyUp = 1u << 7;
// Bit 8 is skipped; the values come from the file format and cannot be closed up.
inline constexpr uint32_t kEventInitialize = 1u << 9;
inline constexpr uint32_t kEventPress = 1u << 10;
inline constexpr uint32_t kEventRelease = 1u << 11;
inline constexpr uint32_t kEventReleaseOutside = 1u << 12;
inline constexpr uint32_t kEventRollOver = 1u << 13;
inline constexpr uint32_t kEventRollOut = 1u << 14;
inline constexpr uint32_t kEventDragOver = 1u << 15;
// From here on the flags no longer fit in 16 bits.
inline constexpr uint32_t kEventDragOut = 1u << 16;
inline constexpr uint32_t kEventKeyPress = 1u << 17;
inline constexpr uint32_t kEventConstruct = 1u << 18;

}  // namespace movie::script
