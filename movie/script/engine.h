#pragma once
// Drives a movie's scripts: listens to the timeline, keeps one script object per clip, queues
// frame actions and clip events and runs them in the player's order, and carries out what
// scripts ask of the display list. This is the only place where scripts meet the timeline.

#include <cstdint>
#include <deque>
#include <functional>
#include <utility>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "movie/display.h"
#include "movie/model.h"
#include "movie/script/text_field.h"
#include "movie/script/vm.h"
#include "movie/sound/movie_sound.h"
#include "movie/timeline.h"

namespace movie::script {

// Where a movie's trace lines and recorded requests go.
struct ScriptOutput {
    std::function<void(const std::string&)> trace;
    std::function<void(const std::string& url, const std::string& target)> request;
    // What the player writes to its log beside traces (why it stopped the scripts).
    std::function<void(const std::string&)> report;
};

// What a button or a clip with button handlers does on one of the pointer's transitions: a
// clip hears `clipEvent` and `method`; a button runs its actions for `condition`, calls `method`
// on its script object and shows `state`.
struct PointerTransition {
    uint32_t clipEvent = 0;
    const char* method = "";
    uint16_t condition = 0;
    uint8_t state = kButtonUp;
};

class ScriptEngine final : public TimelineEvents, public ClipHost {
  public:
    ScriptEngine(const Movie& movie, TimelineRunner& runner, TimelineState& root,
                 ScriptOutput output, ScriptLimits limits = {});
    ~ScriptEngine() override;

    // Runs everything queued (after the timeline entered frame 0, or after a jump).
    void RunQueue();
    // One tick: the timelines advance, their actions run, then enter-frame events and timers.
    void Tick(bool loopRoot);
    // Milliseconds of movie time, advanced by the tick at the movie's frame rate.
    void SetTime(double ms) { time_ = ms; }

    Vm& Machine() { return vm_; }
    // The movie's sound, which stopAllSounds and the Sound object reach; none by default.
    void SetSound(MovieSound* sound) { sound_ = sound; }
    MovieSound* Sound() { return sound_; }
    // The Sound object that started a voice hears onSoundComplete when the voice plays to its
    // end; until then the voice keeps it alive.
    void WatchSoundEnd(uint64_t voice, Object* sound) { soundEnds_[voice] = sound; }

    // Input the host passes on (engine_input.cpp). The pointer is in stage twips; keys are
    // virtual-key codes with the character they type (0 for none). Each runs what it sets off.
    void PointerMoved(double x, double y);
    void PointerButton(bool down);
    void KeyChanged(int code, int ascii, bool down);
    // The pointer in the clip's own coordinates, in pixels (_xmouse, _ymouse).
    std::pair<double, double> PointerIn(uint64_t clipId);

    // TimelineEvents
    void ObjectAdded(TimelineState& parent, DisplayObject& object) override;
    void ObjectRemoved(DisplayObject& object) override;
    void ActionsReached(TimelineState& state, const ActionBlock& block) override;
    void InitActionsReached(const InitActionBlock& block) override;

    // ClipHost
    Object* ClipObject(uint64_t clipId) override;
    bool ClipAlive(uint64_t clipId) const override;
    Object* Child(uint64_t clipId, std::string_view name) override;
    Object* Parent(uint64_t clipId) override;
    Object* Root(uint64_t clipId) override;
    Object* Level(int level) override;
    std::string TargetPath(uint64_t clipId, bool slashes) override;
    bool GetClipProperty(uint64_t clipId, int index, Value& out) override;
    bool SetClipProperty(uint64_t clipId, int index, const Value& value) override;
    void GotoFrame(uint64_t clipId, int64_t frame, bool play) override;
    bool GotoLabel(uint64_t clipId, std::string_view label, bool play) override;
    void StopAllSounds() override;
    void SetPlaying(uint64_t clipId, bool playing) override;
    uint32_t CurrentFrame(uint64_t clipId) override;
    uint32_t TotalFrames(uint64_t clipId) override;
    uint32_t LoadedFrames(uint64_t clipId) override;
    void Request(const std::string& url, const std::string& target) override;
    void Trace(const std::string& line) override;
    void Report(const std::string& message) override;
    double Timer() override { return time_; }
    void CallFrame(uint64_t clipId, const Value& frame) override;
    Object* Duplicate(uint64_t clipId, const std::string& name, int32_t depth,
                      Object* init) override;
    void RemoveClip(uint64_t clipId) override;

    // For the MovieClip methods.
    Object* AttachMovie(uint64_t clipId, const std::string& linkage, const std::string& name,
                        int32_t depth, Object* init);
    Object* CreateEmpty(uint64_t clipId, const std::string& name, int32_t depth);
    bool SwapDepths(uint64_t clipId, const Value& target);
    int32_t Depth(uint64_t clipId);
    int32_t NextHighestDepth(uint64_t clipId);
    Object* InstanceAtDepth(uint64_t clipId, int32_t depth);
    // The clip's bounds in the coordinates of `space` (its own when null), in twips.
    Rect Bounds(uint64_t clipId, uint64_t spaceId);
    Matrix WorldMatrix(uint64_t clipId);
    // getBytesTotal: the whole file for the main timeline, the sprite's own tags for a clip.
    uint32_t ByteSize(uint64_t clipId);
    const Movie& LoadedMovie() const { return movie_; }
    // What a clip's drawing methods drew, as far as its bounds go (in twips, the clip's space).
    struct Drawing {
        Rect bounds;
        bool any = false;
        double penX = 0, penY = 0;
    };
    Drawing& DrawingOf(uint64_t clipId) { return drawings_[clipId]; }
    void ClearDrawing(uint64_t clipId) { drawings_.erase(clipId); }
    // The display object of a live clip (null for the main timeline and for clips gone).
    DisplayObject* Display(uint64_t clipId) { return Find(clipId).object; }

    // Text fields (engine_text.cpp).
    Object* CreateTextField(uint64_t clipId, const std::string& name, int32_t depth, double x,
                            double y, double width, double height);
    // The extent of the field's text as laid out in its box, in pixels.
    std::pair<double, double> TextFieldExtent(uint64_t id, const TextFieldData& field);
    // After scripts ran: bound fields take their variables' values, and fields whose look
    // changed are laid out again for the renderer.
    void ShowTextFields();

  private:
    MovieSound* sound_ = nullptr;
    std::unordered_map<uint64_t, Object*> soundEnds_;  // by voice
    // Tells the Sound objects whose voices ended since the last tick.
    void SoundsEnded();
    struct Job {
        uint64_t clipId = 0;
        ActionCode code;  // frame actions or a clip event handler
        Object* self = nullptr;  // for method events: the clip object (kept even once removed)
        std::string method;      // a method event: onLoad, onUnload ...
        std::string unloadingPath;  // an unload handler: the path the clip had
    };
    struct ClipInfo {
        Object* object = nullptr;
        const std::vector<ClipAction>* clipActions = nullptr;
        const Button* button = nullptr;  // set for a button instance
    };

    void Queue(Job job) { queue_.push_back(std::move(job)); }
    void QueueClipEvent(uint64_t id, uint32_t eventFlag, const std::string& method);
    // Clip events of every clip, topmost first, as for enter-frame.
    void QueueEveryClip(uint32_t eventFlag, const std::string& method);
    void Broadcast(const char* source, const char* message);
    // The topmost button, or clip with a button handler, under the pointer (0 when none).
    uint64_t ButtonClipUnderPointer();
    void Transit(uint64_t id, const PointerTransition& transition);
    // A button (or a clip whose script says so) that passes a press on to the next it reaches.
    bool TracksAsMenu(uint64_t id);
    void ButtonKeyPress(int pressCode);
    void RunTimers();
    std::vector<uint64_t> LiveClips() const;  // newest first
    void EnterFrameEvents(const std::vector<uint64_t>& ids);
    void Collect();
    Object* MakeClipObject(DisplayObject& object);
    // The class registered for the sprite's export name, or undefined.
    Value RegisteredClass(uint16_t characterId);
    static std::vector<ClipAction> ClipActionsWith(const std::vector<ClipAction>* actions,
                                                   uint32_t eventFlag);
    void Construct(const Job& job);
    Object* MakeTextFieldObject(const EditText& text);
    // The layout a field is drawn from (none for other objects), laid out again first when a
    // script changed the field's look.
    const TextLayout* FieldLayout(uint64_t id);
    // How far a field that sizes itself moved its box's corner, in its parent's twips: the
    // player moves such a field, so its position reads from the grown box.
    std::pair<double, double> GrownFieldShift(uint64_t id);
    // The field's text becomes its bound variable's value, when that is set.
    void ShowVariable(uint64_t id, TextFieldData& field);
    TimelineRunner::Found Find(uint64_t id) { return runner_.Find(id); }
    bool CaseSensitive() const { return movie_.version >= 7; }

    const Movie& movie_;
    TimelineRunner& runner_;
    TimelineState& root_;
    ScriptOutput output_;
    Vm vm_;
    Object* rootObject_ = nullptr;
    std::unordered_map<uint64_t, ClipInfo> clips_;
    std::unordered_map<uint64_t, Drawing> drawings_;  // live clips that drew
    std::deque<Job> queue_;
    std::deque<Job> initQueue_;
    std::deque<Job> initializeQueue_;  // initialize handlers of clips just placed
    std::deque<Job> constructQueue_;   // construct handlers and class constructors
    std::unordered_set<const InitActionBlock*> initDone_;
    double time_ = 0;
    uint64_t instances_ = 0;
    size_t allocatedAtLastCollect_ = 0;
    bool running_ = false;
    uint64_t pointerOver_ = 0;     // the button clip the pointer is over
    uint64_t pressed_ = 0;         // the button clip pressed and not yet released
    bool pressedInside_ = false;   // whether the pointer is over the pressed clip
    // The button held was tracked as a menu: the press moves to whichever such button the
    // pointer goes over (pressed_ is 0 while it is over none).
    bool menuHeld_ = false;
    // The characters of fields scripts made, by display object: they live as long as it does.
    std::unordered_map<uint64_t, std::shared_ptr<const Character>> madeTexts_;
    std::vector<std::shared_ptr<const Character>> retiredTexts_;  // freed after the tick
    // Each field's look as its display object shows it (see FieldLook).
    std::unordered_map<uint64_t, std::string> fieldLooks_;
};

// The engine behind a machine it made (every clip method runs on one).
inline ScriptEngine& EngineOf(Vm& vm) {
    return static_cast<ScriptEngine&>(vm.Host());
}

// The clip a method was called on, or 0 when `this` is not a live clip.
inline uint64_t ClipOf(Vm& vm, const Value& self) {
    if (!self.IsObject() || self.object->kind != ObjectKind::Clip) return 0;
    return vm.Host().ClipAlive(self.object->clipId) ? self.object->clipId : 0;
}

// The player's own objects (MovieClip, TextField, Color, Button, drawing), defined with the
// built-in objects, in builtins/.
void InstallPlayerBuiltins(Vm& vm, ScriptEngine& engine);
// A clip, field or button made invisible loses the focus it had.
void FocusHidden(Vm& vm, uint64_t clipId);
// What Selection.getFocus names, or null.
Object* FocusedObject(Vm& vm);

}  // namespace movie::script
