/*
 * Translates a scripted field's loosely typed settings and per-character formats into the strict
 * input of the text layout, and condenses the same state into a string for detecting change.
 * LayOutField takes the box and font id from the character and the rest from the field, whose text
 * StyledOf turns into characters that index a list of distinct styles. FieldLook reads flags,
 * colours and auto size through the same helpers. A setting that newly affects the layout must be
 * added to both, or changing it won't cause a new layout.
 */
#include "movie/script/field_layout.h"

#include <algorithm>
#include <cmath>

#include "movie/script/value.h"

namespace movie::script {

namespace {

// Only a real boolean true counts: a missing setting, or a number 1, reads as false.
bool Flag(const TextFieldData& field, const char* name) {
    const auto it = field.settings.find(name);
    return it != field.settings.end() && it->second.IsBool() && it->second.boolean;
}

// The narrowing casts keep the low 24 bits, so 0x1FF8000 gives the same colour as 0xFF8000. The
// result is always opaque.
Rgba ColorOf(double number) {
    const uint32_t c = ToUint32(number);
    return Rgba{static_cast<uint8_t>(c >> 16), static_cast<uint8_t>(c >> 8),
                static_cast<uint8_t>(c), 255};
}

Rgba ColorSetting(const TextFieldData& field, const char* name, double fallback) {
    const auto it = field.settings.find(name);
    return ColorOf(it != field.settings.end() && it->second.IsNumber() ? it->second.number
                                                                       : fallback);
}

AutoSize AutoSizeOf(const TextFieldData& field) {
    const auto it = field.settings.find("autoSize");
    if (it == field.settings.end() || !it->second.IsString()) return AutoSize::None;
    const std::string& a = it->second.Text();
    if (a == "left") return AutoSize::Left;
    if (a == "right") return AutoSize::Right;
    if (a == "center") return AutoSize::Center;
    return AutoSize::None;
}

// An unset alignment equals none of the names and falls to left, as does an unknown one.
TextAlign AlignOf(const std::optional<std::string>& align) {
    if (align == "right") return TextAlign::Right;
    if (align == "center") return TextAlign::Center;
    if (align == "justify") return TextAlign::Justify;
    return TextAlign::Left;
}

// Points to twips, held to sizes a layout can work with.
double Twips(const std::optional<double>& points, double most) {
    // The finite test comes before the clamp because a NaN would pass through clamp unchanged.
    // Unset, NaN and infinite values give 0; 12 points give 240.
    const double n = points.value_or(0) * 20;
    return std::isfinite(n) ? std::clamp(n, -most, most) : 0;
}

TextStyle StyleOf(const TextFormat& f) {
    TextStyle style;
    style.face = f.font.value_or("Times New Roman");
    // The largest height an edit text's tag can give.
    style.size = std::max(0.0, Twips(f.size, 65535));
    style.color = ColorOf(f.color.value_or(0));
    style.bold = f.bold.value_or(false);
    style.italic = f.italic.value_or(false);
    style.underline = f.underline.value_or(false);
    style.kerning = f.kerning.value_or(false);
    style.align = AlignOf(f.align);
    // Block indents move the whole paragraph, as a left margin does.
    style.leftMargin = std::max(0.0, Twips(f.leftMargin, 1e6) + Twips(f.blockIndent, 1e6));
    style.rightMargin = std::max(0.0, Twips(f.rightMargin, 1e6));
    // Indent and leading may stay negative, unlike the margins, which stop at 0.
    style.indent = Twips(f.indent, 1e6);
    style.leading = Twips(f.leading, 1e6);
    return style;
}

// Gives each character the index of its style, storing equal styles once. Text beyond
// kMaxTextChars is left out, and a character without a format of its own takes newFormat.
StyledText StyledOf(const TextFieldData& field) {
    StyledText styled;
    styled.chars.reserve(std::min(field.chars.size(), kMaxTextChars));
    // Runs of one format are the rule: the last style found is tried first.
    const TextFormat* last = nullptr;
    uint32_t lastStyle = 0;
    for (size_t i = 0; i < field.chars.size() && i < kMaxTextChars; ++i) {
        const TextFormat& f = i < field.formats.size() ? field.formats[i] : field.newFormat;
        if (last == nullptr || !(*last == f)) {
            const TextStyle style = StyleOf(f);
            const auto found = std::find(styled.styles.begin(), styled.styles.end(), style);
            // Taken before the push: when nothing was found, this distance is the old size, which
            // is just where the new style lands. The push may also invalidate the iterator.
            lastStyle = static_cast<uint32_t>(found - styled.styles.begin());
            if (found == styled.styles.end()) styled.styles.push_back(style);
            last = &f;
        }
        const char32_t c = field.chars[i];
        // Carriage returns become line feeds, so the layout meets a single kind of line break.
        styled.chars.push_back({c == U'\r' ? U'\n' : c, lastStyle});
    }
    return styled;
}

}  // namespace

std::shared_ptr<const TextLayout> LayOutField(const TextFieldData& field,
                                              const EditText& character, const Movie& movie) {
    EditTextSettings box;
    box.bounds = character.bounds;
    box.wordWrap = Flag(field, "wordWrap");
    box.password = Flag(field, "password");
    box.embedFonts = Flag(field, "embedFonts");
    box.fontId = character.fontId;
    // The colour is set only when the flag is on; otherwise the box keeps no background, whatever
    // backgroundColor says.
    if (Flag(field, "background"))
        box.background = ColorSetting(field, "backgroundColor", 0xFFFFFF);
    if (Flag(field, "border")) box.border = ColorSetting(field, "borderColor", 0);
    box.autoSize = AutoSizeOf(field);
    return LayOutEditText(box, StyledOf(field), movie);
}

// The HTML comes first and varies in length; what follows always takes 14 bytes, so two different
// fields can't run together into one string. With only wordWrap and border on, the flags read
// 10001.
std::string FieldLook(const TextFieldData& field) {
    std::string look = field.Html();
    for (const char* name : {"wordWrap", "password", "embedFonts", "background", "border"})
        look += Flag(field, name) ? '1' : '0';
    for (const char* name : {"backgroundColor", "borderColor"}) {
        const Rgba c = ColorSetting(field, name, 0);
        // Colours go in as raw bytes. The list form of += keeps zero bytes, which black has, where
        // a C string would end at the first.
        look += {' ', static_cast<char>(c.r), static_cast<char>(c.g), static_cast<char>(c.b)};
    }
    look += static_cast<char>('0' + static_cast<int>(AutoSizeOf(field)));
    return look;
}

}  // namespace movie::script
