// The engine's side of text fields: the script object of an edit text, fields made by scripts,
// and text measured through the movie's own layout.

#include <algorithm>
#include <cmath>

#include "movie/script/engine.h"
#include "movie/script/field_layout.h"
#include "movie/text/text_layout.h"

namespace movie::script {

namespace {

// The face an edit text names: its font's name, its font class, or the player's default.
std::string FaceOf(const EditText& text, const Movie& movie) {
    // The fallbacks run in order: an id that finds no character, finds one that isn't a font, or
    // finds a font without a name drops through to the font class.
    if (text.fontId) {
        if (const Character* c = movie.Find(*text.fontId)) {
            if (const auto* font = std::get_if<Font>(c); font && !font->name.empty())
                return font->name;
        }
    }
    return text.fontClass.empty() ? "Times New Roman" : text.fontClass;
}

// Turns the tag's fixed values into the state scripts read and write. Lengths go from twips to
// points, so a fontHeight of 240 becomes size 12; StyleOf multiplies by 20 again when the field is
// laid out.
void InitField(TextFieldData& f, const EditText& text, const Movie& movie) {
    f.newFormat.font = FaceOf(text, movie);
    f.newFormat.size = text.fontHeight / 20.0;
    if (text.color) {
        const Rgba c = *text.color;
        // Packs the colour as 0xRRGGBB and drops the alpha: (255, 128, 0) becomes 0xFF8000.
        f.newFormat.color = static_cast<double>((uint32_t{c.r} << 16) | (uint32_t{c.g} << 8) | c.b);
    }
    static const char* const kAligns[] = {"left", "right", "center", "justify"};
    // The enum's number indexes the table, so the names must stay in the enum's order; the mask
    // keeps the index within the four entries.
    f.newFormat.align = kAligns[static_cast<int>(text.align) & 3];
    f.newFormat.leftMargin = text.leftMargin / 20.0;
    f.newFormat.rightMargin = text.rightMargin / 20.0;
    f.newFormat.indent = text.indent / 20.0;
    f.newFormat.leading = text.leading / 20.0;
    auto flag = [&](const char* name, bool on) { f.settings[name] = Value::Bool(on); };
    flag("mouseWheelEnabled", true);
    flag("selectable", !text.noSelect);
    flag("multiline", text.multiline);
    flag("password", text.password);
    flag("wordWrap", text.wordWrap);
    // The tag's one border flag turns on both the fill and the outline, in the white and black set
    // below.
    flag("background", text.border);
    flag("border", text.border);
    flag("embedFonts", text.useOutlines);
    // A missing limit and a limit of 0 both read as null to scripts.
    f.settings["maxChars"] = text.maxLength && *text.maxLength > 0
                                 ? Value::Number(*text.maxLength)
                                 : Value::Null();
    f.settings["variable"] =
        text.variableName.empty() ? Value::Null() : Value::Str(text.variableName);
    f.settings["type"] = Value::Str(text.readOnly ? "dynamic" : "input");
    f.settings["autoSize"] = Value::Str(text.autoSize ? "left" : "none");
    f.settings["restrict"] = Value::Null();
    f.settings["backgroundColor"] = Value::Number(0xFFFFFF);
    f.settings["borderColor"] = Value::Number(0);
    f.settings["sharpness"] = Value::Number(0);
    f.settings["thickness"] = Value::Number(0);
    f.settings["antiAliasType"] = Value::Str("normal");
    f.settings["gridFitType"] = Value::Str("pixel");
    f.html = text.html;
    if (text.html) {
        f.SetHtml(text.initialText);
    } else {
        f.SetText(text.initialText);
    }
    f.selectionBegin = f.selectionEnd = 0;
}

}  // namespace

Object* ScriptEngine::MakeTextFieldObject(const EditText& text) {
    Object* o = vm_.Allocate(ObjectKind::TextField, vm_.TextFieldProto());
    auto data = std::make_unique<TextFieldData>();
    InitField(*data, text, movie_);
    o->data = std::move(data);
    return o;
}

// Builds an edit text character at run time and places it like one from the movie. Position and
// size come in pixels and are stored in twips: 100 by 20 gives bounds of 2000 by 400. Returns null
// when the clip has no timeline or the placement fails.
Object* ScriptEngine::CreateTextField(uint64_t clipId, const std::string& name, int32_t depth,
                                      double x, double y, double width, double height) {
    auto found = Find(clipId);
    if (found.timeline == nullptr) return nullptr;
    EditText text;
    text.bounds = Rect{0, static_cast<int32_t>(std::lround(width * 20)), 0,
                       static_cast<int32_t>(std::lround(height * 20))};
    // InitField reads this as type "dynamic"; without it the new field would start as "input".
    text.readOnly = true;
    auto character = std::make_shared<const Character>(std::move(text));
    // Only the raw pointer is handed over here, so the character needs another owner for as long
    // as the display object refers to it.
    DisplayObject* made = runner_.PlaceDynamic(*found.timeline, depth + kScriptDepthOffset,
                                               character.get(), 0, name);
    if (made == nullptr) return nullptr;
    made->matrix.tx = std::lround(x * 20);
    made->matrix.ty = std::lround(y * 20);
    // Keeps the character alive under the display object's id. Moving the shared pointer leaves
    // the address that was placed unchanged; without this entry the character would be freed on
    // return.
    madeTexts_[made->id] = std::move(character);
    return ClipObject(made->id);
}

// Gives the text's width and height in whole pixels: 1234 twips are 61.7, reported as 62.
// FieldLayout runs first, so a change a script has just made is already measured. An empty field
// reports 0 by 0, whatever its layout holds.
std::pair<double, double> ScriptEngine::TextFieldExtent(uint64_t id, const TextFieldData& field) {
    // Measured from the very layout the field is drawn from.
    const TextLayout* layout = FieldLayout(id);
    if (layout == nullptr || field.chars.empty()) return {0, 0};
    return {std::round(layout->textWidth / 20.0), std::round(layout->textHeight / 20.0)};
}

// Returns the current layout, making a new one only when the field's look differs from the one
// last recorded. Null means the id has no recorded look, no text field data or no edit text on
// display. The display object or its character owns the result, so a later call that lays the
// field out again can replace it.
const TextLayout* ScriptEngine::FieldLayout(uint64_t id) {
    const auto look = fieldLooks_.find(id);
    Object* o = ClipObject(id);
    const auto* field = o ? dynamic_cast<const TextFieldData*>(o->data.get()) : nullptr;
    DisplayObject* shown = Display(id);
    const auto* character =
        shown && shown->character ? std::get_if<EditText>(shown->character) : nullptr;
    if (look == fieldLooks_.end() || field == nullptr || character == nullptr) return nullptr;
    std::string now = FieldLook(*field);
    // The layout and its look are replaced together; updating one alone would leave stale text
    // showing or repeat the work on each call.
    if (now != look->second) {
        shown->liveText = LayOutField(*field, *character, movie_);
        look->second = std::move(now);
    }
    // Until a first change makes a live layout, the one that came with the character serves.
    return shown->liveText ? shown->liveText.get() : character->layout.get();
}

// Tells how far the layout's box has moved its top left corner from the character's bounds, in
// twips of the parent's space. Zero when there is no layout or it has no box of its own.
std::pair<double, double> ScriptEngine::GrownFieldShift(uint64_t id) {
    const TextLayout* layout = FieldLayout(id);
    const DisplayObject* shown = Display(id);
    if (layout == nullptr || !layout->box || shown == nullptr) return {0, 0};
    // This get can't throw: FieldLayout returned a layout, which it does only for an edit text.
    const Rect& was = std::get<EditText>(*shown->character).bounds;
    const double dx = layout->box->xMin - was.xMin, dy = layout->box->yMin - was.yMin;
    const Matrix& m = shown->matrix;
    // Only the scale and rotation apply, since a shift is a difference of two points and the
    // translation cancels out. With a = 2 and b = 0, a dx of -400 becomes -800.
    return {m.a * dx + m.c * dy, m.b * dx + m.d * dy};
}

// Copies the bound variable into the field, in that direction only.
void ScriptEngine::ShowVariable(uint64_t id, TextFieldData& field) {
    const auto bound = field.settings.find("variable");
    // An unbound field holds null here, set by InitField, and stops at the string test.
    if (bound == field.settings.end() || !bound->second.IsString() || bound->second.Text().empty())
        return;
    auto found = Find(id);
    Object* parent = found.parent ? ClipObject(found.parent->id) : nullptr;
    if (parent == nullptr) return;
    // The name is resolved from the clip that holds the field, so a plain name means a variable of
    // that clip.
    Activation act;
    act.target = act.baseClip = parent;
    act.self = Value::Obj(parent);
    act.version = vm_.Version();
    const Value value = vm_.GetVariable(act, bound->second.Text());
    // A variable not yet set leaves the field's own text showing.
    if (value.IsUndefined()) return;
    const std::string text = vm_.ToString(value);
    if (field.html) {
        // Text that already matches is left alone, so the field isn't set anew on each pass.
        if (field.Html() != text) field.SetHtml(text);
    } else if (field.Text() != text) {
        field.SetText(text);
    }
}

// Brings the fields up to date in two passes: first the bound variables, then the layouts, so that
// a layout includes the text its variable just supplied.
void ScriptEngine::ShowTextFields() {
    const auto fieldOf = [this](uint64_t id) {
        Object* o = ClipObject(id);
        return o ? dynamic_cast<TextFieldData*>(o->data.get()) : nullptr;
    };
    // A bound variable's getter is script code, which may add and remove fields: the fields
    // are found again after it ran.
    std::vector<uint64_t> ids;
    ids.reserve(fieldLooks_.size());
    for (const auto& [id, look] : fieldLooks_) ids.push_back(id);
    for (const uint64_t id : ids) {
        if (TextFieldData* field = fieldOf(id)) ShowVariable(id, *field);
    }
    // Called for its effect on the display object; the result isn't needed. An id whose field has
    // gone simply yields null.
    for (const uint64_t id : ids) FieldLayout(id);
}

}  // namespace movie::script
