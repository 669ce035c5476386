#pragma once
// Runs timelines: keeps each timeline's display list as its frames place, change and remove
// objects, advances sprites on their own, and obeys the simple frame actions.
//
// The rules this follows:
// - Entering a frame applies its display tags in file order, then runs its actions. A goto in
//   the actions takes effect at once; the actions after it in the same frame still run, and then
//   the actions of the frame the timeline ended on run.
// - Placing at an occupied depth without the move flag is ignored; moving an empty depth is
//   ignored. Move with a character swaps the character and keeps every property the tag leaves
//   out (on an empty depth it places); swapping in the character already there keeps the object
//   as it is. A tag naming a character the movie does not define is ignored.
// - A goto forwards applies the frames in between; a goto backwards (and a loop to frame 0)
//   rebuilds the display list from frame 0. Either way, only the objects present at the
//   destination are created: one placed and removed on the way never exists, and its sprite
//   never runs. An object already shown is kept, with its sprite's running state, when the
//   destination has the same character at the same depth placed at the same frame; it then takes
//   the destination's properties. Every other object is created anew.
// - A sprite shows its frame 0 (and runs that frame's actions) when it is created, and advances
//   once per tick from the next tick on, looping, whatever its parent does.
// - A goto to the frame already shown changes nothing but the playing flag, so a frame that
//   jumps to itself does not run its actions again.

#include <cstddef>
#include <cstdint>

#include "movie/display.h"
#include "movie/model.h"

namespace movie {

struct TimelineLimits {
    // Sprites nested deeper than this are shown empty (a sprite placing itself would recurse).
    uint32_t maxNesting = 64;
    // Display objects alive in the whole tree; places beyond it are ignored.
    size_t maxObjects = 100000;
    // Jumps one timeline may make within one tick before its actions are ignored until the next:
    // ends frames whose actions jump to each other forever.
    uint32_t maxJumpsPerTick = 64;
    // Display tags that jumps made by actions may replay in one tick, all timelines together:
    // jumps across a long timeline in many sprites at once would otherwise stall the tick. A jump
    // past it is ignored. The control's own jumps are not counted.
    size_t maxReplayedTagsPerTick = 1'000'000;
};

// The frames a timeline runs through: the count its header gives, or the frames present when
// the header says 0; never less than 1, since even an empty timeline shows a frame.
uint32_t FrameCountOf(uint16_t headerFrameCount, const Timeline& timeline);

class TimelineRunner {
  public:
    explicit TimelineRunner(const Movie& movie, TimelineLimits limits = {});

    // Starts the main timeline: an empty list on frame 0, then frame 0 entered.
    void Start(TimelineState& root);
    // One tick: every timeline that plays moves to its next frame (looping to 0 after the last
    // when `loopRoot` holds for the main timeline; sprites always loop), then every sprite
    // created before this tick advances the same way.
    void Tick(TimelineState& root, bool loopRoot);
    // Shows frame `frame` of the main timeline and sets its playing flag to `play`; the frame's
    // actions run unless it is the frame already shown. A frame past the count is ignored.
    void Goto(TimelineState& root, uint32_t frame, bool play);

    size_t ObjectCount() const { return objects_; }

  private:
    struct Placement;
    using PlacementList = std::map<uint16_t, Placement>;

    void Advance(TimelineState& state, uint32_t nesting, bool loop);
    void StepForward(TimelineState& state, uint32_t nesting);
    // False, and nothing changed, when the jump would replay more tags than `budget` has left.
    bool JumpTo(TimelineState& state, uint32_t frame, uint32_t nesting, size_t& budget);
    void RunActions(TimelineState& state, uint32_t nesting);
    void ApplyTags(PlacementList& list, const Timeline& timeline, uint32_t frame) const;
    void Materialize(TimelineState& state, const PlacementList& list, uint32_t nesting);
    DisplayObject Create(uint16_t depth, const Placement& placement, uint32_t nesting);
    void Release(const DisplayObject& object);
    static PlacementList PlacementsOf(const TimelineState& state);

    const Movie& movie_;
    TimelineLimits limits_;
    uint64_t tick_ = 0;
    size_t objects_ = 0;
    size_t actionBudget_ = 0;  // tags the actions may still replay this tick
};

}  // namespace movie
