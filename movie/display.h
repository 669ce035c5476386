#pragma once
// The running state of a movie: one display list per timeline, objects ordered by depth.
// The timeline code builds and changes it; the renderer only reads it.

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "movie/model.h"

namespace movie {

struct DisplayObject;

struct TimelineState {
    const Timeline* timeline = nullptr;
    // Frames the timeline runs through: its header's count. Frames the header counts but the file
    // does not hold are empty; frames past the count are never reached.
    uint32_t frameCount = 1;
    uint32_t currentFrame = 0;  // index from 0
    bool playing = true;
    uint64_t bornTick = 0;  // the tick that created it; it first advances on the next one
    uint64_t id = 0;        // the display object's id (the main timeline's is 1)
    std::map<int32_t, DisplayObject> objects;  // depth -> object, drawn in ascending depth
};

// Depths as the file gives them (1..65535); objects that scripts create sit at their script depth
// plus kScriptDepthOffset, so the two ranges share one ordering.
inline constexpr int32_t kScriptDepthOffset = 16384;

struct DisplayObject {
    int32_t depth = 0;
    uint64_t id = 0;  // unique for the life of the player; scripts find the object by it
    bool dynamic = false;  // made by a script: the timeline neither replaces nor removes it
    // A script set its position, scale, rotation or colour: the timeline's moves leave the
    // matrix and the colour transform alone from then on.
    bool scriptTransformed = false;
    const std::vector<ClipAction>* clipActions = nullptr;  // owned by the Movie
    uint16_t characterId = 0;
    const Character* character = nullptr;  // owned by the Movie
    // The parent's frame that placed it. A jump keeps an object (and a sprite's running state)
    // only when the destination has the same character at the same depth placed at the same frame.
    uint32_t placedFrame = 0;
    Matrix matrix;
    ColorTransform colorTransform;
    uint16_t ratio = 0;
    std::string name;
    uint16_t clipDepth = 0;  // non-zero: this object masks depths (depth, clipDepth]
    uint8_t blendMode = 0;
    bool visible = true;
    const std::vector<uint8_t>* filters = nullptr;  // the raw filter list, owned by the Movie
    bool cacheAsBitmap = false;
    std::optional<Rgba> opaqueBackground;  // filled behind the object's bounds when set
    std::unique_ptr<TimelineState> sprite;  // set when the character is a sprite
    // An edit text whose text or look scripts changed: drawn from this, not from its character.
    std::shared_ptr<const TextLayout> liveText;
};

}  // namespace movie
