/*
 * Builds movie objects directly, without reading a movie file, and reads back what a player made
 * of them. The tag and action helpers feed MakeFrame, whose frames go to a TestMovie as its root
 * or as a sprite's timeline, and Build hands the result to a player. Actions are encoded to bytes
 * on the way, so a player gets them in the form a file would carry. After loading or ticking, At
 * and SpriteAt look up the resulting state by depth.
 */
#pragma once
// Small movies built in memory for the timeline tests: shapes without outlines (the timeline
// never looks inside them), sprites and frames made of display tags and actions.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "movie/display.h"
#include "movie/model.h"
#include "movie/format/swf_writer.h"

namespace timeline_test {

inline movie::PlaceObject Place(uint16_t depth, uint16_t id, double tx = 0) {
    movie::PlaceObject p;
    p.depth = depth;
    p.characterId = id;
    p.matrix = movie::Matrix{1, 0, 0, 1, tx, 0};
    return p;
}

// Changes the object at `depth`: moves it to `tx`.
inline movie::PlaceObject MoveTo(uint16_t depth, double tx) {
    // The character id stays unset, which is what separates a plain move from a swap.
    movie::PlaceObject p;
    p.depth = depth;
    p.move = true;
    p.matrix = movie::Matrix{1, 0, 0, 1, tx, 0};
    return p;
}

inline movie::RemoveObject Remove(uint16_t depth) {
    return movie::RemoveObject{depth, {}};
}

// Action is filled by position: operation, target frame, label, and whether to play on after a
// jump. Members that an operation does not use stay 0, empty or false.
inline movie::Action Stop() {
    return {movie::Action::Op::Stop, 0, {}, false};
}
inline movie::Action PlayAction() {
    return {movie::Action::Op::Play, 0, {}, false};
}
inline movie::Action GotoAndStop(uint32_t frame) {
    return {movie::Action::Op::GotoFrame, frame, {}, false};
}
inline movie::Action GotoAndPlay(uint32_t frame) {
    return {movie::Action::Op::GotoFrame, frame, {}, true};
}
inline movie::Action GotoLabel(const std::string& label, bool play = false) {
    return {movie::Action::Op::GotoLabel, 0, label, play};
}
inline movie::Action NextFrame() {
    return {movie::Action::Op::NextFrame, 0, {}, false};
}
inline movie::Action PrevFrame() {
    return {movie::Action::Op::PrevFrame, 0, {}, false};
}

// Simple actions as one DoAction block that follows `afterTags` display tags.
inline std::vector<movie::ActionBlock> Blocks(const std::vector<movie::Action>& actions,
                                              size_t afterTags = 0) {
    // A frame without actions gets no block at all, not a block with empty code.
    if (actions.empty()) return {};
    auto code = std::make_shared<const std::vector<uint8_t>>(movie::EncodeActions(actions));
    return {movie::ActionBlock{code, afterTags}};
}

inline movie::Frame MakeFrame(std::vector<movie::DisplayTag> tags,
                              std::vector<movie::Action> actions = {}, std::string label = {}) {
    movie::Frame f;
    // The tags must be counted before the next line moves them away. With two tags the block gets
    // afterTags 2, which puts the actions after both.
    f.actions = Blocks(actions, tags.size());
    f.displayTags = std::move(tags);
    // MakeTimeline checks whether a label is present, not whether it has text, so an empty one is
    // left unset.
    if (!label.empty()) f.label = std::move(label);
    return f;
}

inline movie::Timeline MakeTimeline(std::vector<movie::Frame> frames) {
    movie::Timeline t;
    t.frames = std::move(frames);
    for (uint32_t i = 0; i < t.frames.size(); ++i) {
        // Labels map to the frame's position counted from 0, so a label on the first frame gives
        // 0.
        if (t.frames[i].label) t.labels.emplace(*t.frames[i].label, i);
    }
    return t;
}

// Calls chain because each one returns the builder. Defining an id a second time replaces the
// earlier character.
class TestMovie {
  public:
    TestMovie() {
        movie_->stage = {0, 2000, 0, 2000};
        movie_->frameRate = 12;
    }

    TestMovie& Shape(uint16_t id) {
        movie::Shape s;
        s.id = id;
        s.groups.push_back({});
        movie_->characters[id] = std::make_shared<const movie::Character>(std::move(s));
        return *this;
    }

    TestMovie& Sprite(uint16_t id, std::vector<movie::Frame> frames, uint16_t headerCount = 0) {
        movie::Sprite s;
        s.id = id;
        // A headerCount of 0 means "use the number of frames given", so a header that really says
        // 0 cannot be built. The size has to be read before the frames are moved below.
        s.headerFrameCount = headerCount ? headerCount : static_cast<uint16_t>(frames.size());
        s.timeline = MakeTimeline(std::move(frames));
        movie_->characters[id] = std::make_shared<const movie::Character>(std::move(s));
        return *this;
    }

    TestMovie& Root(std::vector<movie::Frame> frames, uint16_t headerCount = 0) {
        // A differing header count makes a movie whose header disagrees with its frames, for
        // example 2 frames under a header of 4.
        movie_->headerFrameCount = headerCount ? headerCount : static_cast<uint16_t>(frames.size());
        movie_->root = MakeTimeline(std::move(frames));
        return *this;
    }

    // Returns the builder's own movie, not a copy: calling Shape, Sprite or Root afterwards
    // changes a movie that a player may already hold.
    std::shared_ptr<const movie::Movie> Build() const { return movie_; }

  private:
    std::shared_ptr<movie::Movie> movie_ = std::make_shared<movie::Movie>();
};

// The object at `depth`, or null.
inline const movie::DisplayObject* At(const movie::TimelineState& state, uint16_t depth) {
    // The result points into the state's own container, so look it up again after a tick or jump
    // that may remove the object.
    auto it = state.objects.find(depth);
    return it == state.objects.end() ? nullptr : &it->second;
}

// The sprite running at `depth`, or null.
inline const movie::TimelineState* SpriteAt(const movie::TimelineState& state, uint16_t depth) {
    const auto* object = At(state, depth);
    // Null covers both an empty depth and an object that is not a running sprite, such as a shape.
    return object ? object->sprite.get() : nullptr;
}

}  // namespace timeline_test
