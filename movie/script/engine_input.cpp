// The pointer and the keyboard, as the host passes them on: Key and Mouse listeners, the clip
// events that every clip hears (mouse and key events), and the button handlers of clips
// (onPress, onRelease, onReleaseOutside, onRollOver, onRollOut) under the pointer.
#include <algorithm>
#include <vector>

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
    vm_.CallMethod(Value::Obj(broadcaster), "broadcastMessage", Args(&name, 1));
}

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
    // Topmost first: higher depths cover lower ones, and a clip that handles the pointer itself
    // takes it from the clips inside it, as the player does.
    size_t guard = 0;
    const auto visit = [&](auto&& self, TimelineState& timeline) -> uint64_t {
        for (auto it = timeline.objects.rbegin(); it != timeline.objects.rend(); ++it) {
            DisplayObject& object = it->second;
            if (!object.sprite || !object.visible || ++guard > 100'000) continue;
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

void ScriptEngine::PointerMoved(double x, double y) {
    vm_.input.pointerX = x;
    vm_.input.pointerY = y;
    Broadcast("Mouse", "onMouseMove");
    QueueEveryClip(kEventMouseMove, "onMouseMove");
    const uint64_t over = ButtonClipUnderPointer();
    if (pressed_ != 0) {
        // A pressed clip keeps the pointer: leaving and coming back are drags, not rolls.
        const bool inside = over == pressed_;
        if (inside != pressedInside_) {
            QueueClipEvent(pressed_, inside ? kEventDragOver : kEventDragOut,
                           inside ? "onDragOver" : "onDragOut");
            pressedInside_ = inside;
        }
    } else if (over != pointerOver_) {
        if (pointerOver_ != 0) QueueClipEvent(pointerOver_, kEventRollOut, "onRollOut");
        if (over != 0) QueueClipEvent(over, kEventRollOver, "onRollOver");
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
        if (over != 0) QueueClipEvent(over, kEventPress, "onPress");
    } else if (pressed_ != 0) {
        if (over == pressed_) {
            QueueClipEvent(pressed_, kEventRelease, "onRelease");
        } else {
            // Released elsewhere, the clip ends up as if the pointer had rolled out of it.
            QueueClipEvent(pressed_, kEventReleaseOutside, "onReleaseOutside");
        }
        pointerOver_ = over == pressed_ ? over : 0;
        pressed_ = 0;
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
    }
    RunQueue();
}

std::pair<double, double> ScriptEngine::PointerIn(uint64_t clipId) {
    const Matrix m = WorldMatrix(clipId);
    const double det = m.a * m.d - m.b * m.c;
    if (det == 0) return {0, 0};
    const double dx = vm_.input.pointerX - m.tx, dy = vm_.input.pointerY - m.ty;
    return {(m.d * dx - m.c * dy) / det / 20, (m.a * dy - m.b * dx) / det / 20};
}

}  // namespace movie::script
