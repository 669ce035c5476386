/*
 * Works out display tags into a plain list of placements first, then brings the live objects into
 * line with that list. ApplyTags does the first step and Materialize the second; an object created
 * there may start a timeline of its own, so the work recurses down the tree. Playing on and
 * jumping forwards begin from the live objects, read back by PlacementsOf, while going back begins
 * from an empty list. All paths share the register of live objects, which gives a tick its order
 * and a timeline its nesting, so an object has to be released before it is erased from its
 * parent's list.
 */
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
    // Together with the character this is the object's identity: Materialize keeps a live object
    // only when both match, so a change here means a new object.
    uint32_t placedFrame = 0;
    Matrix matrix;
    ColorTransform colorTransform;
    uint16_t ratio = 0;
    std::string name;
    uint16_t clipDepth = 0;
    uint8_t blendMode = 0;
    bool visible = true;
    // Borrowed from the tag that set it, as are the clip actions below, so the movie's tags must
    // outlive the list and the objects made from it.
    const std::vector<uint8_t>* filters = nullptr;
    bool cacheAsBitmap = false;
    std::optional<Rgba> opaqueBackground;
    const std::vector<ClipAction>* clipActions = nullptr;
};

namespace {

// Only the fields the tag carries are written. On a fresh placement the others keep their
// defaults; on a move they keep what earlier tags gave.
template <typename Target>
void TakeFields(Target& target, const PlaceObject& place) {
    if (place.matrix) target.matrix = *place.matrix;
    if (place.colorTransform) target.colorTransform = *place.colorTransform;
    if (place.ratio) target.ratio = *place.ratio;
    if (place.name) target.name = *place.name;
    if (place.clipDepth) target.clipDepth = *place.clipDepth;
    if (place.blendMode) target.blendMode = *place.blendMode;
    if (place.visible) target.visible = *place.visible;
    if (place.filterData) target.filters = &*place.filterData;
    if (place.cacheAsBitmap) target.cacheAsBitmap = *place.cacheAsBitmap;
    if (place.backgroundColor) target.opaqueBackground = place.backgroundColor;
}

// Static because a started clip keeps a pointer to this sprite's timeline for as long as it lives.
const Sprite& EmptySprite() {
    static const Sprite empty;
    return empty;
}

}  // namespace

uint32_t FrameCountOf(uint16_t headerFrameCount, const Timeline& timeline) {
    // A header count of 10 with 3 frames present gives 10, a count of 2 with 5 present gives 5,
    // and 0 with none gives 1.
    return std::max<uint32_t>({1, headerFrameCount, static_cast<uint32_t>(timeline.frames.size())});
}

TimelineRunner::TimelineRunner(const Movie& movie, TimelineLimits limits)
    : movie_(movie), limits_(limits) {}

// The caller sets the root's timeline beforehand, and its frame count too, since Goto checks
// against it and nothing here fills it in.
void TimelineRunner::Start(TimelineState& root) {
    for (auto& [depth, object] : root.objects) Release(object);
    root.objects.clear();
    root_ = &root;
    // Matches the id Find reserves for the main timeline; objects are numbered from 2.
    root.id = 1;
    root.currentFrame = 0;
    root.playing = true;
    root.bornTick = tick_;
    actionBudget_ = limits_.maxReplayedTagsPerTick;
    const auto& frames = root.timeline->frames;
    if (!frames.empty() && events_)
        for (const auto& init : frames[0].initActions) events_->InitActionsReached(init);
    // Frame 0 is entered like any other, its actions reported where they stand.
    PlacementList list;
    // Counts the tags already applied. With 6 tags and blocks after 2 and 5, tags 0-1 are applied,
    // the first block reported, tags 2-4 applied, the second reported, and tag 5 is left for the
    // call after the loop.
    size_t from = 0;
    if (!frames.empty()) {
        for (const ActionBlock& block : frames[0].actions) {
            ApplyTags(list, *root.timeline, 0, from, block.afterTags);
            Materialize(root, list, 0);
            from = block.afterTags;
            if (events_) events_->ActionsReached(root, block);
        }
    }
    ApplyTags(list, *root.timeline, 0, from);
    Materialize(root, list, 0);
    if (frames_) frames_->FrameShown(root, 0, true);
}

void TimelineRunner::Tick(TimelineState& root, bool loopRoot) {
    // Must come before any timeline advances: whatever is created from here on carries the new
    // number as its birth tick, and Advance passes over it until the next tick.
    ++tick_;
    actionBudget_ = limits_.maxReplayedTagsPerTick;
    jumps_.clear();
    // Newest first, the main timeline last; a timeline gone by its turn is skipped.
    std::vector<uint64_t> order;
    // Ids are copied because advancing a timeline can add and erase entries of live_, which would
    // upset a walk over the map itself. Live ids 2, 3 and 5 are visited as 5, 3, 2.
    order.reserve(live_.size());
    for (auto it = live_.rbegin(); it != live_.rend(); ++it) order.push_back(it->first);
    for (uint64_t id : order) {
        auto it = live_.find(id);
        if (it == live_.end() || !it->second.object->sprite) continue;
        Advance(*it->second.object->sprite, true);
    }
    Advance(root, loopRoot);
}

// An entry stores its parent's nesting, hence the 1 added: a sprite placed on the main timeline
// has 0 in its entry and a nesting of 1.
uint32_t TimelineRunner::NestingOf(const TimelineState& state) const {
    if (&state == root_) return 0;
    auto it = live_.find(state.id);
    return it == live_.end() ? 0 : it->second.nesting + 1;
}

void TimelineRunner::Goto(TimelineState& state, uint32_t frame, bool play, bool fromScript) {
    if (frame >= state.frameCount) return;
    // Set before the checks below, so a jump to the frame already shown, or one the budgets
    // refuse, still starts or stops the timeline.
    state.playing = play;
    if (frame == state.currentFrame) return;
    const uint32_t nesting = NestingOf(state);
    if (fromScript) {
        uint32_t& jumps = jumps_[&state];
        if (jumps >= limits_.maxJumpsPerTick) return;
        ++jumps;
        if (!JumpTo(state, frame, nesting, actionBudget_)) {
            // Using up the count makes this timeline's later script jumps in the same tick fail at
            // once, without measuring them against the budget again.
            jumps = limits_.maxJumpsPerTick;
            return;
        }
    } else {
        size_t unlimited = SIZE_MAX;
        JumpTo(state, frame, nesting, unlimited);
    }
    if (frames_) frames_->FrameShown(state, frame, true);
    // Completes the report: JumpTo has already given the blocks that stand before every tag.
    ReportActions(state, frame, false);
}

void TimelineRunner::Advance(TimelineState& state, bool loop) {
    if (state.bornTick == tick_ || !state.playing) return;
    const uint32_t nesting = NestingOf(state);
    // Playing goes through the frames the tags hold, whatever the header counts (frames it
    // counts beyond them are reached only by jumps). From the last one a timeline goes back
    // to its first only when its tags end cleanly; otherwise it waits there, as it would for
    // frames still loading.
    const auto present = static_cast<uint32_t>(state.timeline->frames.size());
    // With 5 frames present and a header count of 8, play runs from 0 to 4 and then loops; a
    // timeline that a jump left on frame 6 also falls through to the loop.
    if (state.currentFrame + 1 < present) {
        StepForward(state, nesting);
    } else if (state.currentFrame + 1 < state.frameCount && present == 0) {
        StepForward(state, nesting);
    } else if (present > 1 && state.timeline->endsCleanly) {
        if (loop) {
            // Back to frame 0 replays that frame alone: never worth refusing.
            size_t unlimited = SIZE_MAX;
            JumpTo(state, 0, nesting, unlimited);
            if (frames_) frames_->FrameShown(state, 0, true);
            ReportActions(state, 0, false);
        } else {
            state.playing = false;
        }
    }
}

// Starts from the live objects, so what this frame's tags leave alone matches itself in
// Materialize and keeps running.
void TimelineRunner::StepForward(TimelineState& state, uint32_t nesting) {
    const uint32_t next = state.currentFrame + 1;
    const auto& frames = state.timeline->frames;
    // Moved on before anything is reported, so a listener sees the frame being entered.
    state.currentFrame = next;
    if (next >= frames.size()) return;
    if (frames_) frames_->FrameShown(state, next, false);
    const Frame& frame = frames[next];
    if (events_)
        for (const auto& init : frame.initActions) events_->InitActionsReached(init);
    PlacementList list = PlacementsOf(state);
    size_t from = 0;
    for (const ActionBlock& block : frame.actions) {
        // A block with no new tags before it needs no update of the objects and is just reported.
        if (block.afterTags > from) {
            ApplyTags(list, *state.timeline, next, from, block.afterTags);
            Materialize(state, list, nesting);
            from = block.afterTags;
        }
        if (events_) events_->ActionsReached(state, block);
    }
    if (from < frame.displayTags.size()) {
        // Read again from the live objects, so the remaining tags apply to the display list as it
        // stands after the actions were reported.
        list = PlacementsOf(state);
        ApplyTags(list, *state.timeline, next, from);
        Materialize(state, list, nesting);
    }
}

// Replays into a list and touches no object until the whole cost is known, which is why a refusal
// leaves the timeline as it was. For an object placed at frame 2, going back from 8 to 5 replays 0
// to 5 and finds the same placement, so it is kept; going back to 1 does not, so it is released.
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
    // With 5 frames present, a jump from 2 to 9 replays frames 3 and 4. With none present this is
    // 0, and the loop's second condition stops it from reading a frame.
    const uint32_t last = std::min(frame, present == 0 ? 0 : present - 1);
    for (uint32_t f = from; f <= last && f < present; ++f) {
        // The extra 1 makes frames without tags count too, so a long run of empty ones is also
        // bounded.
        const size_t cost = 1 + state.timeline->frames[f].displayTags.size();
        if (cost > budget) {
            // Emptying the budget refuses every later budgeted jump until it is refilled, even a
            // cheaper one.
            budget = 0;
            return false;
        }
        budget -= cost;
        ApplyTags(list, *state.timeline, f);
    }
    // A separate pass, so that no init actions are reported for a jump the budget turned down.
    if (events_) {
        for (uint32_t f = from; f <= last && f < present; ++f)
            for (const auto& init : state.timeline->frames[f].initActions)
                events_->InitActionsReached(init);
    }
    // Only going back gives 0 here, since a forward jump begins at the current frame plus one.
    if (from == 0) {
        // Going back rebuilds the timeline's depths: what a script put there (made there, or
        // swapped in) goes; the depths scripts own (0 and up) keep theirs.
        for (auto it = state.objects.begin(); it != state.objects.end();) {
            if (it->second.dynamic && it->first < kScriptDepthOffset) {
                Release(it->second);
                it = state.objects.erase(it);
            } else {
                ++it;
            }
        }
    }
    state.currentFrame = frame;
    // Actions that stand before every display tag of the destination come before what the
    // new objects queue (their own first frames), as when the frame is entered by playing.
    ReportActions(state, frame, true);
    Materialize(state, list, nesting);
    return true;
}

// A jump builds the destination's objects once, not between blocks, so it reports in two halves:
// the leading blocks before Materialize, and all others after it, when every tag of the frame has
// taken effect.
void TimelineRunner::ReportActions(TimelineState& state, uint32_t frame, bool leading) {
    if (events_ == nullptr || frame >= state.timeline->frames.size()) return;
    for (const ActionBlock& block : state.timeline->frames[frame].actions)
        if ((block.afterTags == 0) == leading) events_->ActionsReached(state, block);
}

// Applies the tags from `from` up to but not including `to`, which is cut to the number present,
// so the default means the rest of the frame. Only the list changes.
void TimelineRunner::ApplyTags(PlacementList& list, const Timeline& timeline, uint32_t frame,
                               size_t from, size_t to) const {
    if (frame >= timeline.frames.size()) return;
    const auto& tags = timeline.frames[frame].displayTags;
    to = std::min(to, tags.size());
    for (size_t i = from; i < to; ++i) {
        const DisplayTag& tag = tags[i];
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
            // Clip actions come only from the tag that fills an empty depth; a later move or swap
            // leaves them alone.
            if (!place.clipActions.empty()) fresh.clipActions = &place.clipActions;
            TakeFields(fresh, place);
            list.emplace(place.depth, std::move(fresh));
            continue;
        }
        if (!place.move) continue;  // the depth is taken
        Placement& existing = it->second;
        // If character 7 was placed at frame 2, a move naming 7 at frame 5 leaves the pair 7 and
        // 2, so the object survives; one naming 9 makes it 9 and 5, and Materialize builds a new
        // object.
        if (place.characterId && *place.characterId != existing.characterId) {
            existing.characterId = *place.characterId;
            existing.placedFrame = frame;
        }
        TakeFields(existing, place);
    }
}

// Releases first and creates afterwards: a replaced object must leave its depth before Create can
// fill it, and its place in the object count is free again by then.
void TimelineRunner::Materialize(TimelineState& state, const PlacementList& list,
                                 uint32_t nesting) {
    for (auto it = state.objects.begin(); it != state.objects.end();) {
        const auto wanted = list.find(it->first);
        // A script's object at a timeline depth goes only when a tag removed it.
        if (it->second.dynamic && (it->first >= kScriptDepthOffset || wanted != list.end())) {
            ++it;
            continue;
        }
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
            // Goes on rather than stopping, since objects already alive at higher depths still
            // need their properties updated.
            if (objects_ >= limits_.maxObjects) continue;
            Create(state, depth, placement, nesting);
            continue;
        }
        DisplayObject& object = it->second;
        if (object.dynamic) continue;
        // Once a script has set the transform, tags no longer move or tint the object, though its
        // other properties still follow them.
        if (!object.scriptTransformed) {
            object.matrix = placement.matrix;
            object.colorTransform = placement.colorTransform;
        }
        object.ratio = placement.ratio;
        object.name = placement.name;
        object.clipDepth = placement.clipDepth;
        object.blendMode = placement.blendMode;
        object.visible = placement.visible;
        object.filters = placement.filters;
        object.cacheAsBitmap = placement.cacheAsBitmap;
        object.opaqueBackground = placement.opaqueBackground;
    }
}

// The object must already sit in its parent's map, because its address is stored. Map nodes do not
// move, so the address holds until the object is erased.
void TimelineRunner::Register(DisplayObject& object, TimelineState& parent) {
    object.id = nextId_++;
    live_[object.id] = Entry{&object, &parent, NestingOf(parent)};
    ++objects_;
}

DisplayObject* TimelineRunner::Create(TimelineState& parent, int32_t depth,
                                      const Placement& placement, uint32_t nesting) {
    auto [it, inserted] = parent.objects.try_emplace(depth);
    if (!inserted) return nullptr;
    DisplayObject& object = it->second;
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
    object.filters = placement.filters;
    object.cacheAsBitmap = placement.cacheAsBitmap;
    object.opaqueBackground = placement.opaqueBackground;
    object.clipActions = placement.clipActions;
    Register(object, parent);
    // Reported after registering, so the listener gets a valid id, and before the sprite starts,
    // so a parent is announced ahead of the objects inside it.
    if (events_) events_->ObjectAdded(parent, object);

    const auto* sprite = object.character ? std::get_if<Sprite>(object.character) : nullptr;
    // A button shows its up state, which runs as a sprite of one frame would.
    if (const auto* button = object.character ? std::get_if<Button>(object.character) : nullptr)
        sprite = &button->upState;
    // With a limit of 64, a parent at nesting 63 still starts its child's timeline; at 64 the
    // object exists but has none, which ends the recursion.
    if (sprite != nullptr && nesting + 1 <= limits_.maxNesting) StartSprite(object, *sprite, nesting);
    return &object;
}

// Swaps the timeline under the running state instead of starting a new one. Every placement then
// comes from frame 0, so objects at the same depth are kept whenever the character is the same.
void TimelineRunner::ShowButtonState(DisplayObject& object, uint8_t state) {
    const auto* button = object.character ? std::get_if<Button>(object.character) : nullptr;
    if (button == nullptr || !object.sprite) return;
    const Sprite& shown = button->State(state);
    TimelineState& timeline = *object.sprite;
    if (timeline.timeline == &shown.timeline) return;
    timeline.timeline = &shown.timeline;
    PlacementList list;
    ApplyTags(list, shown.timeline, 0);
    Materialize(timeline, list, NestingOf(timeline));
}

void TimelineRunner::StartSprite(DisplayObject& object, const Sprite& sprite, uint32_t nesting) {
    object.sprite = std::make_unique<TimelineState>();
    TimelineState& state = *object.sprite;
    state.timeline = &sprite.timeline;
    state.frameCount = FrameCountOf(sprite.headerFrameCount, sprite.timeline);
    state.bornTick = tick_;
    // Needed before the first Materialize: registering a child looks up this timeline's nesting by
    // its id.
    state.id = object.id;
    const auto& frames = sprite.timeline.frames;
    // The state stays in place without frames, so scripts can still put objects in it.
    if (frames.empty()) return;
    if (events_)
        for (const auto& init : frames[0].initActions) events_->InitActionsReached(init);
    PlacementList list;
    size_t from = 0;
    for (const ActionBlock& block : frames[0].actions) {
        ApplyTags(list, sprite.timeline, 0, from, block.afterTags);
        // The nesting passed in is that of the timeline holding the object; the sprite's own
        // children sit one level deeper.
        Materialize(state, list, nesting + 1);
        from = block.afterTags;
        if (events_) events_->ActionsReached(state, block);
    }
    ApplyTags(list, sprite.timeline, 0, from);
    Materialize(state, list, nesting + 1);
    if (frames_) frames_->FrameShown(state, 0, true);
}

DisplayObject* TimelineRunner::PlaceDynamic(TimelineState& parent, int32_t depth,
                                            const Character* character, uint16_t characterId,
                                            const std::string& name) {
    // The old object goes before the limits are checked, so its place counts as free; if the
    // limits still refuse, the depth is left empty.
    RemoveAt(parent, depth);
    const uint32_t nesting = NestingOf(parent);
    if (objects_ >= limits_.maxObjects || nesting + 1 > limits_.maxNesting) return nullptr;
    auto [it, inserted] = parent.objects.try_emplace(depth);
    DisplayObject& object = it->second;
    object.depth = depth;
    object.characterId = characterId;
    object.character = character;
    object.placedFrame = parent.currentFrame;
    object.name = name;
    object.dynamic = true;
    Register(object, parent);
    if (events_) events_->ObjectAdded(parent, object);
    // Without a character the object still gets a timeline, an empty one. A character that is
    // neither sprite nor button gets none.
    const Sprite* sprite = character ? std::get_if<Sprite>(character) : &EmptySprite();
    if (const auto* button = character ? std::get_if<Button>(character) : nullptr)
        sprite = &button->upState;
    if (sprite != nullptr) StartSprite(object, *sprite, nesting);
    return &object;
}

void TimelineRunner::RemoveAt(TimelineState& parent, int32_t depth) {
    auto it = parent.objects.find(depth);
    if (it == parent.objects.end()) return;
    Release(it->second);
    parent.objects.erase(it);
}

void TimelineRunner::SwapDepths(TimelineState& parent, int32_t from, int32_t to) {
    if (from == to) return;
    // Both nodes are taken out before either goes back, as inserting at an occupied key would
    // fail. Moving nodes keeps each object's address, so its register entry and running sprite
    // stay valid. With nothing at `to`, the object simply moves.
    auto a = parent.objects.extract(from);
    auto b = parent.objects.extract(to);
    if (!a.empty()) {
        a.key() = to;
        // The object's own depth has to follow its key in the map.
        a.mapped().depth = to;
        parent.objects.insert(std::move(a));
    }
    if (!b.empty()) {
        b.key() = from;
        b.mapped().depth = from;
        parent.objects.insert(std::move(b));
    }
}

TimelineRunner::Found TimelineRunner::Find(uint64_t id) {
    if (id == 1 && root_ != nullptr) return Found{nullptr, nullptr, root_};
    auto it = live_.find(id);
    if (it == live_.end()) return {};
    return Found{it->second.object, it->second.parent, it->second.object->sprite.get()};
}

// Goes through the children first and reports each object while it can still be found by id. It
// undoes Register but leaves the object in its parent's map; the caller erases it there, which
// also destroys the children.
void TimelineRunner::Release(DisplayObject& object) {
    if (object.sprite) {
        for (auto& [depth, child] : object.sprite->objects) Release(child);
    }
    if (events_) events_->ObjectRemoved(object);
    live_.erase(object.id);
    --objects_;
}

// The reverse of Create. Materialize writes most of these properties back on every played frame,
// so one forgotten here would fall back to its default.
TimelineRunner::PlacementList TimelineRunner::PlacementsOf(const TimelineState& state) {
    PlacementList list;
    for (const auto& [depth, object] : state.objects) {
        // A script's object at a timeline depth holds the depth as a placed one would.
        if (object.dynamic && depth >= kScriptDepthOffset) continue;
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
        p.filters = object.filters;
        p.cacheAsBitmap = object.cacheAsBitmap;
        p.opaqueBackground = object.opaqueBackground;
        p.clipActions = object.clipActions;
    }
    return list;
}

}  // namespace movie
