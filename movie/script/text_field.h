#pragma once
// What a scripted text field holds: its characters, the format of each, the format new text
// takes, and the field's settings, with the HTML the player reads and writes for it.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "movie/script/object.h"

namespace movie::script {

// A TextFormat. A field's formats have every member set; one read from a span of mixed text
// leaves out what differs.
struct TextFormat {
    std::optional<std::string> font, url, target, align;
    std::optional<double> size, color, leftMargin, rightMargin, indent, leading, blockIndent,
        letterSpacing;
    std::optional<bool> bold, italic, underline, bullet, kerning;
    bool operator==(const TextFormat&) const = default;
    // Takes the members `other` sets.
    void Apply(const TextFormat& other);
    // Leaves out the members that differ from `other`.
    void Intersect(const TextFormat& other);
};

// The format of a field nothing has styled: the player's defaults.
TextFormat DefaultTextFormat();

struct TextFieldData final : NativeData {
    std::u32string chars;              // paragraphs end with '\r'
    std::vector<TextFormat> formats;   // one per character
    TextFormat newFormat = DefaultTextFormat();
    bool html = false;
    bool condenseWhite = false;
    size_t selectionBegin = 0, selectionEnd = 0;
    // The other settings scripts read and write (multiline, border, type ...), by name.
    std::map<std::string, Value> settings;

    void ForEachObject(const std::function<void(Object*)>& f) const override {
        for (const auto& [name, v] : settings)
            if (v.IsObject()) f(v.object);
    }

    std::string Text() const;
    // Replaces all the text with `text` in the new-text format.
    void SetText(std::string_view text);
    // Replaces [begin, end) with `text` in the format of the replaced span's start.
    void Replace(size_t begin, size_t end, std::u32string_view text);
    // The HTML the player gives for the text: one <P> per paragraph.
    std::string Html() const;
    void SetHtml(std::string_view html);
    // The format common to [begin, end); an empty span gives the one the next character takes.
    TextFormat FormatOf(size_t begin, size_t end) const;
    void SetFormat(size_t begin, size_t end, const TextFormat& format);
};

}  // namespace movie::script
