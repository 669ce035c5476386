// The pointer and the keyboard, as the host passes them on: Key and Mouse listeners, the clip
// events that every clip hears (mouse and key events), the button handlers of clips (onPress,
// onRelease, onReleaseOutside, onRollOver, onRollOut) under the pointer, and buttons: the state
// they show, their actions and their handlers.
#include <algorithm>
#include <vector>

#include "movie/button/hit_area.h"
#include "movie/script/clip_events.h"
#include "movie/script/engine.h"

namespace movie::script {

namespace {

constexpr uint32_t kButtonEvents = kEventPress | kEventRelease | kEventReleaseOutside |
                                   kEventRollOver | kEventRollOut | kEventDragOver | kEventDragOut;
constexpr const char* kButtonMethods[] = {"onPress",   "onRelease",  "onReleaseOutside",
                                          "onRollOver", "onRollOut", "onDragOver",
                                          "onDragOut"};

// A key-press handler names a few keys by codes of its own; the rest by their character.
int KeyPressCode(int code, int ascii) {
    switch (code) {
        case 37: return 1;   // left
        case 39: return 2;   // right
        case 36: return 3;   // home
        case 35: return 4;   // end
        case 45: return 5;   // insert
        case 46: return 6;   // delete
        case 8: return 8;    // backspace
        case 13: return 13;  // enter
        case 38: return 14;  // up
        case 40: return 15;  // down
        case 33: return 16;  // page up
        case 34: return 17;  // page down
        case 9: return 18;   // tab
        case 27: return 19;  // escape
        default: return ascii;
    }
}

}  // namespace

void ScriptEngine::QueueEveryClip(uint32_t eventFlag, const std::string& method) {
    std::vector<uint64_t> ids;
    ids.reserve(clips_.size());
    for (const auto& [id, info] : clips_)
        if (info.object != nullptr) ids.push_back(id);
    std::sort(ids.rbegin(), ids.rend());
    for (uint64_t id : ids) QueueClipEvent(id, eventFlag, method);
}

void ScriptEngine::Broadcast(const char* source, const char* message) {
    Object* broadcaster = vm_.Lookup(source);
    if (broadcaster == nullptr) return;
    Value name = Value::Str(message);
    vm_.RaiseEvent(Value::Obj(broadcaster), "broadcastMessage", Args(&name, 1));
}

namespace {

// The transitions of the pointer, for clips and buttons alike.
constexpr PointerTransition kRollOver{kEventRollOver, "onRollOver", kCondIdleToOverUp, kButtonOver};
constexpr PointerTransition kRollOut{kEventRollOut, "onRollOut", kCondOverUpToIdle, kButtonUp};
constexpr PointerTransition kPress{kEventPress, "onPress", kCondOverUpToOverDown, kButtonDown};
constexpr PointerTransition kRelease{kEventRelease, "onRelease", kCondOverDownToOverUp,
                                     kButtonOver};
constexpr PointerTransition kReleaseOutside{kEventReleaseOutside, "onReleaseOutside",
                                            kCondOutDownToIdle, kButtonUp};
// Held and dragged off, a button shows its over state until the pointer comes back.
constexpr PointerTransition kDragOut{kEventDragOut, "onDragOut", kCondOverDownToOutDown,
                                     kButtonOver};
constexpr PointerTransition kDragOver{kEventDragOver, "onDragOver", kCondOutDownToOverDown,
                                      kButtonDown};
// A menu's press leaves one button for the next.
constexpr PointerTransition kMenuLeave{kEventDragOut, "onDragOut", kCondOverDownToIdle, kButtonUp};
constexpr PointerTransition kMenuEnter{kEventDragOver, "onDragOver", kCondIdleToOverDown,
                                       kButtonDown};

}  // namespace

uint64_t ScriptEngine::ButtonClipUnderPointer() {
    const auto handles = [&](uint64_t id) {
        auto it = clips_.find(id);
        if (it == clips_.end() || it->second.object == nullptr) return false;
        if (it->second.clipActions) {
            for (const ClipAction& a : *it->second.clipActions)
                if (a.events & kButtonEvents) return true;
        }
        for (const char* method : kButtonMethods)
            if (vm_.GetOf(it->second.object, method).IsObject()) return true;
        return false;
    };
    const double x = vm_.input.pointerX, y = vm_.input.pointerY;
    const auto hitsButton = [&](const DisplayObject& object, const Button& button) {
        auto it = clips_.find(object.id);
        if (it == clips_.end()) return false;
        if (it->second.object != nullptr && !vm_.ToBool(vm_.GetOf(it->second.object, "enabled")))
            return false;
        const auto [px, py] = PointerIn(object.id);
        return InButtonHitArea(movie_, button, px * 20, py * 20);
    };
    // Topmost first: higher depths cover lower ones, and a clip that handles the pointer itself
    // takes it from the clips inside it, as the player does.
    size_t guard = 0;
    const auto visit = [&](auto&& self, TimelineState& timeline) -> uint64_t {
        for (auto it = timeline.objects.rbegin(); it != timeline.objects.rend(); ++it) {
            DisplayObject& object = it->second;
            if (!object.sprite || !object.visible || ++guard > 100'000) continue;
            if (const auto* button =
                    object.character ? std::get_if<Button>(object.character) : nullptr) {
                if (hitsButton(object, *button)) return object.id;
                continue;
            }
            if (handles(object.id)) {
                const Rect r = Bounds(object.id, 1);
                if (x >= r.xMin && x < r.xMax && y >= r.yMin && y < r.yMax) return object.id;
                continue;
            }
            if (const uint64_t inside = self(self, *object.sprite)) return inside;
        }
        return 0;
    };
    return visit(visit, root_);
}

bool ScriptEngine::TracksAsMenu(uint64_t id) {
    auto it = clips_.find(id);
    if (it == clips_.end()) return false;
    Object* o = it->second.object;
    if (o != nullptr && o->Find("trackAsMenu") != nullptr)
        return vm_.ToBool(vm_.GetOf(o, "trackAsMenu"));
    return it->second.button != nullptr && it->second.button->trackAsMenu;
}

void ScriptEngine::Transit(uint64_t id, const PointerTransition& transition) {
    auto it = clips_.find(id);
    if (it == clips_.end()) return;
    if (it->second.button == nullptr) {
        QueueClipEvent(id, transition.clipEvent, transition.method);
        return;
    }
    auto found = Find(id);
    if (found.object == nullptr || found.parent == nullptr) return;
    // A button's actions are its parent's script: they run on that timeline.
    for (const ButtonAction& action : it->second.button->actions)
        if (action.conditions & transition.condition)
            Queue(Job{found.parent->id, action.code, nullptr, {}, {}});
    if (it->second.object != nullptr)
        Queue(Job{id, nullptr, it->second.object, transition.method, {}});
    if (sound_) sound_->ButtonTransition(*it->second.button, transition.condition);
    runner_.ShowButtonState(*found.object, transition.state);
}

void ScriptEngine::PointerMoved(double x, double y) {
    vm_.input.pointerX = x;
    vm_.input.pointerY = y;
    Broadcast("Mouse", "onMouseMove");
    QueueEveryClip(kEventMouseMove, "onMouseMove");
    const uint64_t over = ButtonClipUnderPointer();
    if (menuHeld_) {
        if (over != pressed_) {
            if (pressed_ != 0) Transit(pressed_, kMenuLeave);
            pressed_ = over != 0 && TracksAsMenu(over) ? over : 0;
            if (pressed_ != 0) Transit(pressed_, kMenuEnter);
        }
    } else if (pressed_ != 0) {
        // A pressed clip keeps the pointer: leaving and coming back are drags, not rolls.
        const bool inside = over == pressed_;
        if (inside != pressedInside_) {
            Transit(pressed_, inside ? kDragOver : kDragOut);
            pressedInside_ = inside;
        }
    } else if (over != pointerOver_) {
        if (pointerOver_ != 0) Transit(pointerOver_, kRollOut);
        if (over != 0) Transit(over, kRollOver);
        pointerOver_ = over;
    }
    RunQueue();
}

void ScriptEngine::PointerButton(bool down) {
    if (down == vm_.input.buttonDown) return;
    vm_.input.buttonDown = down;
    Broadcast("Mouse", down ? "onMouseDown" : "onMouseUp");
    QueueEveryClip(down ? kEventMouseDown : kEventMouseUp, down ? "onMouseDown" : "onMouseUp");
    const uint64_t over = ButtonClipUnderPointer();
    if (down) {
        pressed_ = over;
        pressedInside_ = true;
        pointerOver_ = over;
        menuHeld_ = over != 0 && TracksAsMenu(over);
        if (over != 0) Transit(over, kPress);
    } else {
        if (pressed_ != 0) {
            if (over == pressed_) {
                Transit(pressed_, kRelease);
            } else {
                // Released elsewhere, the clip ends up as if the pointer had rolled out of it.
                Transit(pressed_, kReleaseOutside);
            }
        }
        pointerOver_ = over == pressed_ ? over : 0;
        pressed_ = 0;
        menuHeld_ = false;
    }
    RunQueue();
}

void ScriptEngine::KeyChanged(int code, int ascii, bool down) {
    if (code < 0 || code > 255) return;
    vm_.input.keyDown[static_cast<size_t>(code)] = down;
    vm_.input.lastCode = code;
    vm_.input.lastAscii = ascii;
    Broadcast("Key", down ? "onKeyDown" : "onKeyUp");
    QueueEveryClip(down ? kEventKeyDown : kEventKeyUp, "");
    // A button hears the keys only while it has the focus.
    if (Object* focus = FocusedObject(vm_); focus != nullptr && focus->kind == ObjectKind::Button)
        Queue(Job{focus->clipId, nullptr, focus, down ? "onKeyDown" : "onKeyUp", {}});
    if (down) {
        // onClipEvent(keyPress "...") answers only its own key.
        const int pressCode = KeyPressCode(code, ascii);
        std::vector<uint64_t> ids;
        for (const auto& [id, info] : clips_)
            if (info.object != nullptr && info.clipActions) ids.push_back(id);
        std::sort(ids.rbegin(), ids.rend());
        for (uint64_t id : ids) {
            const ClipInfo& info = clips_[id];
            for (const ClipAction& a : *info.clipActions)
                if ((a.events & kEventKeyPress) && a.keyCode == pressCode && pressCode != 0)
                    Queue(Job{id, a.code, info.object, {}, {}});
        }
        ButtonKeyPress(pressCode);
    }
    RunQueue();
}

void ScriptEngine::ButtonKeyPress(int pressCode) {
    if (pressCode <= 0 || pressCode > 127) return;
    std::vector<uint64_t> ids;
    for (const auto& [id, info] : clips_)
        if (info.button != nullptr) ids.push_back(id);
    std::sort(ids.rbegin(), ids.rend());
    for (uint64_t id : ids) {
        auto found = Find(id);
        if (found.parent == nullptr) continue;
        for (const ButtonAction& action : clips_[id].button->actions)
            if (action.keyCode == pressCode)
                Queue(Job{found.parent->id, action.code, nullptr, {}, {}});
    }
}

std::pair<double, double> ScriptEngine::PointerIn(uint64_t clipId) {
    const Matrix m = WorldMatrix(clipId);
    const double det = m.a * m.d - m.b * m.c;
    if (det == 0) return {0, 0};
    const double dx = vm_.input.pointerX - m.tx, dy = vm_.input.pointerY - m.ty;
    return {(m.d * dx - m.c * dy) / det / 20, (m.a * dy - m.b * dx) / det / 20};
}

}  // namespace movie::script
