#pragma once
// Drives a movie's scripts: listens to the timeline, keeps one script object per clip, queues
// frame actions and clip events and runs them in the player's order, and carries out what
// scripts ask of the display list. This is the only place where scripts meet the timeline.

#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "movie/display.h"
#include "movie/model.h"
#include "movie/script/text_field.h"
#include "movie/script/vm.h"
#include "movie/timeline.h"

namespace movie::script {

// Where a movie's trace lines and recorded requests go.
struct ScriptOutput {
    std::function<void(const std::string&)> trace;
    std::function<void(const std::string& url, const std::string& target)> request;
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
    void SetPlaying(uint64_t clipId, bool playing) override;
    uint32_t CurrentFrame(uint64_t clipId) override;
    uint32_t TotalFrames(uint64_t clipId) override;
    uint32_t LoadedFrames(uint64_t clipId) override;
    void Request(const std::string& url, const std::string& target) override;
    void Trace(const std::string& line) override;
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
    const Movie& LoadedMovie() const { return movie_; }

    // Text fields (engine_text.cpp).
    Object* CreateTextField(uint64_t clipId, const std::string& name, int32_t depth, double x,
                            double y, double width, double height);
    // The extent of the field's text as laid out in its box, in pixels.
    std::pair<double, double> TextFieldExtent(uint64_t id, const TextFieldData& field);

  private:
    struct Job {
        uint64_t clipId = 0;
        ActionCode code;  // frame actions or a clip event handler
        Object* self = nullptr;  // for method events: the clip object (kept even once removed)
        std::string method;      // a method event: onLoad, onUnload ...
    };
    struct ClipInfo {
        Object* object = nullptr;
        const std::vector<ClipAction>* clipActions = nullptr;
    };

    void Queue(Job job) { queue_.push_back(std::move(job)); }
    void QueueClipEvent(uint64_t id, uint32_t eventFlag, const std::string& method);
    void RunTimers();
    void EnterFrameEvents();
    void Collect();
    Object* MakeClipObject(DisplayObject& object);
    Object* MakeTextFieldObject(const EditText& text);
    TimelineRunner::Found Find(uint64_t id) { return runner_.Find(id); }
    bool CaseSensitive() const { return movie_.version >= 7; }

    const Movie& movie_;
    TimelineRunner& runner_;
    TimelineState& root_;
    ScriptOutput output_;
    Vm vm_;
    Object* rootObject_ = nullptr;
    std::unordered_map<uint64_t, ClipInfo> clips_;
    std::deque<Job> queue_;
    std::deque<Job> initQueue_;
    std::unordered_set<const InitActionBlock*> initDone_;
    double time_ = 0;
    uint64_t instances_ = 0;
    size_t allocatedAtLastCollect_ = 0;
    bool running_ = false;
    // The characters of fields scripts made, by display object: they live as long as it does.
    std::unordered_map<uint64_t, std::shared_ptr<const Character>> madeTexts_;
    std::vector<std::shared_ptr<const Character>> retiredTexts_;  // freed after the tick
};

void InstallMovieClipBuiltins(Vm& vm, ScriptEngine& engine);
// TextField, TextFormat and Selection; after the MovieClip ones (createTextField joins them).
void InstallTextFieldBuiltins(Vm& vm);

}  // namespace movie::script
