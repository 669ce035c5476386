#pragma once
// Runs timelines: keeps each timeline's display list as its frames place, change and remove
// objects and advances sprites on their own. Scripts are not its business: it tells a
// TimelineEvents listener when objects come and go and when it reaches actions, and offers the
// operations scripts perform on the display list.
//
// The rules this follows:
// - Entering a frame applies its display tags in file order; each DoAction is reported where it
//   stands among them, so a clip placed before it exists when it runs.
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
// - A sprite shows its frame 0 (and reports that frame's actions) when it is created, and
//   advances once per tick from the next tick on, looping, whatever its parent does. Within a
//   tick the newest timelines advance first and the main timeline last.
// - A goto to the frame already shown changes nothing but the playing flag, so a frame that
//   jumps to itself does not run its actions again.
// - Objects a script made (dynamic ones) are left alone by the frames: only scripts remove them.

#include <cstddef>
#include <cstdint>

#include "movie/display.h"
#include "movie/model.h"

namespace movie {

// What the timeline tells the script engine. Calls come while the display list is being
// changed: a listener records what to do and does it once the change is complete.
class TimelineEvents {
  public:
    virtual ~TimelineEvents() = default;
    // A new object is in its parent's list; a sprite's frame 0 is not entered yet.
    virtual void ObjectAdded(TimelineState& parent, DisplayObject& object) = 0;
    // The object (and, before it, each object inside it) is about to go.
    virtual void ObjectRemoved(DisplayObject& object) = 0;
    virtual void ActionsReached(TimelineState& state, const ActionBlock& block) = 0;
    virtual void InitActionsReached(const InitActionBlock& block) = 0;
};

// What the timeline tells the sound: each frame as it is shown. `jumped` is false only when the
// timeline played on from the frame before; a jump, a loop back to frame 0 and a new timeline's
// first frame set it.
class FrameListener {
  public:
    virtual ~FrameListener() = default;
    virtual void FrameShown(TimelineState& state, uint32_t frame, bool jumped) = 0;
};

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

// The frames a timeline runs through: the count its header gives or the frames present,
// whichever is more (a timeline plays every frame its tags hold); never less than 1, since even
// an empty timeline shows a frame.
uint32_t FrameCountOf(uint16_t headerFrameCount, const Timeline& timeline);

class TimelineRunner {
  public:
    explicit TimelineRunner(const Movie& movie, TimelineLimits limits = {});

    void SetEvents(TimelineEvents* events) { events_ = events; }
    void SetFrameListener(FrameListener* listener) { frames_ = listener; }

    // Starts the main timeline: an empty list on frame 0, then frame 0 entered.
    void Start(TimelineState& root);
    // One tick: every timeline that plays moves to its next frame (looping to 0 after the last
    // when `loopRoot` holds for the main timeline; sprites always loop). Timelines created
    // during the tick wait for the next one.
    void Tick(TimelineState& root, bool loopRoot);
    // Shows frame `frame` of a timeline and sets its playing flag to `play`; the frame's
    // actions are reported unless it is the frame already shown. A frame past the count is
    // ignored. `fromScript` jumps count against the per-tick budgets.
    void Goto(TimelineState& state, uint32_t frame, bool play, bool fromScript = false);

    // --- what scripts do to the display list -------------------------------------------
    struct Found {
        DisplayObject* object = nullptr;  // null for the main timeline
        TimelineState* parent = nullptr;  // null for the main timeline
        TimelineState* timeline = nullptr;  // the object's own timeline, if it has one
    };
    // The object with this id, if it still exists.
    Found Find(uint64_t id);
    // A new object made by a script at `depth` (the list's own key), replacing what is there.
    // `character` null makes an empty clip. Null when the limits refuse it.
    DisplayObject* PlaceDynamic(TimelineState& parent, int32_t depth, const Character* character,
                                uint16_t characterId, const std::string& name);
    void RemoveAt(TimelineState& parent, int32_t depth);
    // Moves the object at `from` to `to`, swapping with what is there.
    void SwapDepths(TimelineState& parent, int32_t from, int32_t to);

    // Shows a button's up, over or down state (a kButton* flag): what the state shares with the
    // one shown, at the same depth, stays as it is (its sprites keep running).
    void ShowButtonState(DisplayObject& button, uint8_t state);

    size_t ObjectCount() const { return objects_; }
    uint64_t CurrentTick() const { return tick_; }

  private:
    struct Placement;
    using PlacementList = std::map<int32_t, Placement>;

    void Advance(TimelineState& state, bool loop);
    void StepForward(TimelineState& state, uint32_t nesting);
    // False, and nothing changed, when the jump would replay more tags than `budget` has left.
    bool JumpTo(TimelineState& state, uint32_t frame, uint32_t nesting, size_t& budget);
    // The frame's action blocks that stand before all its display tags (`leading`), or the others.
    void ReportActions(TimelineState& state, uint32_t frame, bool leading);
    void ApplyTags(PlacementList& list, const Timeline& timeline, uint32_t frame, size_t from = 0,
                   size_t to = SIZE_MAX) const;
    void Materialize(TimelineState& state, const PlacementList& list, uint32_t nesting);
    DisplayObject* Create(TimelineState& parent, int32_t depth, const Placement& placement,
                          uint32_t nesting);
    void StartSprite(DisplayObject& object, const Sprite& sprite, uint32_t nesting);
    void Release(DisplayObject& object);
    void Register(DisplayObject& object, TimelineState& parent);
    uint32_t NestingOf(const TimelineState& state) const;
    static PlacementList PlacementsOf(const TimelineState& state);

    const Movie& movie_;
    TimelineLimits limits_;
    TimelineEvents* events_ = nullptr;
    FrameListener* frames_ = nullptr;
    uint64_t tick_ = 0;
    uint64_t nextId_ = 2;  // 1 is the main timeline
    size_t objects_ = 0;
    size_t actionBudget_ = 0;  // tags the actions may still replay this tick
    struct Entry {
        DisplayObject* object = nullptr;
        TimelineState* parent = nullptr;
        uint32_t nesting = 0;
    };
    std::map<uint64_t, Entry> live_;  // by id, so also oldest first
    TimelineState* root_ = nullptr;
    std::map<TimelineState*, uint32_t> jumps_;  // jumps made this tick, per timeline
};

}  // namespace movie
