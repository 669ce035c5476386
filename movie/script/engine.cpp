/*
 * Joins the movie's timelines to the script machine. As the timeline runner places and removes
 * objects and reaches frames, its callbacks enter the objects in a table by id and queue jobs;
 * Tick advances the timelines, then drains the queues, timers and sound events in a fixed order,
 * and collects garbage last. The remaining methods are the host that script built-ins call: they
 * look an id up with Find, then read or change the display object or ask the runner to. Id 1 is
 * the root, where walks up through the parents stop.
 */
#include "movie/script/engine.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <variant>

#include "movie/script/clip_events.h"
#include "movie/script/field_layout.h"
#include "movie/text/text_layout.h"

namespace movie::script {

ScriptEngine::ScriptEngine(const Movie& movie, TimelineRunner& runner, TimelineState& root,
                           ScriptOutput output, ScriptLimits limits)
    : movie_(movie), runner_(runner), root_(root), output_(std::move(output)),
      vm_(movie.version, *this, limits) {
    // A movie may carry its own recursion limit, which then replaces the one passed in.
    if (movie.maxRecursion) vm_.LimitRecursion(*movie.maxRecursion);
    // Has to come before the lookup of Stage below, which finds nothing until the built-ins exist.
    InstallPlayerBuiltins(vm_, *this);
    rootObject_ = vm_.Allocate(ObjectKind::Clip, vm_.ClipProto());
    rootObject_->clipId = 1;
    // The root is entered by hand, as it is not an object placed on some other timeline.
    clips_[1] = ClipInfo{rootObject_, nullptr};
    Object* stage = vm_.Lookup("Stage");
    if (stage != nullptr) {
        // The file measures in twips, 20 to a pixel: a stage 11000 wide reads as 550.
        vm_.Hidden(stage, "width", Value::Number(movie.stage.Width() / 20.0), kDontDelete);
        vm_.Hidden(stage, "height", Value::Number(movie.stage.Height() / 20.0), kDontDelete);
    }
    // Done last, so that the first callback already finds the built-ins and the root in place.
    runner_.SetEvents(this);
}

ScriptEngine::~ScriptEngine() {
    // The runner is held by reference and may live on; it must not call back into an engine that
    // is gone.
    runner_.SetEvents(nullptr);
}

// --- timeline events -----------------------------------------------------------------------

Value ScriptEngine::RegisteredClass(uint16_t characterId) {
    // The registry is keyed by export name while callers know only the character's id, so the
    // movie's exports are walked to get from one to the other.
    Value registry = vm_.GetOf(vm_.Global(), "__registeredClasses");
    Value ctor;
    if (!registry.IsObject()) return ctor;
    // A character may be exported under several names; the last of them with a function registered
    // decides.
    for (const auto& [name, id] : movie_.exports) {
        if (id != characterId) continue;
        Value c = vm_.GetOf(registry.object, name);
        if (c.IsObject() && c.object->IsFunction()) ctor = c;
    }
    // Still undefined when no class is registered, which callers test with IsObject.
    return ctor;
}

Object* ScriptEngine::MakeClipObject(DisplayObject& object) {
    Object* proto = vm_.ClipProto();
    // A sprite exported under a registered class name takes that class's prototype. A clip the
    // timeline places looks its class up when it is constructed, after the frame's init actions
    // may have registered it.
    const Value ctor = object.dynamic ? RegisteredClass(object.characterId) : Value{};
    if (ctor.IsObject()) {
        Value p = vm_.GetOf(ctor.object, "prototype");
        // A script can set prototype to something that is no object; the clip then keeps the
        // ordinary clip prototype.
        if (p.IsObject()) proto = p.object;
    }
    Object* o = vm_.Allocate(ObjectKind::Clip, proto);
    o->clipId = object.id;
    if (ctor.IsObject()) {
        // The constructor runs on the clip once its first frame's actions are queued.
        Job job;
        // The job holds the object itself, because the clip is entered in clips_ only after this
        // method returns.
        job.clipId = object.id;
        job.self = o;
        // A marker RunQueue compares with, not the name of a method. It makes RunQueue call the
        // __constructor__ property, which is set below and so is there before the job can run.
        job.method = "\x01constructor";
        Queue(job);
        vm_.Hidden(o, "__constructor__", ctor);
    }
    return o;
}

// Names the new object, gives it a script object if its kind has one, enters it in clips_ and, for
// clips, queues the events of its birth. The entry must be made before QueueClipEvent, which looks
// the id up there.
void ScriptEngine::ObjectAdded(TimelineState&, DisplayObject& object) {
    // Objects placed without a name are named by the order they were made in. Only clips,
    // buttons and edit texts take a number: shapes, morphs and static text are no script objects.
    const bool named = object.character == nullptr ||
                       std::holds_alternative<Sprite>(*object.character) ||
                       std::holds_alternative<Button>(*object.character) ||
                       std::holds_alternative<EditText>(*object.character);
    // The first unnamed object becomes "instance1". Objects made by script are left out and use up
    // no number.
    if (object.name.empty() && !object.dynamic && named)
        object.name = "instance" + std::to_string(++instances_);
    ClipInfo info;
    info.clipActions = object.clipActions;
    // A null character is an empty clip made by script, so it counts as a clip here and above.
    const bool clip = object.character == nullptr || std::holds_alternative<Sprite>(*object.character);
    if (clip) info.object = MakeClipObject(object);
    if (const auto* text = object.character ? std::get_if<EditText>(object.character) : nullptr)
        info.object = MakeTextFieldObject(*text);
    if (info.object && info.object->kind == ObjectKind::TextField) {
        info.object->clipId = object.id;
        // The character's own layout shows the field until a script changes its look.
        if (const auto* field = dynamic_cast<const TextFieldData*>(info.object->data.get()))
            fieldLooks_[object.id] = FieldLook(*field);
    }
    if (const auto* button = object.character ? std::get_if<Button>(object.character) : nullptr) {
        info.button = button;
        // Buttons became objects of their own with version 6; before, scripts see past them.
        if (movie_.version >= 6) {
            // Read from the global object for each button placed, so a prototype the script has
            // changed or replaced by then is the one used.
            Value ctor = vm_.GetOf(vm_.Global(), "Button");
            Value proto = ctor.IsObject() ? vm_.GetOf(ctor.object, "prototype") : Value{};
            info.object =
                vm_.Allocate(ObjectKind::Button, proto.IsObject() ? proto.object : nullptr);
            info.object->clipId = object.id;
        }
    }
    // Entered even without a script object: shapes, and buttons before version 6, have an id that
    // is alive but no object. Child and Parent depend on telling the two apart.
    clips_[object.id] = info;
    if (!clip) return;
    // A placed clip runs its initialize handlers, then (once every clip the placing made has
    // run those) its construct handlers and its class's constructor, all before the frame's
    // actions; its load event waits its turn among them. The clip and the clips its first
    // frame places go in the order they were made.
    if (!object.dynamic && info.object != nullptr) {
        for (const ClipAction& a : ClipActionsWith(info.clipActions, kEventInitialize))
            initializeQueue_.push_back(Job{object.id, a.code, info.object, {}, {}});
        // Queued even when the clip has no construct handlers, since whether its character has a
        // registered class is only known when the job runs.
        Job construct;
        construct.clipId = object.id;
        construct.self = info.object;
        construct.method = "\x01construct";
        constructQueue_.push_back(construct);
    }
    // Goes to the ordinary queue, behind initialize and construct jobs, which RunQueue takes
    // first.
    QueueClipEvent(object.id, kEventLoad, "onLoad");
}

// Returns copies of the actions whose mask includes the event, in their original order; a null
// list gives none. Callers can run script from the result without walking the clip's own list
// meanwhile.
std::vector<ClipAction> ScriptEngine::ClipActionsWith(const std::vector<ClipAction>* actions,
                                                      uint32_t eventFlag) {
    std::vector<ClipAction> out;
    if (actions != nullptr)
        for (const ClipAction& a : *actions)
            if (a.events & eventFlag) out.push_back(a);
    return out;
}

void ScriptEngine::Construct(const Job& job) {
    auto it = clips_.find(job.clipId);
    // An earlier job may have removed the clip since this one was queued.
    if (it == clips_.end()) return;
    for (const ClipAction& a : ClipActionsWith(it->second.clipActions, kEventConstruct))
        vm_.RunBlock(a.code, job.self);
    // Looked up afresh, because the construct handlers just run may have removed the clip.
    auto found = Find(job.clipId);
    if (found.object == nullptr) return;
    const Value ctor = RegisteredClass(found.object->characterId);
    if (!ctor.IsObject()) return;
    Value p = vm_.GetOf(ctor.object, "prototype");
    // The prototype has to be in place before the constructor is called, or the constructor could
    // not use the methods of its own class.
    if (p.IsObject()) job.self->proto = p.object;
    vm_.Hidden(job.self, "__constructor__", ctor);
    vm_.CallHandler(ctor, Value::Obj(job.self), {});
}

void ScriptEngine::ObjectRemoved(DisplayObject& object) {
    auto it = clips_.find(object.id);
    if (it == clips_.end()) return;
    // A copy, since the entry is erased below while its object and handlers are still needed.
    ClipInfo info = it->second;
    if (info.object != nullptr) {
        // While its unload handlers run, the clip still names itself by the path it had.
        const std::string path = TargetPath(object.id, false);
        // Unload jobs carry the object and its path, because by the time they run the id is no
        // longer in clips_. Handlers from the timeline go before the onUnload method.
        if (info.clipActions) {
            for (const ClipAction& a : *info.clipActions) {
                if (a.events & kEventUnload) Queue(Job{object.id, a.code, info.object, {}, path});
            }
        }
        Queue(Job{object.id, nullptr, info.object, "onUnload", path});
    }
    clips_.erase(it);
    vm_.ClipRemoved();
    // The display object still points at its character until the removal completes.
    if (auto made = madeTexts_.find(object.id); made != madeTexts_.end()) {
        // Moved aside rather than destroyed; Tick frees the retired texts after its queues have
        // run.
        retiredTexts_.push_back(std::move(made->second));
        madeTexts_.erase(made);
    }
    drawings_.erase(object.id);
    fieldLooks_.erase(object.id);
}

void ScriptEngine::ActionsReached(TimelineState& state, const ActionBlock& block) {
    // No object is stored: RunQueue looks the clip up when the job's turn comes and drops the
    // actions if the clip has gone by then.
    Queue(Job{state.id, block.code, nullptr, {}, {}});
}

void ScriptEngine::InitActionsReached(const InitActionBlock& block) {
    // A block runs once however often the timeline passes it. Blocks are told apart by address, so
    // they must not move while the engine lives.
    if (!initDone_.insert(&block).second) return;
    // Init actions run before the frame's own actions, in the order the file gives them.
    initQueue_.push_back(Job{1, block.code, nullptr, {}, {}});
}

// Queues the clip's flagged handlers first, then the method of that name. Ids that are gone or
// have no script object are passed over, and an empty method queues handlers only.
void ScriptEngine::QueueClipEvent(uint64_t id, uint32_t eventFlag, const std::string& method) {
    auto it = clips_.find(id);
    if (it == clips_.end() || it->second.object == nullptr) return;
    if (it->second.clipActions) {
        for (const ClipAction& a : *it->second.clipActions)
            if (a.events & eventFlag) Queue(Job{id, a.code, it->second.object, {}, {}});
    }
    if (!method.empty()) Queue(Job{id, nullptr, it->second.object, method, {}});
}

// --- running -------------------------------------------------------------------------------

void ScriptEngine::RunQueue() {
    if (running_) return;  // a job already runs the queue
    running_ = true;
    size_t guard = 0;
    // Bounds one call to 999,999 jobs, so that handlers which keep queuing more cannot hold the
    // player forever.
    while (++guard < 1'000'000) {
        std::deque<Job>* from = nullptr;
        // The choice starts again from the first queue for every job. If a frame action places a
        // clip, that clip's initialize and construct jobs run before the next frame action.
        for (std::deque<Job>* q : {&initQueue_, &initializeQueue_, &constructQueue_, &queue_}) {
            if (!q->empty()) {
                from = q;
                break;
            }
        }
        if (from == nullptr) break;
        // Taken out before it runs, as the job may add to the same queue.
        Job job = std::move(from->front());
        from->pop_front();
        // Once the machine has aborted, remaining jobs are still taken out but not run.
        if (vm_.Aborted()) continue;
        // Only unload jobs carry a path; for others this sets an empty one. It is cleared again
        // after the job.
        if (job.self != nullptr) job.self->lastPath = job.unloadingPath;
        if (job.code && job.self == nullptr) {
            Object* clip = ClipObject(job.clipId);
            if (clip != nullptr) vm_.RunBlock(job.code, clip);
        } else if (job.code) {
            // A clip event handler runs with the clip as its timeline.
            vm_.RunBlock(job.code, job.self);
        } else if (job.method == "\x01construct") {
            // Compared before the general case below, which would otherwise take the marker for a
            // handler's name.
            Construct(job);
        } else if (job.method == "\x01constructor") {
            // Calls the class's function through the property MakeClipObject stored on the clip,
            // with the clip as this.
            vm_.RaiseEvent(Value::Obj(job.self), "__constructor__", {});
        } else if (!job.method.empty() && job.self != nullptr) {
            vm_.RaiseEvent(Value::Obj(job.self), job.method, {});
        }
        if (job.self != nullptr) job.self->lastPath.clear();
    }
    // Already empty after a normal end; this drops what is left when the bound above stopped the
    // loop.
    queue_.clear();
    initQueue_.clear();
    initializeQueue_.clear();
    constructQueue_.clear();
    running_ = false;
}

std::vector<uint64_t> ScriptEngine::LiveClips() const {
    std::vector<uint64_t> ids;
    ids.reserve(clips_.size());
    for (const auto& [id, info] : clips_)
        if (info.object != nullptr) ids.push_back(id);
    // Sorting through reverse iterators puts the highest id first: 3, 1, 7 become 7, 3, 1.
    std::sort(ids.rbegin(), ids.rend());
    return ids;
}

void ScriptEngine::EnterFrameEvents(const std::vector<uint64_t>& ids) {
    // They run before the actions of the frames just entered, newest clip first; only clips
    // that were there before the tick and are still there get one.
    std::deque<Job> frameJobs;
    // The frame actions are set aside, the events queued, and the actions put back behind them.
    // With clips 7 and 3 and actions A and B the order becomes 7, 3, A, B.
    frameJobs.swap(queue_);
    for (uint64_t id : ids) QueueClipEvent(id, kEventEnterFrame, "onEnterFrame");
    for (Job& job : frameJobs) queue_.push_back(std::move(job));
}

void ScriptEngine::RunTimers() {
    // Only timers due now run; one that a handler adds waits for a later frame.
    std::vector<int> due;
    // Ids are gathered instead of iterators, because a handler may add or clear timers and change
    // the list under the loop.
    for (const auto& t : vm_.timers)
        if (t.due <= time_) due.push_back(t.id);
    for (int id : due) {
        auto it = std::find_if(vm_.timers.begin(), vm_.timers.end(),
                               [&](const Vm::Timer& t) { return t.id == id; });
        // A handler run earlier in this loop may have cleared this timer.
        if (it == vm_.timers.end()) continue;
        // A copy, so that the call below does not depend on the list's entry, which the handler
        // may remove.
        Vm::Timer timer = *it;
        if (timer.once) {
            vm_.timers.erase(it);
        } else {
            // Counted from now and not from the old due time, so a late tick brings one call and
            // no burst to catch up. The step is at least 1: an interval of 0 at time 100 is next
            // due at 101. It is set before the handler runs, which may still clear the timer.
            it->due = time_ + std::max(timer.interval, 1.0);
        }
        if (timer.method.empty()) {
            vm_.CallHandler(timer.function, Value{}, timer.args);
        } else {
            // With a method name, timer.function holds the object the method is called on.
            vm_.RaiseEvent(timer.function, timer.method, timer.args);
        }
    }
}

void ScriptEngine::Tick(bool loopRoot) {
    vm_.NewFrame();
    // Taken before the timelines move, so that clips placed in this tick get no enter-frame event
    // until the next one.
    const std::vector<uint64_t> before = LiveClips();
    // The runner calls back into ObjectAdded, ObjectRemoved and ActionsReached from here; they
    // only queue, and no queued job runs until RunQueue.
    runner_.Tick(root_, loopRoot);
    EnterFrameEvents(before);
    RunQueue();
    RunTimers();
    // Timers, and the sound handlers below, can place clips or change frames, so the queues are
    // drained after each.
    RunQueue();
    SoundsEnded();
    RunQueue();
    // Must follow a drained queue: the objects of pending jobs are not among the roots, and a
    // removed clip waiting for its unload would have nothing to keep it alive.
    Collect();
    retiredTexts_.clear();
    ShowTextFields();
}

void ScriptEngine::SoundsEnded() {
    if (sound_ == nullptr || soundEnds_.empty()) {
        if (sound_) sound_->Voices().TakeFinished();
        return;
    }
    // Voices no longer playing either ended, and are among those taken next, or were stopped
    // and wait for nothing. Looked at first, as the mixer may end more meanwhile.
    std::vector<uint64_t> gone;
    for (const auto& [voice, sound] : soundEnds_)
        if (!sound_->Voices().PlayedFrames(voice)) gone.push_back(voice);
    for (uint64_t voice : sound_->Voices().TakeFinished()) {
        auto found = soundEnds_.find(voice);
        // Not all voices have an entry; one without has no sound object waiting for its end.
        if (found == soundEnds_.end()) continue;
        Object* sound = found->second;
        // Erased before the event, since the handler may start another sound and so change the
        // map.
        soundEnds_.erase(found);
        vm_.RaiseEvent(Value::Obj(sound), "onSoundComplete", {});
    }
    // Only after the events: a voice that has just ended is in this list too, and would have lost
    // its entry before its event was raised.
    for (uint64_t voice : gone) soundEnds_.erase(voice);
}

void ScriptEngine::Collect() {
    // Collecting is worth it only once the heap has grown.
    if (vm_.ObjectCount() < allocatedAtLastCollect_ * 2 + 10000) return;
    std::vector<Object*> roots;
    for (const auto& [id, info] : clips_)
        if (info.object) roots.push_back(info.object);
    // A sound still waiting for its end event is kept alive even if no script variable refers to
    // it any more.
    for (const auto& [voice, sound] : soundEnds_) roots.push_back(sound);
    vm_.Collect(roots);
    // Counted after collecting, so the next threshold follows from what survived.
    allocatedAtLastCollect_ = vm_.ObjectCount();
}

// --- clip host -----------------------------------------------------------------------------

Object* ScriptEngine::ClipObject(uint64_t clipId) {
    auto it = clips_.find(clipId);
    // Null both for an unknown id and for an object without a script object; ClipAlive tells these
    // apart.
    return it == clips_.end() ? nullptr : it->second.object;
}

bool ScriptEngine::ClipAlive(uint64_t clipId) const {
    return clips_.count(clipId) != 0;
}

Object* ScriptEngine::Child(uint64_t clipId, std::string_view name) {
    auto found = Find(clipId);
    if (found.timeline == nullptr) return nullptr;
    // Goes from the lowest depth up, so of two children with the same name the lower one answers.
    // One without a script object that is no button is passed over and the search goes on.
    for (auto& [depth, object] : found.timeline->objects) {
        if (!object.name.empty() && SameName(object.name, name, CaseSensitive())) {
            if (Object* o = ClipObject(object.id)) return o;
            // A button without a script object answers for the clip that holds it.
            if (object.character && std::holds_alternative<Button>(*object.character))
                return ClipObject(clipId);
        }
    }
    return nullptr;
}

Object* ScriptEngine::Parent(uint64_t clipId) {
    auto found = Find(clipId);
    if (found.parent == nullptr) return nullptr;
    if (Object* o = ClipObject(found.parent->id)) return o;
    // A button without a script object: its clip is the parent scripts see.
    if (found.parent->id != 1 && clips_.count(found.parent->id) != 0)
        return Parent(found.parent->id);
    return nullptr;
}

Object* ScriptEngine::Root(uint64_t) {
    // All clips share one root, as level 0 is the only level there is.
    return rootObject_;
}

Object* ScriptEngine::Level(int level) {
    return level == 0 ? rootObject_ : nullptr;
}

std::string ScriptEngine::TargetPath(uint64_t clipId, bool slashes) {
    std::vector<std::string> names;
    uint64_t id = clipId;
    // Ends at the root or at an object no longer found; the guard stops a walk that would not end.
    for (int guard = 0; guard < 1000 && id != 1; ++guard) {
        auto found = Find(id);
        if (found.object == nullptr) break;
        names.push_back(found.object->name);
        id = found.parent ? found.parent->id : 1;
    }
    // Built by appending only: GCC 12 at -O3 takes assigning a literal to a string that may be
    // empty for an overlapping copy (-Wrestrict) when building for 32-bit Windows.
    std::string path;
    if (!slashes) path.append("_level0");
    // Names were gathered from the inside out, so they are added in reverse. A clip b within a
    // gives "_level0.a.b", or "/a/b" with slashes.
    for (auto it = names.rbegin(); it != names.rend(); ++it) {
        path.push_back(slashes ? '/' : '.');
        path.append(*it);
    }
    // Only the root, or a clip that cannot be found, gets here with no names; in slash form that
    // is "/".
    if (slashes && path.empty()) path.push_back('/');
    return path;
}

Matrix ScriptEngine::WorldMatrix(uint64_t clipId) {
    Matrix m;
    uint64_t id = clipId;
    for (int guard = 0; guard < 1000 && id != 1; ++guard) {
        auto found = Find(id);
        if (found.object == nullptr) break;
        const Matrix& p = found.object->matrix;
        // The parent's matrix times the one gathered so far, so a point goes through the clip's
        // own matrix first. A clip at 100 in a parent scaled by 2 and moved by 50 ends at 2 * 100
        // + 50 = 250. The result needs its own variable, as each line still reads the old m.
        Matrix r;
        r.a = p.a * m.a + p.c * m.b;
        r.b = p.b * m.a + p.d * m.b;
        r.c = p.a * m.c + p.c * m.d;
        r.d = p.b * m.c + p.d * m.d;
        r.tx = p.a * m.tx + p.c * m.ty + p.tx;
        r.ty = p.b * m.tx + p.d * m.ty + p.ty;
        m = r;
        id = found.parent ? found.parent->id : 1;
    }
    return m;
}

namespace {

// Grows the box to take in a point, rounded to whole twips. The flag, not the box's contents, says
// whether there is a box yet; without it the origin would be part of all bounds.
void Extend(Rect& r, bool& any, double x, double y) {
    const int32_t ix = static_cast<int32_t>(std::lround(x));
    const int32_t iy = static_cast<int32_t>(std::lround(y));
    if (!any) {
        r = Rect{ix, ix, iy, iy};
        any = true;
        return;
    }
    r.xMin = std::min(r.xMin, ix);
    r.xMax = std::max(r.xMax, ix);
    r.yMin = std::min(r.yMin, iy);
    r.yMax = std::max(r.yMax, iy);
}

using DrawingMap = std::unordered_map<uint64_t, ScriptEngine::Drawing>;

// All four corners are needed, because under rotation any of them may be the outermost. The result
// is the upright box around the turned box, which can be larger than the artwork itself.
void AddRect(const Rect& b, const Matrix& w, Rect& r, bool& any) {
    for (double x : {double(b.xMin), double(b.xMax)})
        for (double y : {double(b.yMin), double(b.yMax)})
            Extend(r, any, w.a * x + w.c * y + w.tx, w.b * x + w.d * y + w.ty);
}

// Adds an object and everything nested in it to the box, with m the matrix from the object's
// parent to the wanted space. Nesting deeper than 64 levels is left out.
void AddBounds(const DisplayObject& object, const Matrix& m, Rect& r, bool& any, int depth,
               const DrawingMap& drawings) {
    if (depth > 64) return;
    Matrix local = object.matrix;
    Matrix w;
    // The same product as in WorldMatrix, with the outer matrix on the left.
    w.a = m.a * local.a + m.c * local.b;
    w.b = m.b * local.a + m.d * local.b;
    w.c = m.a * local.c + m.c * local.d;
    w.d = m.b * local.c + m.d * local.d;
    w.tx = m.a * local.tx + m.c * local.ty + m.tx;
    w.ty = m.b * local.tx + m.d * local.ty + m.ty;
    if (object.character != nullptr) {
        // A shape tween reports the bounds of its start shape, whatever its ratio.
        const Shape* shape = std::get_if<Shape>(object.character);
        if (const auto* morph = std::get_if<MorphShape>(object.character)) shape = &morph->start;
        if (shape != nullptr) AddRect(shape->bounds, w, r, any);
        // A field's box as drawn, grown to its text when it sizes itself.
        if (const auto* edit = std::get_if<EditText>(object.character)) {
            // The text layout made while running goes before the one that came with the character;
            // without a layout box the character's own bounds serve.
            const TextLayout* shown = object.liveText ? object.liveText.get() : edit->layout.get();
            AddRect(shown && shown->box ? *shown->box : edit->bounds, w, r, any);
        }
    }
    // What scripts drew on a clip is kept by id, apart from its character, and is measured with
    // the same matrix.
    if (auto drawn = drawings.find(object.id); drawn != drawings.end() && drawn->second.any)
        AddRect(drawn->second.bounds, w, r, any);
    if (object.sprite)
        for (const auto& [d, child] : object.sprite->objects)
            AddBounds(child, w, r, any, depth + 1, drawings);
}

}  // namespace

Rect ScriptEngine::Bounds(uint64_t clipId, uint64_t spaceId) {
    auto found = Find(clipId);
    Rect r;
    bool any = false;
    if (found.timeline) {
        // The clip's contents in its own space, then into the requested one.
        Matrix toSpace;
        // For the clip's own space the identity is already right.
        if (spaceId != clipId) {
            const Matrix a = WorldMatrix(clipId);
            const Matrix s = WorldMatrix(spaceId);
            const double det = s.a * s.d - s.b * s.c;
            // A space scaled to nothing has no inverse; toSpace then stays the identity.
            if (det != 0) {
                Matrix inv{s.d / det, -s.b / det, -s.c / det, s.a / det, 0, 0};
                // Moves the space's own origin back to zero, scaled by the inverse already made.
                inv.tx = -(inv.a * s.tx + inv.c * s.ty);
                inv.ty = -(inv.b * s.tx + inv.d * s.ty);
                // Out of the clip to the stage, then by the inverse into the wanted space. With a
                // space scaled by 2 and moved to 100, a clip at 300 on the stage comes to 0.5 *
                // 300 - 50 = 100.
                toSpace.a = inv.a * a.a + inv.c * a.b;
                toSpace.b = inv.b * a.a + inv.d * a.b;
                toSpace.c = inv.a * a.c + inv.c * a.d;
                toSpace.d = inv.b * a.c + inv.d * a.d;
                toSpace.tx = inv.a * a.tx + inv.c * a.ty + inv.tx;
                toSpace.ty = inv.b * a.tx + inv.d * a.ty + inv.ty;
            }
        }
        for (const auto& [d, child] : found.timeline->objects)
            AddBounds(child, toSpace, r, any, 0, drawings_);
        // The loop above covers only the children; the clip's own drawing is added here.
        if (auto drawn = drawings_.find(clipId); drawn != drawings_.end() && drawn->second.any)
            AddRect(drawn->second.bounds, toSpace, r, any);
    } else if (found.object) {
        FieldLayout(clipId);  // a field's box follows what scripts just set
        // AddBounds applies the object's own matrix, so the box comes out in the parent's space,
        // the one the size properties ask for.
        AddBounds(*found.object, Matrix{}, r, any, 0, drawings_);
    }
    // Marks an empty clip. Callers must test xMin for this value before they use the box.
    if (!any) return Rect{0x7ffffff, 0x7ffffff, 0x7ffffff, 0x7ffffff};
    return r;
}

// Reads a property by its number and gives false for numbers it does not know. The root has no
// display object, so it answers with the identity matrix, full alpha and visible.
bool ScriptEngine::GetClipProperty(uint64_t clipId, int index, Value& out) {
    auto found = Find(clipId);
    const DisplayObject* o = found.object;
    const TimelineState* t = found.timeline;
    auto twips = [](double v) { return Value::Number(std::round(v) / 20.0); };
    Matrix m = o ? o->matrix : Matrix{};
    if (index <= 1) {
        // SetClipProperty subtracts the same shift, so a position reads back as it was written.
        const auto [dx, dy] = GrownFieldShift(clipId);
        out = twips(index == 0 ? m.tx + dx : m.ty + dy);
        return true;
    }
    switch (index) {
        // The length of the matrix's first column, which rotation does not change: a = 0, b = 2 is
        // a clip turned by 90 degrees at 200 percent. The next case does the same with the second
        // column.
        case 2: out = Value::Number(std::sqrt(m.a * m.a + m.b * m.b) * 100); return true;
        case 3: out = Value::Number(std::sqrt(m.c * m.c + m.d * m.d) * 100); return true;
        // Frames are stored from 0 and shown to scripts from 1.
        case 4: out = Value::Number(t ? t->currentFrame + 1 : 1); return true;
        case 5: out = Value::Number(t ? t->frameCount : 1); return true;
        case 6: out = Value::Number(o ? o->colorTransform.mul[3] * 100 : 100); return true;
        case 7: out = Value::Bool(o ? o->visible : true); return true;
        case 8:
        case 9: {
            // Size is measured in the parent's space, so it includes the clip's own scale and
            // rotation. The root, having no parent, is measured in its own.
            Rect b = Bounds(clipId, found.parent ? found.parent->id : clipId);
            if (b.xMin == 0x7ffffff) {
                out = Value::Number(0);
            } else {
                out = twips(index == 8 ? b.Width() : b.Height());
            }
            return true;
        }
        // The angle of the first column: a = 0, b = 1 gives 90.
        case 10: out = Value::Number(std::atan2(m.b, m.a) * 180 / std::numbers::pi); return true;
        case 11: out = Value::Str(TargetPath(clipId, true)); return true;
        case 12: out = Value::Number(t ? t->frameCount : 1); return true;
        case 13: out = Value::Str(o ? o->name : ""); return true;
        case 14: out = Value::Str(""); return true;
        case 15: out = Value::Str(""); return true;
        case 16: out = Value::Number(1); return true;
        case 17: out = Value::Bool(true); return true;
        case 18: out = Value::Number(5); return true;
        case 19: out = Value::Str("HIGH"); return true;
        case 20: out = Value::Number(PointerIn(clipId).first); return true;
        case 21: out = Value::Number(PointerIn(clipId).second); return true;
        default: return false;
    }
}

bool ScriptEngine::SetClipProperty(uint64_t clipId, int index, const Value& value) {
    auto found = Find(clipId);
    DisplayObject* o = found.object;
    const double n = vm_.ToNumber(value);
    // Handled before the test for a display object; on the root the write is accepted and has no
    // effect.
    if (index == 13) {
        if (o) o->name = vm_.ToString(value);
        return true;
    }
    // Read-only properties and the ones the main timeline does not have ignore a write.
    if (o == nullptr) return index < 22;
    if (index <= 3 || index == 6 || (index >= 8 && index <= 10)) o->scriptTransformed = true;
    Matrix& m = o->matrix;
    // The matrix holds no separate scale or angle, so both are worked out from it before any part
    // is changed.
    const double xscale = std::sqrt(m.a * m.a + m.b * m.b);
    const double yscale = std::sqrt(m.c * m.c + m.d * m.d);
    const double rotation = std::atan2(m.b, m.a);
    if (index <= 1) {
        const auto [dx, dy] = GrownFieldShift(clipId);
        if (std::isfinite(n)) {
            double& at = index == 0 ? m.tx : m.ty;
            // Kept in whole twips: with no shift, 10.03 becomes 200.6, is stored as 201 and reads
            // back as 10.05.
            at = std::round(n * 20 - (index == 0 ? dx : dy));
        }
        return true;
    }
    switch (index) {
        case 2:
        case 3: {
            if (!std::isfinite(n)) return true;
            const double s = n / 100;
            if (index == 2) {
                // Keeps the column's direction and replaces its length, so rotation survives a
                // change of scale.
                m.a = std::cos(rotation) * s;
                m.b = std::sin(rotation) * s;
            } else {
                // The second column has its own angle, which differs from the rotation when the
                // clip is skewed. Using it keeps the skew while only the length changes.
                const double skew = std::atan2(-m.c, m.d);
                m.c = -std::sin(skew) * s;
                m.d = std::cos(skew) * s;
            }
            return true;
        }
        case 6: if (std::isfinite(n)) o->colorTransform.mul[3] = n / 100; return true;
        case 7:
            o->visible = vm_.ToBool(value);
            // A hidden object may hold the focus, so the focus code is told.
            if (!o->visible) FocusHidden(vm_, clipId);
            return true;
        case 8:
        case 9: {
            if (!std::isfinite(n) || n < 0) return true;
            Rect b = Bounds(clipId, found.parent ? found.parent->id : clipId);
            const double current = (index == 8 ? b.Width() : b.Height()) / 20.0;
            // Nothing to scale, and dividing by a size of 0 would spoil the matrix.
            if (b.xMin == 0x7ffffff || current == 0) return true;
            // A clip 100 wide set to 150 has its first column multiplied by 1.5, on top of the
            // scale it had.
            const double f = n / current;
            if (index == 8) m.a *= f, m.b *= f;
            else m.c *= f, m.d *= f;
            return true;
        }
        case 10: {
            if (!std::isfinite(n)) return true;
            // Whole turns are dropped first: 450 becomes 90.
            const double r = std::fmod(n, 360.0) * std::numbers::pi / 180;
            // Both columns are rebuilt from the one angle, with the lengths measured before the
            // change.
            m.a = std::cos(r) * xscale;
            m.b = std::sin(r) * xscale;
            m.c = -std::sin(r) * yscale;
            m.d = std::cos(r) * yscale;
            return true;
        }
        default:
            return index < 22;
    }
}

void ScriptEngine::GotoFrame(uint64_t clipId, int64_t frame, bool play) {
    auto found = Find(clipId);
    TimelineState* t = found.timeline;
    if (t == nullptr) return;
    // A frame before the first is ignored; one past the last shows the last.
    if (frame < 0) return;
    // With 10 frames, counted from 0, a request for 25 goes to 9.
    frame = std::min<int64_t>(frame, t->frameCount - 1);
    runner_.Goto(*t, static_cast<uint32_t>(frame), play, true);
}

void ScriptEngine::StopAllSounds() {
    if (sound_) sound_->StopAll();
}

bool ScriptEngine::GotoLabel(uint64_t clipId, std::string_view label, bool play) {
    auto found = Find(clipId);
    TimelineState* t = found.timeline;
    if (t == nullptr) return false;
    for (const auto& [name, frame] : t->timeline->labels) {
        if (SameLabel(name, label)) {
            // Labels hold frames counted from 0, as GotoFrame expects, so nothing is subtracted.
            GotoFrame(clipId, frame, play);
            return true;
        }
    }
    return false;
}

void ScriptEngine::SetPlaying(uint64_t clipId, bool playing) {
    auto found = Find(clipId);
    if (found.timeline) found.timeline->playing = playing;
}

uint32_t ScriptEngine::CurrentFrame(uint64_t clipId) {
    auto found = Find(clipId);
    return found.timeline ? found.timeline->currentFrame : 0;
}

uint32_t ScriptEngine::TotalFrames(uint64_t clipId) {
    auto found = Find(clipId);
    return found.timeline ? found.timeline->frameCount : 1;
}

uint32_t ScriptEngine::LoadedFrames(uint64_t clipId) {
    // All frames count as loaded, so a movie that waits for its loading to finish goes on at once.
    return TotalFrames(clipId);
}

uint32_t ScriptEngine::ByteSize(uint64_t clipId) {
    // The root answers with the whole file's length, a sprite with the bytes of its tags, and
    // anything else with 0.
    if (clipId == 1) return movie_.fileLength;
    auto found = Find(clipId);
    const Character* c = found.object ? found.object->character : nullptr;
    const auto* sprite = c ? std::get_if<Sprite>(c) : nullptr;
    return sprite ? sprite->tagBytes : 0;
}

void ScriptEngine::Request(const std::string& url, const std::string& target) {
    // Outputs are optional callbacks; where none is set the call is dropped, as in Trace and
    // Report.
    if (output_.request) output_.request(url, target);
}

void ScriptEngine::Trace(const std::string& line) {
    if (output_.trace) output_.trace(line);
}

void ScriptEngine::Report(const std::string& message) {
    if (output_.report) output_.report(message);
}

// Runs a frame's actions on the clip at once, neither moving the playhead nor going through the
// queue. The frame may be a number or a label.
void ScriptEngine::CallFrame(uint64_t clipId, const Value& frame) {
    auto found = Find(clipId);
    TimelineState* t = found.timeline;
    if (t == nullptr) return;
    int64_t index = -1;
    if (frame.IsString()) {
        // Text that reads as a number is a frame number, so "5" means index 4; other text is
        // looked up as a label.
        const double n = StringToNumber(frame.Text(), vm_.Version());
        if (!std::isnan(n)) {
            index = static_cast<int64_t>(n) - 1;
        } else {
            for (const auto& [name, f] : t->timeline->labels)
                if (SameLabel(name, frame.Text())) index = f;
        }
    } else if (frame.IsObject()) {
        // An object is turned into text first and then treated as text would be.
        CallFrame(clipId, Value::Str(vm_.ToString(frame)));
        return;
    } else {
        index = static_cast<int64_t>(ToInt32(vm_.ToNumber(frame))) - 1;
    }
    // Also catches a label that was not found, which leaves the index at -1.
    if (index < 0 || index >= static_cast<int64_t>(t->timeline->frames.size())) return;
    Object* clip = ClipObject(clipId);
    for (const ActionBlock& block : t->timeline->frames[static_cast<size_t>(index)].actions)
        vm_.RunBlock(block.code, clip);
}

Object* ScriptEngine::Duplicate(uint64_t clipId, const std::string& name, int32_t depth,
                                Object* init) {
    auto found = Find(clipId);
    // The root has no parent to hold a copy.
    if (found.object == nullptr || found.parent == nullptr) return nullptr;
    if (depth < -16384 || depth > 2130690044) return nullptr;
    // Taken out before placing, as a new object on the parent's list, perhaps at the same depth,
    // could leave found.object pointing at something no longer there.
    const DisplayObject source = [&] {
        DisplayObject copy;
        copy.characterId = found.object->characterId;
        copy.character = found.object->character;
        copy.matrix = found.object->matrix;
        copy.colorTransform = found.object->colorTransform;
        copy.clipActions = found.object->clipActions;
        copy.visible = found.object->visible;
        return copy;
    }();
    TimelineState* parent = found.parent;
    // Depths seen by scripts are shifted by kScriptDepthOffset on the display list, which leaves
    // room for timeline objects below script depth 0.
    DisplayObject* made = runner_.PlaceDynamic(*parent, depth + kScriptDepthOffset, source.character,
                                               source.characterId, name);
    if (made == nullptr) return nullptr;
    made->matrix = source.matrix;
    made->colorTransform = source.colorTransform;
    made->visible = source.visible;
    made->clipActions = source.clipActions;
    // Placing the copy has already entered it in clips_ without handlers, so the table's entry is
    // given them as well.
    auto info = clips_.find(made->id);
    if (info != clips_.end()) info->second.clipActions = source.clipActions;
    // The copy starts with what the original drew.
    if (auto drawn = drawings_.find(clipId); drawn != drawings_.end())
        drawings_[made->id] = drawn->second;
    Object* o = ClipObject(made->id);
    if (o && init) {
        // Set while the class's constructor is still only queued, so the constructor can already
        // read these values.
        for (const auto& name : vm_.EnumerableNames(init)) vm_.SetOf(o, name, vm_.GetOf(init, name));
    }
    return o;
}

void ScriptEngine::RemoveClip(uint64_t clipId) {
    auto found = Find(clipId);
    if (found.object == nullptr || found.parent == nullptr) return;
    // Only clips at script depths 0 to 2130690031 can go: not the timeline's, nor the few
    // highest depths a script may still create clips at (up to 2130690044).
    const int32_t depth = found.object->depth - kScriptDepthOffset;
    if (depth < 0 || depth >= 2130690032) return;
    runner_.RemoveAt(*found.parent, found.object->depth);
}

Object* ScriptEngine::AttachMovie(uint64_t clipId, const std::string& linkage,
                                  const std::string& name, int32_t depth, Object* init) {
    auto found = Find(clipId);
    if (found.timeline == nullptr) return nullptr;
    uint16_t id = 0;
    for (const auto& [n, c] : movie_.exports)
        if (SameLabel(n, linkage)) id = c;
    // 0 stands for a linkage name that was not found.
    const Character* character = id ? movie_.Find(id) : nullptr;
    if (character == nullptr) return nullptr;
    DisplayObject* made =
        runner_.PlaceDynamic(*found.timeline, depth + kScriptDepthOffset, character, id, name);
    if (made == nullptr) return nullptr;
    Object* o = ClipObject(made->id);
    // As in Duplicate, the values are there before the queued constructor runs.
    if (o && init) {
        for (const auto& n : vm_.EnumerableNames(init)) vm_.SetOf(o, n, vm_.GetOf(init, n));
    }
    return o;
}

Object* ScriptEngine::CreateEmpty(uint64_t clipId, const std::string& name, int32_t depth) {
    auto found = Find(clipId);
    if (found.timeline == nullptr) return nullptr;
    // With no character, ObjectAdded treats the new object as an empty clip.
    DisplayObject* made =
        runner_.PlaceDynamic(*found.timeline, depth + kScriptDepthOffset, nullptr, 0, name);
    return made ? ClipObject(made->id) : nullptr;
}

int32_t ScriptEngine::Depth(uint64_t clipId) {
    auto found = Find(clipId);
    // Undoes the shift made when placing. The root has no display object and reports the lowest
    // value.
    return found.object ? found.object->depth - kScriptDepthOffset : -kScriptDepthOffset;
}

bool ScriptEngine::SwapDepths(uint64_t clipId, const Value& target) {
    auto found = Find(clipId);
    if (found.object == nullptr || found.parent == nullptr) return false;
    int32_t to = 0;
    // Undefined swaps nothing; a text is first a path to a clip, read from this one.
    if (target.IsUndefined()) return false;
    Value with = target;
    if (target.IsString()) {
        // Resolving a path needs an activation, so a bare one is made with this clip as its
        // starting point. Text that leads to no clip falls through and is read as a depth, so "5"
        // still works.
        Activation act;
        act.target = act.baseClip = ClipObject(clipId);
        act.self = Value::Obj(act.target);
        act.version = vm_.Version();
        Object* named = act.target ? vm_.ResolvePath(act, act.target, target.Text()) : nullptr;
        if (named != nullptr && named->kind == ObjectKind::Clip) with = Value::Obj(named);
    }
    // A clip swaps with a text field or a button as with another clip: all are objects on the
    // display list.
    if (with.IsObject() &&
        (with.object->kind == ObjectKind::Clip || with.object->kind == ObjectKind::TextField ||
         with.object->kind == ObjectKind::Button)) {
        auto other = Find(with.object->clipId);
        // Depths only have meaning within one parent, so objects on different timelines do not
        // swap.
        if (other.object == nullptr || other.parent != found.parent) return false;
        // Taken from the display list and so already shifted; a depth given by the script gets the
        // offset in the other branch.
        to = other.object->depth;
    } else {
        // Depths are 32-bit integers (NaN reads as 0), kept to the range clips may use.
        const double n = static_cast<double>(ToInt32(vm_.ToNumber(target)));
        to = static_cast<int32_t>(std::clamp(n, -16384.0, 2130690044.0)) + kScriptDepthOffset;
    }
    runner_.SwapDepths(*found.parent, found.object->depth, to);
    // Swapping makes a timeline object the script's: frames no longer move it (a RemoveObject
    // at a timeline depth still takes it away).
    auto moved = found.parent->objects.find(to);
    if (moved != found.parent->objects.end()) moved->second.dynamic = true;
    return true;
}

int32_t ScriptEngine::NextHighestDepth(uint64_t clipId) {
    auto found = Find(clipId);
    if (found.timeline == nullptr || found.timeline->objects.empty()) return 0;
    // The display list is ordered by depth, so its last entry is the highest.
    const int32_t top = found.timeline->objects.rbegin()->first - kScriptDepthOffset;
    // If only timeline objects are there the top is negative and the answer is 0; with a top of 4
    // it is 5.
    return std::max(0, top + 1);
}

Object* ScriptEngine::InstanceAtDepth(uint64_t clipId, int32_t depth) {
    auto found = Find(clipId);
    if (found.timeline == nullptr) return nullptr;
    auto it = found.timeline->objects.find(depth + kScriptDepthOffset);
    if (it == found.timeline->objects.end()) return nullptr;
    // A shape or static text has no script object of its own: it answers for its parent.
    const Character* c = it->second.character;
    if (c != nullptr && (std::holds_alternative<Shape>(*c) || std::holds_alternative<MorphShape>(*c) ||
                         std::holds_alternative<StaticText>(*c) || std::holds_alternative<Bitmap>(*c)))
        return ClipObject(clipId);
    // Still null for an object that has an id but no script object, such as a button before
    // version 6.
    return ClipObject(it->second.id);
}

}  // namespace movie::script
