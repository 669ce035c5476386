#include "movie/timeline.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <variant>

namespace movie {

// What a display list holds at one depth, without the running state of a sprite: the form in
// which a jump works out the destination's list before any object is created.
struct TimelineRunner::Placement {
    uint16_t characterId = 0;
    uint32_t placedFrame = 0;
    Matrix matrix;
    ColorTransform colorTransform;
    uint16_t ratio = 0;
    std::string name;
    uint16_t clipDepth = 0;
    uint8_t blendMode = 0;
    bool visible = true;
};

namespace {

template <typename Target>
void TakeFields(Target& target, const PlaceObject& place) {
    if (place.matrix) target.matrix = *place.matrix;
    if (place.colorTransform) target.colorTransform = *place.colorTransform;
    if (place.ratio) target.ratio = *place.ratio;
    if (place.name) target.name = *place.name;
    if (place.clipDepth) target.clipDepth = *place.clipDepth;
    if (place.blendMode) target.blendMode = *place.blendMode;
    if (place.visible) target.visible = *place.visible;
}

size_t CountTree(const DisplayObject& object) {
    size_t count = 1;
    if (object.sprite) {
        for (const auto& [depth, child] : object.sprite->objects) count += CountTree(child);
    }
    return count;
}

}  // namespace

uint32_t FrameCountOf(uint16_t headerFrameCount, const Timeline& timeline) {
    if (headerFrameCount != 0) return headerFrameCount;
    return std::max<uint32_t>(1, static_cast<uint32_t>(timeline.frames.size()));
}

TimelineRunner::TimelineRunner(const Movie& movie, TimelineLimits limits)
    : movie_(movie), limits_(limits) {}

void TimelineRunner::Start(TimelineState& root) {
    for (const auto& [depth, object] : root.objects) Release(object);
    root.objects.clear();
    root.currentFrame = 0;
    root.playing = true;
    root.bornTick = tick_;
    actionBudget_ = limits_.maxReplayedTagsPerTick;
    PlacementList list;
    ApplyTags(list, *root.timeline, 0);
    Materialize(root, list, 0);
    RunActions(root, 0);
}

void TimelineRunner::Tick(TimelineState& root, bool loopRoot) {
    ++tick_;
    actionBudget_ = limits_.maxReplayedTagsPerTick;
    Advance(root, 0, loopRoot);
}

void TimelineRunner::Goto(TimelineState& root, uint32_t frame, bool play) {
    if (frame >= root.frameCount) return;
    root.playing = play;
    if (frame == root.currentFrame) return;
    size_t unlimited = SIZE_MAX;
    JumpTo(root, frame, 0, unlimited);
    actionBudget_ = limits_.maxReplayedTagsPerTick;
    RunActions(root, 0);
}

void TimelineRunner::Advance(TimelineState& state, uint32_t nesting, bool loop) {
    if (state.bornTick == tick_) return;
    if (state.playing) {
        if (state.currentFrame + 1 < state.frameCount) {
            StepForward(state, nesting);
        } else if (state.frameCount > 1) {
            if (loop) {
                // Back to frame 0 replays that frame alone: never worth refusing.
                size_t unlimited = SIZE_MAX;
                JumpTo(state, 0, nesting, unlimited);
                RunActions(state, nesting);
            } else {
                state.playing = false;
            }
        }
    }
    for (auto& [depth, object] : state.objects) {
        if (object.sprite) Advance(*object.sprite, nesting + 1, true);
    }
}

void TimelineRunner::StepForward(TimelineState& state, uint32_t nesting) {
    const uint32_t next = state.currentFrame + 1;
    const auto& frames = state.timeline->frames;
    state.currentFrame = next;
    if (next < frames.size() && !frames[next].displayTags.empty()) {
        PlacementList list = PlacementsOf(state);
        ApplyTags(list, *state.timeline, next);
        Materialize(state, list, nesting);
    }
    RunActions(state, nesting);
}

bool TimelineRunner::JumpTo(TimelineState& state, uint32_t frame, uint32_t nesting,
                            size_t& budget) {
    if (frame == state.currentFrame) return true;
    PlacementList list;
    uint32_t from = 0;
    if (frame > state.currentFrame) {
        list = PlacementsOf(state);
        from = state.currentFrame + 1;
    }
    // Frames the header counts but the file lacks change nothing, so a huge count costs nothing.
    const uint32_t present = static_cast<uint32_t>(state.timeline->frames.size());
    const uint32_t last = std::min(frame, present == 0 ? 0 : present - 1);
    for (uint32_t f = from; f <= last && f < present; ++f) {
        const size_t cost = 1 + state.timeline->frames[f].displayTags.size();
        if (cost > budget) {
            budget = 0;
            return false;
        }
        budget -= cost;
        ApplyTags(list, *state.timeline, f);
    }
    state.currentFrame = frame;
    Materialize(state, list, nesting);
    return true;
}

void TimelineRunner::RunActions(TimelineState& state, uint32_t nesting) {
    const Timeline& timeline = *state.timeline;
    uint32_t jumps = 0;
    auto go = [&](uint32_t target, bool play) {
        state.playing = play;
        if (target == state.currentFrame || jumps >= limits_.maxJumpsPerTick) return;
        ++jumps;
        if (!JumpTo(state, target, nesting, actionBudget_)) jumps = limits_.maxJumpsPerTick;
    };
    const uint32_t last = state.frameCount - 1;
    for (;;) {
        const uint32_t frame = state.currentFrame;
        if (frame >= timeline.frames.size()) return;
        for (const Action& action : timeline.frames[frame].actions) {
            switch (action.op) {
                case Action::Op::Stop:
                    state.playing = false;
                    break;
                case Action::Op::Play:
                    state.playing = true;
                    break;
                case Action::Op::GotoFrame:
                    go(std::min(action.frame, last), action.play);
                    break;
                case Action::Op::GotoLabel:
                    if (auto target = timeline.FrameOfLabel(action.label)) {
                        go(std::min(*target, last), action.play);
                    }
                    break;
                case Action::Op::NextFrame:
                    go(std::min(state.currentFrame + 1, last), false);
                    break;
                case Action::Op::PrevFrame:
                    go(state.currentFrame == 0 ? 0 : state.currentFrame - 1, false);
                    break;
            }
        }
        // The frame the actions left the timeline on runs its own actions in turn.
        if (state.currentFrame == frame) return;
    }
}

void TimelineRunner::ApplyTags(PlacementList& list, const Timeline& timeline,
                               uint32_t frame) const {
    if (frame >= timeline.frames.size()) return;
    for (const DisplayTag& tag : timeline.frames[frame].displayTags) {
        if (const auto* remove = std::get_if<RemoveObject>(&tag)) {
            list.erase(remove->depth);
            continue;
        }
        const auto& place = std::get<PlaceObject>(tag);
        auto it = list.find(place.depth);
        if (place.characterId && movie_.Find(*place.characterId) == nullptr) continue;
        if (it == list.end()) {
            // Moving an empty depth has nothing to move; a swap onto an empty depth places.
            if (!place.characterId) continue;
            Placement fresh;
            fresh.characterId = *place.characterId;
            fresh.placedFrame = frame;
            TakeFields(fresh, place);
            list.emplace(place.depth, std::move(fresh));
            continue;
        }
        if (!place.move) continue;  // the depth is taken
        Placement& existing = it->second;
        if (place.characterId && *place.characterId != existing.characterId) {
            existing.characterId = *place.characterId;
            existing.placedFrame = frame;
        }
        TakeFields(existing, place);
    }
}

void TimelineRunner::Materialize(TimelineState& state, const PlacementList& list,
                                 uint32_t nesting) {
    for (auto it = state.objects.begin(); it != state.objects.end();) {
        const auto wanted = list.find(it->first);
        const bool keep = wanted != list.end() &&
                          wanted->second.characterId == it->second.characterId &&
                          wanted->second.placedFrame == it->second.placedFrame;
        if (keep) {
            ++it;
        } else {
            Release(it->second);
            it = state.objects.erase(it);
        }
    }
    for (const auto& [depth, placement] : list) {
        auto it = state.objects.find(depth);
        if (it == state.objects.end()) {
            if (objects_ >= limits_.maxObjects) continue;
            state.objects.emplace(depth, Create(depth, placement, nesting));
            continue;
        }
        DisplayObject& object = it->second;
        object.matrix = placement.matrix;
        object.colorTransform = placement.colorTransform;
        object.ratio = placement.ratio;
        object.name = placement.name;
        object.clipDepth = placement.clipDepth;
        object.blendMode = placement.blendMode;
        object.visible = placement.visible;
    }
}

DisplayObject TimelineRunner::Create(uint16_t depth, const Placement& placement, uint32_t nesting) {
    DisplayObject object;
    object.depth = depth;
    object.characterId = placement.characterId;
    object.character = movie_.Find(placement.characterId);
    object.placedFrame = placement.placedFrame;
    object.matrix = placement.matrix;
    object.colorTransform = placement.colorTransform;
    object.ratio = placement.ratio;
    object.name = placement.name;
    object.clipDepth = placement.clipDepth;
    object.blendMode = placement.blendMode;
    object.visible = placement.visible;
    ++objects_;

    const auto* sprite = object.character ? std::get_if<Sprite>(object.character) : nullptr;
    if (sprite == nullptr || nesting + 1 > limits_.maxNesting) return object;
    object.sprite = std::make_unique<TimelineState>();
    TimelineState& state = *object.sprite;
    state.timeline = &sprite->timeline;
    state.frameCount = FrameCountOf(sprite->headerFrameCount, sprite->timeline);
    state.bornTick = tick_;
    PlacementList list;
    ApplyTags(list, sprite->timeline, 0);
    Materialize(state, list, nesting + 1);
    RunActions(state, nesting + 1);
    return object;
}

void TimelineRunner::Release(const DisplayObject& object) {
    objects_ -= CountTree(object);
}

TimelineRunner::PlacementList TimelineRunner::PlacementsOf(const TimelineState& state) {
    PlacementList list;
    for (const auto& [depth, object] : state.objects) {
        Placement& p = list[depth];
        p.characterId = object.characterId;
        p.placedFrame = object.placedFrame;
        p.matrix = object.matrix;
        p.colorTransform = object.colorTransform;
        p.ratio = object.ratio;
        p.name = object.name;
        p.clipDepth = object.clipDepth;
        p.blendMode = object.blendMode;
        p.visible = object.visible;
    }
    return list;
}

}  // namespace movie
