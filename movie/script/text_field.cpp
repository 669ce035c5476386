/*
 * Holds a field's text as two parallel arrays, one character and one format per position, and
 * converts them to and from HTML. SetHtml walks the markup with a stack of formats and gives each
 * character the one on top; Html goes the other way, writing paragraph by paragraph with nested
 * tags. Every edit must leave chars and formats the same length, since the bounds of one are used
 * to index the other. Paragraphs are split at '\r' alone, which is why literal line feeds are
 * rewritten on the way in.
 */
#include "movie/script/text_field.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "movie/script/markup_text.h"
#include "movie/script/value.h"

namespace movie::script {

namespace {

// Members that belong to a whole paragraph: setting them on part of one sets the paragraph.
void CopyParagraphMembers(TextFormat& to, const TextFormat& from) {
    // Unset members are passed over, so a format that gives only an align leaves the margins as
    // they were.
    if (from.align) to.align = from.align;
    if (from.leftMargin) to.leftMargin = from.leftMargin;
    if (from.rightMargin) to.rightMargin = from.rightMargin;
    if (from.indent) to.indent = from.indent;
    if (from.leading) to.leading = from.leading;
    if (from.blockIndent) to.blockIndent = from.blockIndent;
    if (from.bullet) to.bullet = from.bullet;
}

// Clears a member the two formats disagree on, with set against unset counting as disagreement.
// Once cleared it stays cleared however many formats follow.
template <typename T>
void Keep(std::optional<T>& mine, const std::optional<T>& other) {
    if (mine != other) mine.reset();
}

// The other format wins where it has a value; an unset member there leaves this one alone.
template <typename T>
void Take(std::optional<T>& mine, const std::optional<T>& other) {
    if (other) mine = other;
}

std::string Number(const std::optional<double>& n) {
    return NumberToString(n.value_or(0));
}

// Only ASCII letters change, so the bytes of longer UTF-8 characters pass through whole.
std::string Upper(std::string s) {
    for (char& c : s) c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 32 : c);
    return s;
}

std::string Lower(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
    return out;
}

std::string ColorText(double color) {
    char buf[16];
    // The mask keeps the output at six digits: 255 gives #0000FF and -1 wraps to #FFFFFF.
    std::snprintf(buf, sizeof buf, "#%06X", static_cast<unsigned>(ToUint32(color)) & 0xFFFFFFu);
    return buf;
}

// The character-level members, which <FONT>, <B>, <I>, <U> carry.
bool SameCharacterFormat(const TextFormat& a, const TextFormat& b) {
    // Unset and false differ here although neither writes a flag tag, so a level can open with no
    // tags and empty closers.
    return a.font == b.font && a.size == b.size && a.color == b.color &&
           a.letterSpacing == b.letterSpacing && a.kerning == b.kerning && a.bold == b.bold &&
           a.italic == b.italic && a.underline == b.underline;
}

// One level of open tags while a paragraph is written: the format inside and how to close it.
struct OpenLevel {
    TextFormat format;
    std::string closers;
};

// Writes only what differs from the level outside; with no outer level, every <FONT> attribute is
// written. It can turn a flag on but not off, so the caller closes levels with CanNest before
// nesting.
OpenLevel OpenTags(std::string& out, const TextFormat* outer, const TextFormat& f) {
    OpenLevel level{f, {}};
    std::string attrs;
    auto differs = [&](auto member) { return outer == nullptr || outer->*member != f.*member; };
    if (differs(&TextFormat::font)) attrs += " FACE=\"" + f.font.value_or("") + "\"";
    if (differs(&TextFormat::size)) attrs += " SIZE=\"" + Number(f.size) + "\"";
    if (differs(&TextFormat::color)) attrs += " COLOR=\"" + ColorText(f.color.value_or(0)) + "\"";
    if (differs(&TextFormat::letterSpacing))
        attrs += " LETTERSPACING=\"" + Number(f.letterSpacing) + "\"";
    if (differs(&TextFormat::kerning))
        attrs += std::string(" KERNING=\"") + (f.kerning.value_or(false) ? "1" : "0") + "\"";
    if (!attrs.empty()) {
        out += "<FONT" + attrs + ">";
        // Closers are put in front of the earlier ones, so tags close in reverse: <FONT><B><I>
        // ends with </I></B></FONT>.
        level.closers = "</FONT>" + level.closers;
    }
    const std::pair<std::optional<bool> TextFormat::*, const char*> flags[] = {
        {&TextFormat::bold, "B"}, {&TextFormat::italic, "I"}, {&TextFormat::underline, "U"}};
    for (const auto& [member, tag] : flags) {
        const bool on = (f.*member).value_or(false);
        const bool wasOn = outer != nullptr && (outer->*member).value_or(false);
        if (on && !wasOn) {
            out += std::string("<") + tag + ">";
            level.closers = std::string("</") + tag + ">" + level.closers;
        }
    }
    return level;
}

// A level can hold text of `f` by opening more tags only when it turns on no flag `f` has off.
bool CanNest(const TextFormat& outer, const TextFormat& f) {
    return !(outer.bold.value_or(false) && !f.bold.value_or(false)) &&
           !(outer.italic.value_or(false) && !f.italic.value_or(false)) &&
           !(outer.underline.value_or(false) && !f.underline.value_or(false));
}

// Writes the characters from `begin` up to `end` as one <P>; the paragraph's '\r' lies at `end`
// and is not written. `open` holds the tag levels now open, the innermost last.
void WriteParagraph(std::string& out, const std::u32string& chars,
                    const std::vector<TextFormat>& formats, size_t begin, size_t end,
                    const TextFormat& first) {
    std::string block;
    const std::pair<std::optional<double> TextFormat::*, const char*> blockAttrs[] = {
        {&TextFormat::indent, "INDENT"},
        {&TextFormat::blockIndent, "BLOCKINDENT"},
        {&TextFormat::leftMargin, "LEFTMARGIN"},
        {&TextFormat::rightMargin, "RIGHTMARGIN"},
        {&TextFormat::leading, "LEADING"}};
    for (const auto& [member, name] : blockAttrs) {
        // Zero and unset are both left out. If nothing remains there is no <TEXTFORMAT>, and the
        // same test on `block` decides whether to close one at the end.
        if ((first.*member).value_or(0) != 0)
            block += std::string(" ") + name + "=\"" + Number(first.*member) + "\"";
    }
    if (!block.empty()) out += "<TEXTFORMAT" + block + ">";
    out += "<P ALIGN=\"" + Upper(first.align.value_or("left")) + "\">";
    std::vector<OpenLevel> open;
    // The base level opens before any character is seen, so an empty paragraph still records its
    // font.
    open.push_back(OpenTags(out, nullptr, first));
    for (size_t i = begin; i < end; ++i) {
        const TextFormat& f = formats[i];
        if (!SameCharacterFormat(open.back().format, f)) {
            // Back to a level that already has this format, else nest one more.
            size_t match = open.size();
            // The search runs from the innermost level so that the fewest tags are closed. In a
            // plain paragraph, a bold character opens <B>; the next plain one matches the base
            // level and only writes </B>.
            for (size_t k = open.size(); k-- > 0;) {
                if (SameCharacterFormat(open[k].format, f)) {
                    match = k;
                    break;
                }
            }
            if (match == open.size()) {
                // On a plain base, going from bold to italic finds no match: bold cannot hold text
                // that is not bold, so </B> is written before <I> opens.
                while (open.size() > 1 && !CanNest(open.back().format, f)) {
                    out += open.back().closers;
                    open.pop_back();
                }
                open.push_back(OpenTags(out, &open.back().format, f));
            } else {
                // The matching level itself stays open and ends up innermost.
                while (open.size() > match + 1) {
                    out += open.back().closers;
                    open.pop_back();
                }
            }
        }
        AppendMarkupEscaped(out, chars[i]);
    }
    while (!open.empty()) {
        out += open.back().closers;
        open.pop_back();
    }
    out += "</P>";
    if (!block.empty()) out += "</TEXTFORMAT>";
}

// In "\r\n" the '\r' is dropped and the '\n' becomes '\r', so the pair counts as one break. The
// result can be shorter than the input, so callers must size formats from the result.
std::u32string NormaliseBreaks(std::u32string_view text) {
    std::u32string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
        out += text[i] == '\n' ? U'\r' : text[i];
    }
    return out;
}

// --- reading HTML ----------------------------------------------------------------------------

struct Tag {
    std::string name;  // lower case, without '/'
    bool closing = false;
    std::vector<std::pair<std::string, std::string>> attributes;  // names in lower case
};

// Takes what lies between '<' and '>'. The name stops at white space or '/', so "br/" reads as
// "br".
Tag ParseTag(std::string_view body) {
    Tag tag;
    size_t i = 0;
    if (i < body.size() && body[i] == '/') {
        tag.closing = true;
        ++i;
    }
    auto space = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    size_t start = i;
    while (i < body.size() && !space(body[i]) && body[i] != '/') ++i;
    tag.name = Lower(body.substr(start, i - start));
    while (i < body.size()) {
        while (i < body.size() && (space(body[i]) || body[i] == '/')) ++i;
        start = i;
        while (i < body.size() && body[i] != '=' && !space(body[i])) ++i;
        std::string name = Lower(body.substr(start, i - start));
        while (i < body.size() && space(body[i])) ++i;
        std::string value;
        if (i < body.size() && body[i] == '=') {
            ++i;
            while (i < body.size() && space(body[i])) ++i;
            if (i < body.size() && (body[i] == '"' || body[i] == '\'')) {
                const char quote = body[i++];
                start = i;
                while (i < body.size() && body[i] != quote) ++i;
                value = std::string(body.substr(start, i - start));
                // A value with no closing quote runs to the end of the body, where there is no
                // quote to step over.
                if (i < body.size()) ++i;
            } else {
                start = i;
                while (i < body.size() && !space(body[i])) ++i;
                value = std::string(body.substr(start, i - start));
            }
        }
        // Something like "=x" has no name; it is consumed so the loop moves on, but not kept.
        if (!name.empty()) tag.attributes.emplace_back(std::move(name), std::move(value));
    }
    return tag;
}

// `f` arrives as a copy of the enclosing format, so whatever the tag does not mention is
// inherited.
void ApplyTag(const Tag& tag, TextFormat& f) {
    for (const auto& [name, value] : tag.attributes) {
        if (tag.name == "font") {
            if (name == "face") f.font = value;
            if (name == "size") {
                const double n = StringToNumber(value, 7);
                // A size that is not a finite number leaves the inherited size.
                if (std::isfinite(n)) f.size = n;
            }
            // Only the '#' and six-character form is read: "#FF0000" gives 16711680. Other lengths
            // keep the inherited colour.
            if (name == "color" && value.size() == 7 && value[0] == '#')
                f.color = static_cast<double>(std::strtoul(value.c_str() + 1, nullptr, 16));
            if (name == "letterspacing") f.letterSpacing = StringToNumber(value, 7);
            if (name == "kerning") f.kerning = value == "1";
        } else if (tag.name == "p" && name == "align") {
            const std::string a = Lower(value);
            if (a == "left" || a == "right" || a == "center" || a == "justify") f.align = a;
        } else if (tag.name == "a") {
            if (name == "href") f.url = value;
            if (name == "target") f.target = value;
        } else if (tag.name == "textformat") {
            const double n = StringToNumber(value, 7);
            // A value that is not a finite number skips this attribute and goes on to the next.
            if (!std::isfinite(n)) continue;
            if (name == "leftmargin") f.leftMargin = n;
            if (name == "rightmargin") f.rightMargin = n;
            if (name == "indent") f.indent = n;
            if (name == "blockindent") f.blockIndent = n;
            if (name == "leading") f.leading = n;
        }
    }
    // Flags are only ever turned on here; they go off when SetHtml drops the tag's entry from its
    // stack.
    if (tag.name == "b") f.bold = true;
    if (tag.name == "i") f.italic = true;
    if (tag.name == "u") f.underline = true;
    if (tag.name == "li") f.bullet = true;
}

// The no-break space is not counted, so it survives when white space is condensed.
bool HtmlSpace(char32_t c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

}  // namespace

// Lays `o` over this format. A new member of TextFormat must be added both here and in Intersect,
// or it will be ignored by each.
void TextFormat::Apply(const TextFormat& o) {
    Take(font, o.font), Take(url, o.url), Take(target, o.target), Take(align, o.align);
    Take(size, o.size), Take(color, o.color), Take(leftMargin, o.leftMargin);
    Take(rightMargin, o.rightMargin), Take(indent, o.indent), Take(leading, o.leading);
    Take(blockIndent, o.blockIndent), Take(letterSpacing, o.letterSpacing);
    Take(bold, o.bold), Take(italic, o.italic), Take(underline, o.underline);
    Take(bullet, o.bullet), Take(kerning, o.kerning);
}

// Leaves set only the members both formats share with equal values.
void TextFormat::Intersect(const TextFormat& o) {
    Keep(font, o.font), Keep(url, o.url), Keep(target, o.target), Keep(align, o.align);
    Keep(size, o.size), Keep(color, o.color), Keep(leftMargin, o.leftMargin);
    Keep(rightMargin, o.rightMargin), Keep(indent, o.indent), Keep(leading, o.leading);
    Keep(blockIndent, o.blockIndent), Keep(letterSpacing, o.letterSpacing);
    Keep(bold, o.bold), Keep(italic, o.italic), Keep(underline, o.underline);
    Keep(bullet, o.bullet), Keep(kerning, o.kerning);
}

// Gives a value to every member Apply handles, so laying other formats over it leaves none unset.
TextFormat DefaultTextFormat() {
    TextFormat f;
    f.font = "Times New Roman";
    f.size = 12;
    f.color = 0;
    f.bold = f.italic = f.underline = f.bullet = f.kerning = false;
    f.url = f.target = "";
    f.align = "left";
    f.leftMargin = f.rightMargin = f.indent = f.leading = f.blockIndent = f.letterSpacing = 0;
    return f;
}

std::string TextFieldData::Text() const {
    return EncodeUtf8(chars);
}

void TextFieldData::SetText(std::string_view text) {
    chars = NormaliseBreaks(DecodeUtf8(text));
    // The count is taken after breaks are normalised, since "\r\n" shrinks to one character. All
    // earlier formatting is replaced by newFormat.
    formats.assign(chars.size(), newFormat);
    // The new text may be shorter, and a selection beyond its end would be out of range.
    selectionBegin = std::min(selectionBegin, chars.size());
    selectionEnd = std::min(selectionEnd, chars.size());
}

void TextFieldData::Replace(size_t begin, size_t end, std::u32string_view text) {
    // The end is clamped first and the beginning against it, so a range past the text becomes an
    // insertion at its end.
    end = std::min(end, chars.size());
    begin = std::min(begin, end);
    // New text takes the format of the first character replaced, or of the last character when
    // added at the end, or newFormat in an empty field. It is a copy because the erase below would
    // leave a reference dangling.
    const TextFormat f = begin < formats.size() ? formats[begin]
                         : formats.empty()      ? newFormat
                                                : formats.back();
    const std::u32string normal = NormaliseBreaks(text);
    chars.replace(begin, end - begin, normal);
    formats.erase(formats.begin() + static_cast<ptrdiff_t>(begin),
                  formats.begin() + static_cast<ptrdiff_t>(end));
    formats.insert(formats.begin() + static_cast<ptrdiff_t>(begin), normal.size(), f);
    // The selection becomes a caret after the new text: 4 characters put in at 3 leave it at 7.
    selectionBegin = selectionEnd = begin + normal.size();
}

std::string TextFieldData::Html() const {
    std::string out;
    if (chars.empty()) return out;
    size_t begin = 0;
    do {
        size_t end = chars.find(U'\r', begin);
        if (end == std::u32string::npos) end = chars.size();
        // An empty paragraph takes the format of its own '\r', which is the character at `begin`.
        const TextFormat& first = begin < formats.size() ? formats[begin]
                                  : formats.empty()      ? newFormat
                                                         : formats.back();
        WriteParagraph(out, chars, formats, begin, end, first);
        // Steps over the '\r'. "a\r" ends the loop after one paragraph, while "a\r\rb" gives
        // three, the middle one empty.
        begin = end + 1;
    } while (begin < chars.size());
    return out;
}

void TextFieldData::SetHtml(std::string_view html) {
    chars.clear();
    formats.clear();
    // The nameless bottom entry carries newFormat and is never removed, so there is always a
    // format on top.
    std::vector<std::pair<std::string, TextFormat>> stack{{"", newFormat}};
    auto add = [&](char32_t c) {
        // Past 1048576 characters further ones are dropped, which bounds the memory that a long
        // input can take.
        if (chars.size() >= (size_t{1} << 20)) return;
        chars += c;
        formats.push_back(stack.back().second);
    };
    auto breakLine = [&]() { add(U'\r'); };
    const std::u32string text = DecodeUtf8(html);
    for (size_t i = 0; i < text.size();) {
        const char32_t c = text[i];
        if (c == '<') {
            const size_t close = text.find(U'>', i);
            // A '<' with no '>' after it ends the reading, and the text from there on is dropped.
            if (close == std::u32string::npos) break;
            const Tag tag = ParseTag(EncodeUtf8(text.substr(i + 1, close - i - 1)));
            i = close + 1;
            // A paragraph opens on a line of its own; text after its end runs on.
            if (tag.name == "br") breakLine();
            if ((tag.name == "p" || tag.name == "li") && !tag.closing && !chars.empty() &&
                chars.back() != U'\r') {
                // The break ends the paragraph before, in that paragraph's last format.
                chars += U'\r';
                // The stack's top may already differ from the text before the break, so the last
                // stored format is copied instead. As </p> adds no break, "<p>a</p><p>b</p>" gives
                // "a\rb".
                formats.push_back(formats.back());
            }
            // A <br> has no content to format, so it is kept off the stack.
            if (tag.name == "br") continue;
            if (tag.closing) {
                // Closes the nearest open tag of that name and all opened inside it: in
                // "<b><i>x</b>y" the y is plain. A closing tag that matches nothing is ignored.
                for (size_t k = stack.size(); k-- > 1;) {
                    if (stack[k].first == tag.name) {
                        stack.resize(k);
                        break;
                    }
                }
            } else {
                TextFormat f = stack.back().second;
                ApplyTag(tag, f);
                // Unknown tags are pushed as well, with the format unchanged, so that their
                // closing tags find their own entry.
                stack.emplace_back(tag.name, f);
                // Deep nesting drops the oldest tag above the base. Each entry holds a complete
                // format, so the text inside keeps its look.
                if (stack.size() > 256) stack.erase(stack.begin() + 1);
            }
            continue;
        }
        if (c == '&') {
            const size_t semi = text.find(U';', i);
            // Allows names of up to 9 characters, enough for "#x10FFFF". An unknown or longer name
            // falls through, and the '&' is kept as plain text.
            if (semi != std::u32string::npos && semi - i <= 10) {
                const char32_t e = DecodeEntity(EncodeUtf8(text.substr(i + 1, semi - i - 1)));
                if (e != 0) {
                    add(e);
                    i = semi + 1;
                    continue;
                }
            }
        }
        if (condenseWhite && HtmlSpace(c)) {
            // Runs of white space read as one space, and none opens a paragraph.
            while (i < text.size() && HtmlSpace(text[i])) ++i;
            // The space is also dropped after another space, which may have come from an entity or
            // an earlier tag's text: "a <b> b" gives "a b".
            if (!chars.empty() && chars.back() != U'\r' && chars.back() != U' ') add(U' ');
            continue;
        }
        add(c == '\n' ? U'\r' : c);
        ++i;
    }
    // A paragraph's members are those its first character was given.
    for (size_t start = 0; start < chars.size();) {
        size_t end = chars.find(U'\r', start);
        // The range takes in the '\r', so the break carries the same paragraph members as its
        // text.
        end = end == std::u32string::npos ? chars.size() : end + 1;
        for (size_t i = start + 1; i < end; ++i) CopyParagraphMembers(formats[i], formats[start]);
        start = end;
    }
    selectionBegin = std::min(selectionBegin, chars.size());
    selectionEnd = std::min(selectionEnd, chars.size());
}

// Gives the members that the whole range shares; if one character is bold and another is not, bold
// comes back unset. An empty range gives the format at `begin`, or else the last one, or newFormat
// when there is no text.
TextFormat TextFieldData::FormatOf(size_t begin, size_t end) const {
    end = std::min(end, chars.size());
    if (begin >= end) {
        if (begin < formats.size()) return formats[begin];
        return formats.empty() ? newFormat : formats.back();
    }
    TextFormat f = formats[begin];
    for (size_t i = begin + 1; i < end; ++i) f.Intersect(formats[i]);
    return f;
}

// An empty range, or one that starts past the end, changes nothing, newFormat included.
void TextFieldData::SetFormat(size_t begin, size_t end, const TextFormat& format) {
    end = std::min(end, chars.size());
    if (begin >= end) return;
    // Character members stop at the range asked for; only paragraph members go further, below.
    for (size_t i = begin; i < end; ++i) formats[i].Apply(format);
    // Paragraph members spread to the whole of each paragraph touched.
    size_t start = begin;
    while (start > 0 && chars[start - 1] != U'\r') --start;
    // In "ab\rcd" a range of 1 to 2 widens to 0 to 3, taking in the '\r' but not "cd". A range
    // that already ends just after a '\r' is not widened into the next paragraph.
    size_t stop = end;
    while (stop < chars.size() && chars[stop - 1] != U'\r') ++stop;
    for (size_t i = start; i < stop; ++i) CopyParagraphMembers(formats[i], format);
}

}  // namespace movie::script
