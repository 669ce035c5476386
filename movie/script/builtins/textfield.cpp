// TextField: the script side of edit texts. Its properties are getter/setter pairs on the
// prototype, as the player defines them, so they show in for-in and a plain object made with
// `new TextField()` answers undefined.

#include <array>
#include <cmath>

#include "movie/script/builtins/builtins.h"
#include "movie/script/text_field.h"
#include "movie/script/builtins/text_format_object.h"

namespace movie::script {

namespace {

// Connects script TextField objects to their TextFieldData and manages the focus behind Selection.
// Each entry of the property table gets its own getter and setter; its Kind decides whether they
// use the field's settings map directly or go by name through GetComputed and SetComputed. Methods
// that work on part of the text turn their arguments into a half-open range with Span. The focused
// object is held in FocusData on Selection: LiveFocus reads it and drops one whose clip is gone,
// and MoveFocus changes it and calls the handlers. The installer relies on AsBroadcaster being
// there already.
enum class Kind : uint8_t { Bool, Number, Text, Computed };

// The name is both what scripts see and the key in the settings map. For computed entries it must
// also match the strings compared in GetComputed and SetComputed.
struct FieldProperty {
    const char* name;
    Kind kind;
};

// In the order the player enumerates them.
constexpr std::array<FieldProperty, 35> kProperties{{
    {"styleSheet", Kind::Computed},   {"mouseWheelEnabled", Kind::Bool},
    {"condenseWhite", Kind::Computed}, {"restrict", Kind::Computed},
    {"textHeight", Kind::Computed},   {"textWidth", Kind::Computed},
    {"bottomScroll", Kind::Computed}, {"length", Kind::Computed},
    {"selectable", Kind::Bool},       {"multiline", Kind::Bool},
    {"password", Kind::Bool},         {"wordWrap", Kind::Bool},
    {"background", Kind::Bool},       {"border", Kind::Bool},
    {"html", Kind::Computed},         {"embedFonts", Kind::Bool},
    {"maxChars", Kind::Computed},     {"maxhscroll", Kind::Computed},
    {"hscroll", Kind::Computed},      {"variable", Kind::Computed},
    {"htmlText", Kind::Computed},     {"type", Kind::Computed},
    {"text", Kind::Computed},         {"autoSize", Kind::Computed},
    {"tabIndex", Kind::Computed},     {"textColor", Kind::Computed},
    {"backgroundColor", Kind::Number}, {"borderColor", Kind::Number},
    {"maxscroll", Kind::Computed},    {"scroll", Kind::Computed},
    {"filters", Kind::Computed},      {"sharpness", Kind::Number},
    {"thickness", Kind::Number},      {"antiAliasType", Kind::Computed},
    {"gridFitType", Kind::Computed},
}};

TextFieldData* FieldOf(const Value& self) {
    // Null stands for any receiver that is not a real field. The cast also gives null when the
    // data is absent or of another type, so callers need just one test.
    if (!self.IsObject() || self.object->kind != ObjectKind::TextField) return nullptr;
    return dynamic_cast<TextFieldData*>(self.object->data.get());
}

std::string Lower(std::string s) {
    // Changes ASCII letters only, which is enough for the keywords it is compared with; the bytes
    // of other characters stay as they are.
    for (char& c : s) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
    return s;
}

Value GetComputed(Vm& vm, const Value& self, TextFieldData& f, std::string_view name) {
    if (name == "text") return Value::Str(f.Text());
    // Markup is given only while html is on; otherwise htmlText reads the same as text.
    if (name == "htmlText") return Value::Str(f.html ? f.Html() : f.Text());
    if (name == "html") return Value::Bool(f.html);
    if (name == "condenseWhite") return Value::Bool(f.condenseWhite);
    // Counts UTF-16 units, not bytes of the stored text.
    if (name == "length") return Value::Number(static_cast<double>(DecodeUtf16(f.Text()).size()));
    // Reports the colour of the format for new text, not that of the characters present, and 0
    // when none is set.
    if (name == "textColor") return Value::Number(f.newFormat.color.value_or(0));
    if (name == "textWidth" || name == "textHeight") {
        const auto [w, h] = EngineOf(vm).TextFieldExtent(self.object->clipId, f);
        return Value::Number(name == "textWidth" ? w : h);
    }
    // Scroll positions are constants, 1 for the vertical ones and 0 for the horizontal ones.
    // SetComputed has no branch for them, so assigning to them changes nothing.
    if (name == "scroll" || name == "maxscroll" || name == "bottomScroll")
        return Value::Number(1);
    if (name == "hscroll" || name == "maxhscroll") return Value::Number(0);
    if (name == "filters") return Value::Obj(vm.NewArray());
    if (name == "styleSheet") return {};
    // Names without a branch above, such as type or autoSize, read what SetComputed stored. The
    // count test keeps operator[] from adding an entry when a property that was not set is read.
    return f.settings.count(std::string(name)) ? f.settings[std::string(name)] : Value{};
}

void SetComputed(Vm& vm, TextFieldData& f, std::string_view name,
                 const Value& v) {
    if (name == "text") {
        f.SetText(vm.ToString(v));
    } else if (name == "htmlText") {
        // The flag at the moment of assignment decides whether the string is parsed as markup, so
        // a script has to set html before htmlText.
        if (f.html) {
            f.SetHtml(vm.ToString(v));
        } else {
            f.SetText(vm.ToString(v));
        }
    } else if (name == "html") {
        // Only the flag changes; the text already in the field is not parsed again.
        f.html = vm.ToBool(v);
    } else if (name == "condenseWhite") {
        f.condenseWhite = vm.ToBool(v);
    } else if (name == "textColor") {
        TextFormat color;
        // Keeps the low 24 bits, so 0x1FF0000 becomes 0xFF0000. The format holds nothing but this
        // colour and goes to both the new-text format, which the getter reads, and all present
        // characters.
        color.color = static_cast<double>(ToUint32(vm.ToNumber(v)) & 0xFFFFFFu);
        f.newFormat.Apply(color);
        f.SetFormat(0, f.chars.size(), color);
    } else if (name == "type") {
        const std::string t = Lower(vm.ToString(v));
        // An unknown word is ignored and the previous type stays, unlike autoSize below, where an
        // unknown word means "none".
        if (t == "input" || t == "dynamic") f.settings["type"] = Value::Str(t);
    } else if (name == "autoSize") {
        // Booleans are accepted too: true means "left" and false means "none". Words match in any
        // letter case.
        std::string a = v.IsBool() ? (v.boolean ? "left" : "none") : Lower(vm.ToString(v));
        if (a != "left" && a != "right" && a != "center") a = "none";
        f.settings["autoSize"] = Value::Str(a);
    } else if (name == "variable") {
        // Null and undefined are stored as null, so they don't turn into text that would read as a
        // variable name.
        f.settings["variable"] = v.IsNullish() ? Value::Null() : Value::Str(vm.ToString(v));
    } else if (name == "maxChars") {
        const int32_t n = ToInt32(vm.ToNumber(v));
        // Zero, negative and non-numeric values are stored as null, so a script that sets 0 reads
        // back null.
        f.settings["maxChars"] = n > 0 ? Value::Number(n) : Value::Null();
    } else if (name == "restrict") {
        f.settings["restrict"] = v.IsNullish() ? Value::Null() : Value::Str(vm.ToString(v));
    } else if (name == "tabIndex") {
        // Tab indices are unsigned 32-bit numbers.
        f.settings["tabIndex"] =
            v.IsUndefined() ? v : Value::Number(static_cast<double>(ToUint32(vm.ToNumber(v))));
    } else if (name == "antiAliasType") {
        const std::string t = Lower(vm.ToString(v));
        if (t == "normal" || t == "advanced") f.settings["antiAliasType"] = Value::Str(t);
    } else if (name == "gridFitType") {
        const std::string t = Lower(vm.ToString(v));
        if (t == "none" || t == "pixel" || t == "subpixel") f.settings["gridFitType"] = Value::Str(t);
    }
    // The others are read-only.
}

// The property is fixed at compile time by its index, so every instance has the plain native
// signature and captures nothing.
template <size_t I>
Value Getter(Vm& vm, const Value& self, Args) {
    TextFieldData* f = FieldOf(self);
    if (f == nullptr) return {};
    const FieldProperty& p = kProperties[I];
    if (p.kind == Kind::Computed) return GetComputed(vm, self, *f, p.name);
    // Uses find so that reading doesn't add an entry; a property that was not set answers
    // undefined.
    auto it = f->settings.find(p.name);
    return it == f->settings.end() ? Value{} : it->second;
}

template <size_t I>
Value Setter(Vm& vm, const Value& self, Args args) {
    TextFieldData* f = FieldOf(self);
    if (f == nullptr) return {};
    const FieldProperty& p = kProperties[I];
    const Value v = Arg(args, 0);
    // Values are converted when written, so the getter can return the stored one untouched:
    // backgroundColor set to the string "255" reads back as the number 255.
    switch (p.kind) {
        case Kind::Bool:
            f->settings[p.name] = Value::Bool(vm.ToBool(v));
            break;
        case Kind::Number:
            f->settings[p.name] = Value::Number(vm.ToNumber(v));
            break;
        case Kind::Text:
            f->settings[p.name] = Value::Str(vm.ToString(v));
            break;
        case Kind::Computed:
            SetComputed(vm, *f, p.name, v);
            return {};
    }
    return {};
}

// Expands the table at compile time. The comma fold runs from left to right, so with 35 entries
// the indexes go from 34 down to 0.
template <size_t... I>
void DefineProperties(Vm& vm, Object* proto, std::index_sequence<I...>) {
    auto one = [&](size_t i, NativeFunction get, NativeFunction set) {
        Property& p = proto->Ensure(kProperties[i].name);
        p.getter = vm.NewNative(get);
        p.setter = vm.NewNative(set);
        // No kDontEnum here, so the property shows in for-in.
        p.flags = 0;
    };
    // For-in gives the newest property first, so the last one goes in first.
    constexpr size_t n = sizeof...(I);
    (one(n - 1 - I, Getter<n - 1 - I>, Setter<n - 1 - I>), ...);
}

// A span argument pair as the player reads it: begin alone is one character, none is all.
std::pair<size_t, size_t> Span(Vm& vm, const TextFieldData& f, Args args, size_t first) {
    const size_t size = f.chars.size();
    if (args.size() <= first) return {0, size};
    const double b = vm.ToNumber(args[first]);
    // Negative, infinite and non-numeric positions become 0, and the bound of 1e9 keeps the cast
    // in range.
    const size_t begin = std::isfinite(b) && b > 0 ? static_cast<size_t>(std::min(b, 1e9)) : 0;
    // Only the end is held to the text size. In a text of 3 characters a begin of 10 gives {10,
    // 3}, which GetTextFormat treats as empty.
    if (args.size() <= first + 1) return {begin, std::min(begin + 1, size)};
    const double e = vm.ToNumber(args[first + 1]);
    const size_t end = std::isfinite(e) && e > 0 ? static_cast<size_t>(std::min(e, 1e9)) : 0;
    return {begin, std::min(end, size)};
}

Value GetTextFormat(Vm& vm, const Value& self, Args args) {
    TextFieldData* f = FieldOf(self);
    if (f == nullptr) return {};
    const auto [begin, end] = Span(vm, *f, args, 0);
    // An empty span has no format to describe: every member is null.
    const TextFormat format = begin < end ? f->FormatOf(begin, end) : TextFormat{};
    return Value::Obj(NewTextFormatObject(vm, format));
}

Value SetTextFormat(Vm& vm, const Value& self, Args args) {
    TextFieldData* f = FieldOf(self);
    if (f == nullptr || args.empty()) return {};
    // The format is the last argument and whatever stands before it is the span: (f) covers the
    // whole text, (2, f) the character at 2, and (2, 5, f) characters 2 to 4.
    const Value& fmt = args.back();
    if (!fmt.IsObject()) return {};
    auto [begin, end] = Span(vm, *f, args.subspan(0, args.size() - 1), 0);
    f->SetFormat(begin, end, ReadTextFormatObject(vm, fmt.object));
    return {};
}

Value GetNewTextFormat(Vm& vm, const Value& self, Args) {
    TextFieldData* f = FieldOf(self);
    // Each call builds a script object from the stored format, so a script passes its edits back
    // through setNewTextFormat.
    return f ? Value::Obj(NewTextFormatObject(vm, f->newFormat)) : Value{};
}

Value SetNewTextFormat(Vm& vm, const Value& self, Args args) {
    TextFieldData* f = FieldOf(self);
    if (f == nullptr || !Arg(args, 0).IsObject()) return {};
    // Only the members the object sets reach Apply. Reading args[0] is in range because the object
    // test above has shown it is there.
    f->newFormat.Apply(ReadTextFormatObject(vm, args[0].object));
    return {};
}

Value ReplaceSel(Vm& vm, const Value& self, Args args) {
    TextFieldData* f = FieldOf(self);
    if (f == nullptr || args.empty()) return {};
    // Orders the two ends for Replace. When they are equal nothing is removed and the text goes in
    // at that point.
    const size_t a = std::min(f->selectionBegin, f->selectionEnd);
    const size_t b = std::max(f->selectionBegin, f->selectionEnd);
    f->Replace(a, b, DecodeUtf8(vm.ToString(args[0])));
    return {};
}

Value ReplaceText(Vm& vm, const Value& self, Args args) {
    TextFieldData* f = FieldOf(self);
    if (f == nullptr || args.size() < 3) return {};
    auto [begin, end] = Span(vm, *f, args.subspan(0, 2), 0);
    // Saved before the edit and put back after it, so this call doesn't move the selection except
    // to fit the new length: 4 to 8 becomes 4 to 6 when 6 characters remain.
    const size_t keepBegin = f->selectionBegin, keepEnd = f->selectionEnd;
    f->Replace(begin, end, DecodeUtf8(vm.ToString(args[2])));
    f->selectionBegin = std::min(keepBegin, f->chars.size());
    f->selectionEnd = std::min(keepEnd, f->chars.size());
    return {};
}

Value RemoveTextField(Vm& vm, const Value& self, Args) {
    if (FieldOf(self) != nullptr) vm.Host().RemoveClip(self.object->clipId);
    return {};
}

Value GetDepth(Vm& vm, const Value& self, Args) {
    // A script can hold the object after its clip is gone, so the clip is checked before the
    // engine is asked for its depth.
    if (FieldOf(self) == nullptr || !vm.Host().ClipAlive(self.object->clipId)) return {};
    return Value::Number(EngineOf(vm).Depth(self.object->clipId));
}

Value TextFieldCall(Vm&, const Value&, Args) {
    // Leaves the new object without field data, which is why FieldOf rejects it. Working fields
    // come from createTextField on a clip.
    return {};
}

Value CreateTextField(Vm& vm, const Value& self, Args args) {
    // Needs a clip as receiver and all six arguments; otherwise nothing is made.
    if (!self.IsObject() || self.object->kind != ObjectKind::Clip || args.size() < 6) return {};
    const std::string name = vm.ToString(args[0]);
    const int32_t depth = ToInt32(vm.ToNumber(args[1]));
    double box[4];
    for (int i = 0; i < 4; ++i) {
        const double n = vm.ToNumber(args[2 + static_cast<size_t>(i)]);
        // NaN and infinities become 0, and other numbers are held within a million either way
        // before they reach the engine.
        box[i] = std::isfinite(n) ? std::clamp(n, -1e6, 1e6) : 0;
    }
    Object* made = EngineOf(vm).CreateTextField(self.object->clipId, name, depth, box[0], box[1],
                                                box[2], box[3]);
    // The player gives back the new field from version 8 on.
    return made != nullptr && vm.Version() >= 8 ? Value::Obj(made) : Value{};
}

// --- Selection: which field has the focus. Nothing is typed in a headless run, so only
// scripts move it.

struct FocusData final : NativeData {
    Object* focus = nullptr;
    // Passes on null as well when nothing has the focus, so the visitor has to accept it.
    void ForEachObject(const std::function<void(Object*)>& f) const override { f(focus); }
};

FocusData* FocusOf(Vm& vm) {
    // Found by name each time. If the name leads to an object without FocusData, callers act as if
    // there were no focus.
    Object* selection = vm.Lookup("Selection");
    return selection ? dynamic_cast<FocusData*>(selection->data.get()) : nullptr;
}

Object* LiveFocus(Vm& vm) {
    FocusData* d = FocusOf(vm);
    if (d == nullptr || d->focus == nullptr) return nullptr;
    // The pointer can outlast the clip, so it is cleared on the first read after the clip is gone.
    // No handler is called for a focus lost this way.
    if (!vm.Host().ClipAlive(d->focus->clipId)) d->focus = nullptr;
    return d->focus;
}

Value GetFocus(Vm& vm, const Value&, Args) {
    Object* focus = LiveFocus(vm);
    if (focus == nullptr) return Value::Null();
    return Value::Str(vm.Host().TargetPath(focus->clipId, false));
}

// Moves the focus, telling the object losing it, the one taking it and the Selection listeners.
void MoveFocus(Vm& vm, FocusData& d, Object* to) {
    // Has to be read before d.focus is overwritten. Setting the focus to the object that already
    // has it stops at the next line and calls no handlers.
    Object* from = LiveFocus(vm);
    if (from == to) return;
    // Changed before the handlers run, so one that asks for the focus sees the new object.
    d.focus = to;
    const Value oldFocus = from ? Value::Obj(from) : Value::Null();
    const Value newFocus = to ? Value::Obj(to) : Value::Null();
    // Each side is told about the other: the loser gets the new focus and the taker gets the old
    // one, with null standing for none.
    if (from != nullptr) vm.CallMethod(oldFocus, "onKillFocus", Args(&newFocus, 1));
    if (to != nullptr) vm.CallMethod(newFocus, "onSetFocus", Args(&oldFocus, 1));
    Object* selection = vm.Lookup("Selection");
    if (selection == nullptr) return;
    // The event name comes first, then the arguments for the listeners, old focus before new.
    const Value message[] = {Value::Str("onSetFocus"), oldFocus, newFocus};
    vm.CallMethod(Value::Obj(selection), "broadcastMessage", message);
}

Value SetFocus(Vm& vm, const Value&, Args args) {
    FocusData* d = FocusOf(vm);
    if (d == nullptr) return Value::Bool(false);
    const Value target = Arg(args, 0);
    // Null or undefined takes the focus away and counts as success, even when nothing had it.
    if (target.IsNullish()) {
        MoveFocus(vm, *d, nullptr);
        return Value::Bool(true);
    }
    if (!target.IsObject() || !vm.Host().ClipAlive(target.object->clipId))
        return Value::Bool(false);
    Object* o = target.object;
    // A clip takes the focus only when its script lets it; a button always can.
    const bool focusable = o->kind == ObjectKind::TextField || o->kind == ObjectKind::Button ||
                           (o->kind == ObjectKind::Clip && vm.ToBool(vm.GetOf(o, "focusEnabled")));
    if (!focusable) return Value::Bool(false);
    if (TextFieldData* f = FieldOf(target)) {
        // Focus given by a script selects the whole text.
        f->selectionBegin = 0;
        f->selectionEnd = f->chars.size();
    }
    // Comes after the selection is set, so an onSetFocus handler already finds the whole text
    // selected.
    MoveFocus(vm, *d, o);
    return Value::Bool(true);
}

template <bool End>
Value SelectionIndex(Vm& vm, const Value&, Args) {
    Object* focus = LiveFocus(vm);
    TextFieldData* f = focus ? FieldOf(Value::Obj(focus)) : nullptr;
    // No focus, or a focus on a button or clip, gives -1.
    if (f == nullptr) return Value::Number(-1);
    return Value::Number(static_cast<double>(End ? f->selectionEnd : f->selectionBegin));
}

Value SetSelection(Vm& vm, const Value&, Args args) {
    Object* focus = LiveFocus(vm);
    TextFieldData* f = focus ? FieldOf(Value::Obj(focus)) : nullptr;
    if (f == nullptr) return {};
    auto clampIndex = [&](const Value& v) {
        const double n = vm.ToNumber(v);
        // Values below 0 or not finite become 0, and larger ones stop at the text length.
        return std::isfinite(n) && n > 0 ? std::min(static_cast<size_t>(std::min(n, 1e9)),
                                                    f->chars.size())
                                         : size_t{0};
    };
    f->selectionBegin = clampIndex(Arg(args, 0));
    // Needs the new begin, so it is set second. An end before the begin is raised to it, not
    // swapped: (5, 2) in a text of 10 gives 5 to 5.
    f->selectionEnd = std::max(f->selectionBegin, clampIndex(Arg(args, 1)));
    return {};
}

}  // namespace

Object* FocusedObject(Vm& vm) {
    // Lets other source files ask for the focus; like every read through LiveFocus, it may clear
    // one whose clip is gone.
    return LiveFocus(vm);
}

void FocusHidden(Vm& vm, uint64_t clipId) {
    FocusData* d = FocusOf(vm);
    Object* focus = LiveFocus(vm);
    // Acts only when the given clip has the focus. It goes through MoveFocus, so onKillFocus and
    // the listeners run before this returns.
    if (d != nullptr && focus != nullptr && focus->clipId == clipId) MoveFocus(vm, *d, nullptr);
}

void InstallTextFieldBuiltins(Vm& vm) {
    Object* proto = vm.NewObject();
    Object* ctor = vm.NewClass(TextFieldCall, proto);
    DefineProperties(vm, proto, std::make_index_sequence<kProperties.size()>{});
    vm.Method(proto, "replaceSel", ReplaceSel);
    vm.Method(proto, "getTextFormat", GetTextFormat);
    vm.Method(proto, "setTextFormat", SetTextFormat);
    vm.Method(proto, "removeTextField", RemoveTextField);
    vm.Method(proto, "getNewTextFormat", GetNewTextFormat);
    vm.Method(proto, "setNewTextFormat", SetNewTextFormat);
    vm.Method(proto, "getDepth", GetDepth);
    vm.Method(proto, "replaceText", ReplaceText);
    vm.Hidden(vm.Global(), "TextField", Value::Obj(ctor));
    vm.SetTextFieldProto(proto);
    // createTextField belongs to clips, not fields, and is left out when there is no clip
    // prototype.
    if (Object* clip = vm.ClipProto()) vm.Method(clip, "createTextField", CreateTextField);

    Object* selection = vm.NewObject();
    // FocusOf looks for this data, so without it setFocus would answer false.
    selection->data = std::make_unique<FocusData>();
    vm.Method(selection, "getFocus", GetFocus);
    vm.Method(selection, "setFocus", SetFocus);
    vm.Method(selection, "getBeginIndex", SelectionIndex<false>);
    vm.Method(selection, "getEndIndex", SelectionIndex<true>);
    // The caret is reported at the end of the selection, by the same function as getEndIndex.
    vm.Method(selection, "getCaretIndex", SelectionIndex<true>);
    vm.Method(selection, "setSelection", SetSelection);
    Value init = Value::Obj(selection);
    // Gives Selection the listener methods, among them the broadcastMessage that MoveFocus calls,
    // so AsBroadcaster has to be installed before this runs.
    vm.CallMethod(Value::Obj(vm.Lookup("AsBroadcaster")), "initialize", Args(&init, 1));
    vm.Hidden(vm.Global(), "Selection", Value::Obj(selection));
    InstallTextFormatBuiltins(vm);
}

}  // namespace movie::script
