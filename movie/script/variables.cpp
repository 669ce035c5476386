// Variables by name: the scope chain, the current target clip, _global, and the slash and dot
// paths that name other clips' variables.

#include <cstdlib>

#include "movie/script/vm.h"

namespace movie::script {

namespace {

// Accepts "_level" followed by at least one digit and nothing else. `level` may be partly filled
// when this returns false, so use it only on true.
bool IsLevel(std::string_view name, int& level, bool caseSensitive) {
    if (name.size() <= 6 || !SameName(name.substr(0, 6), "_level", caseSensitive)) return false;
    level = 0;
    for (char c : name.substr(6)) {
        if (c < '0' || c > '9') return false;
        level = level * 10 + (c - '0');
        // Checked after each digit, so the multiplication above cannot overflow however long the
        // name is.
        if (level > 100000) return false;
    }
    return true;
}

// Text fields and buttons count as clips here, because they too are looked up in the host by
// clipId. A null object is refused, so callers may read clipId after a true result.
bool IsClip(Object* o) {
    return o != nullptr && (o->kind == ObjectKind::Clip || o->kind == ObjectKind::TextField ||
                            o->kind == ObjectKind::Button);
}

}  // namespace

// Lets the first name be found as a variable through the scope chain, provided the walk starts at
// the current target.
Object* Vm::ResolvePath(Activation& act, Object* base, std::string_view path) {
    return ResolvePathFrom(act, base, path, true);
}

Object* Vm::ResolveDotPath(Activation& act, std::string_view path, std::string_view member) {
    // A path whose first name is a plain variable is tried in each place of the scope chain in
    // turn, the way a variable is found, until one place holds the whole path.
    const std::string_view head = path.substr(0, path.find('.'));
    int level = 0;
    const bool cs = version_ >= 7;
    // These heads mean the same from every scope, so there is nothing to try in turn and the path
    // is walked once from the target.
    if (path.empty() || path[0] == '/' || head == ".." || SameName(head, "_root", cs) ||
        SameName(head, "_parent", cs) || SameName(head, "this", cs) ||
        SameName(head, "_global", cs) || IsLevel(head, level, cs))
        return ResolvePath(act, act.target, path);
    // Innermost scope first, then the target, then the global object, the same order in which
    // GetVariable looks up a plain name.
    std::vector<Object*> places(act.scope.rbegin(), act.scope.rend());
    if (act.target) places.push_back(act.target);
    if (version_ >= 5) places.push_back(global_);
    // Reading, the place must also hold the member read.
    Object* first = nullptr;
    for (Object* place : places) {
        if (IsClip(place) && !host_.ClipAlive(place->clipId)) continue;
        if (!Has(place, head)) continue;
        // Passes false so that the first name comes from this place alone. With true, a walk
        // starting at the target would search the whole scope chain again.
        Object* found = ResolvePathFrom(act, place, path, false);
        if (found == nullptr) continue;
        // For "a.b.c" the path is "a.b" and the member "c". If an inner scope has a.b without c
        // and the target has one with c, the target's is returned. With no member given, the first
        // place that holds the path wins.
        if (member.empty() || Has(found, member)) return found;
        if (first == nullptr) first = found;
    }
    // No place had the member, so the first object the path reached is returned, or null when none
    // was reached.
    return first;
}

// Walks the path one name at a time, each step replacing `current`. An empty path gives back
// `base`, and a step that does not lead to an object ends the walk with null.
Object* Vm::ResolvePathFrom(Activation& act, Object* base, std::string_view path,
                            bool scopedFirst) {
    Object* current = base;
    size_t i = 0;
    if (!path.empty() && path[0] == '/') {
        if (!IsClip(current)) return nullptr;
        // A leading slash starts from the root of the clip given, so "/" alone is that root.
        current = host_.Root(current->clipId);
        i = 1;
    }
    bool first = true;
    while (i < path.size() && current != nullptr) {
        size_t j = i;
        // ".." is a segment of its own in slash paths.
        if (path.compare(i, 2, "..") == 0) {
            j = i + 2;
        } else {
            while (j < path.size() && path[j] != '/' && path[j] != '.') ++j;
        }
        // Takes the name and steps over the separator behind it: "../a" gives "..", then "a".
        // Empty names are skipped, so "a//b" and "a/b/" lead where "a/b" does.
        std::string_view segment = path.substr(i, j - i);
        i = j < path.size() ? j + 1 : j;
        if (segment.empty()) continue;
        int level = 0;
        if (segment == "..") {
            current = IsClip(current) ? host_.Parent(current->clipId) : nullptr;
        } else if (SameName(segment, "_root", version_ >= 7)) {
            current = IsClip(current) ? host_.Root(current->clipId) : nullptr;
        } else if (SameName(segment, "_parent", version_ >= 7)) {
            current = IsClip(current) ? host_.Parent(current->clipId) : nullptr;
        } else if (SameName(segment, "this", version_ >= 7)) {
            // Without an object as `this`, the name is passed over and the walk stays where it is.
            current = act.self.IsObject() ? act.self.object : current;
        } else if (SameName(segment, "_global", version_ >= 7)) {
            current = global_;
        } else if (IsLevel(segment, level, version_ >= 7)) {
            current = host_.Level(level);
        } else {
            // A clip's children come before its variables; the first name of a path is
            // otherwise a variable seen from the scope chain.
            Object* child = IsClip(current) && host_.ClipAlive(current->clipId)
                                ? host_.Child(current->clipId, segment)
                                : nullptr;
            // The segment holds no slash or dot, so GetVariable treats it as a name and not as
            // another path of that kind. Later names are read as members of the object reached so
            // far.
            Value v = child ? Value::Obj(child)
                            : (scopedFirst && first && current == act.target
                                   ? GetVariable(act, segment)
                                                              : GetOf(current, segment));
            // A number, string or other plain value has no way onward, so it ends the walk.
            current = v.IsObject() ? v.object : nullptr;
        }
        first = false;
    }
    return current;
}

// The order of the tests matters: colon, slash, dot, `this`, the other special names, and last the
// plain lookup through scopes, target and global object.
Value Vm::GetVariable(Activation& act, std::string_view name) {
    // A path: "target:variable", "/a/b:variable", "a.b.c", or a clip given by slashes.
    const auto colon = name.rfind(':');
    if (colon != std::string_view::npos) {
        // The last colon splits the name, so "/a/b:x" reads x in /a/b. With nothing before the
        // colon the path is empty and the variable is read in the target itself.
        Object* t = ResolvePath(act, act.target, name.substr(0, colon));
        return t ? GetOf(t, name.substr(colon + 1)) : Value{};
    }
    if (name.find('/') != std::string_view::npos) {
        Object* t = ResolvePath(act, act.target, name);
        // A path that leads nowhere gives Null, since Value::Obj turns a null pointer into Null.
        // The colon and dot forms give Undefined.
        return Value::Obj(t) ;
    }
    const auto dot = name.rfind('.');
    // A dot at either end does not make a path, so such a name goes on to the plain lookup.
    if (dot != std::string_view::npos && dot > 0 && dot + 1 < name.size() &&
        name.find("..") == std::string_view::npos) {
        Object* t = ResolveDotPath(act, name.substr(0, dot), name.substr(dot + 1));
        return t ? GetOf(t, name.substr(dot + 1)) : Value{};
    }
    // When thisIsLocal is set, `this` is looked up below like any other variable.
    if (SameName(name, "this", version_ >= 7) && !act.thisIsLocal) {
        if (!act.self.IsUndefined()) return act.self;
        // A function called without an object sees its timeline as `this` before version 7.
        if (act.isFunction && version_ >= 7) return {};
        return Value::Obj(act.target);
    }
    Object* const target = TargetOf(act);
    const bool special = SameName(name, "_global", version_ >= 7) ||
                         SameName(name, "_root", version_ >= 7) ||
                         SameName(name, "_parent", version_ >= 7);
    // A variable a script set under one of these names hides what the name stands for.
    if (special) {
        // Runs before the built-in meanings are tried; otherwise a script's own variable named
        // _root or _parent could not be read. Clips that are gone are passed over.
        for (auto it = act.scope.rbegin(); it != act.scope.rend(); ++it) {
            Object* s = *it;
            if (IsClip(s) && !host_.ClipAlive(s->clipId)) continue;
            if (const Property* p = s->Find(name); p && Visible(*p)) return GetOf(s, name);
        }
        if (target)
            if (const Property* p = target->Find(name); p && Visible(*p))
                return GetOf(target, name);
    }
    // Before version 6 the name has no meaning of its own and falls through to the plain lookup.
    if (SameName(name, "_global", version_ >= 7) && version_ >= 6) return Value::Obj(global_);
    int level = 0;
    if (SameName(name, "_root", version_ >= 7)) return IsClip(target) ? Value::Obj(host_.Root(target->clipId)) : Value{};
    if (SameName(name, "_parent", version_ >= 7))
        return IsClip(target) ? Value::Obj(host_.Parent(target->clipId)) : Value{};
    // Level names are not among the special ones above, so they win over a variable of the same
    // name.
    if (IsLevel(name, level, version_ >= 7)) return Value::Obj(host_.Level(level));
    // The innermost scope is the last in the list, so walking backwards lets inner variables hide
    // outer ones.
    for (auto it = act.scope.rbegin(); it != act.scope.rend(); ++it) {
        Object* s = *it;
        if (IsClip(s) && !host_.ClipAlive(s->clipId)) continue;
        if (Has(s, name)) return GetOf(s, name);
    }
    if (target && Has(target, name)) return GetOf(target, name);
    // Version 4 movies have no global object.
    if (version_ >= 5 && Has(global_, name)) return GetOf(global_, name);
    return {};
}

// Splits names at the last colon or dot as GetVariable does. If the path before the split leads
// nowhere, the value is dropped and no object is created on the way.
void Vm::SetVariable(Activation& act, std::string_view name, const Value& value) {
    const auto colon = name.rfind(':');
    if (colon != std::string_view::npos) {
        Object* t = ResolvePath(act, act.target, name.substr(0, colon));
        if (t) SetOf(t, name.substr(colon + 1), value);
        return;
    }
    const auto dot = name.rfind('.');
    if (dot != std::string_view::npos && dot > 0 && dot + 1 < name.size()) {
        // No member is passed, because the variable may not exist yet. The first place that holds
        // the path before the last dot takes the value.
        Object* t = ResolveDotPath(act, name.substr(0, dot));
        if (t) SetOf(t, name.substr(dot + 1), value);
        return;
    }
    for (auto it = act.scope.rbegin(); it != act.scope.rend(); ++it) {
        Object* s = *it;
        if (IsClip(s) && !host_.ClipAlive(s->clipId)) continue;
        // Writes where the name already exists, so assigning to an outer variable from an inner
        // scope does not create a second one.
        if (Has(s, name)) {
            SetOf(s, name, value);
            return;
        }
    }
    // The global object is not searched. Assigning to a name found only there writes to the
    // target, which later reads reach before the global object.
    if (Object* target = TargetOf(act)) SetOf(target, name, value);
}

// Falls back to the root of the base clip when there is no target. The result is null only when
// the base clip is also missing or no longer alive, or has no root, so callers must check it.
Object* Vm::TargetOf(const Activation& act) {
    if (act.target != nullptr || !IsClip(act.baseClip) || !host_.ClipAlive(act.baseClip->clipId))
        return act.target;
    return host_.Root(act.baseClip->clipId);
}

}  // namespace movie::script
