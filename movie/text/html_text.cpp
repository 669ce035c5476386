/*
 * Turns the text of an edit text, as HTML or plain, into a flat list of characters that each hold
 * an index into a table of styles. HtmlReader scans the markup once from left to right: a tag
 * changes the stack of open elements, whose top holds the style in force, and a character is
 * appended with the index of that style. The small Read functions turn tags, attribute values and
 * entities into values, and give nothing for what they can't read, so the inherited style or the
 * literal text stays. Plain text needs no stack and uses style 0 throughout.
 */
#include "movie/text/html_text.h"

#include <algorithm>
#include <cctype>
#include <optional>
#include <cstdlib>
#include <map>

#include "movie/format/text_strings.h"

namespace movie {

namespace {

// Open elements deeper than this are read but no longer stacked: their closing tags then close
// the innermost element kept.
constexpr size_t kMaxOpen = 256;

// Changes ASCII letters only, whatever the locale, so the bytes of UTF-8 sequences pass through
// intact.
std::string Lower(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

struct Tag {
    std::string name;  // lower case, without '/'
    bool closing = false;
    std::map<std::string, std::string> attributes;  // names in lower case
};

// Takes what stands between '<' and '>'. Malformed input still gives a tag, at worst one with an
// empty name.
Tag ReadTag(std::string_view inside) {
    Tag tag;
    size_t i = 0;
    const auto skipSpace = [&] {
        while (i < inside.size() && std::isspace(static_cast<unsigned char>(inside[i]))) ++i;
    };
    skipSpace();
    if (i < inside.size() && inside[i] == '/') {
        tag.closing = true;
        ++i;
    }
    // May return an empty string without moving `i`, when it stands at '=', '/' or the end; the
    // loop below has to step on by itself then.
    const auto word = [&] {
        const size_t start = i;
        while (i < inside.size() && !std::isspace(static_cast<unsigned char>(inside[i])) &&
               inside[i] != '=' && inside[i] != '/')
            ++i;
        return Lower(inside.substr(start, i - start));
    };
    tag.name = word();
    while (i < inside.size()) {
        skipSpace();
        if (i < inside.size() && inside[i] == '/') {
            ++i;
            continue;
        }
        std::string name = word();
        skipSpace();
        std::string value;
        if (i < inside.size() && inside[i] == '=') {
            ++i;
            skipSpace();
            if (i < inside.size() && (inside[i] == '"' || inside[i] == '\'')) {
                const char quote = inside[i++];
                const size_t end = inside.find(quote, i);
                const size_t stop = end == std::string_view::npos ? inside.size() : end;
                value = std::string(inside.substr(i, stop - i));
                // Without a closing quote the value takes all that is left, and there is no quote
                // to step over.
                i = stop == inside.size() ? stop : stop + 1;
            } else {
                const size_t start = i;
                // An unquoted value ends at white space only, so face=a/b gives "a/b".
                while (i < inside.size() && !std::isspace(static_cast<unsigned char>(inside[i])))
                    ++i;
                value = std::string(inside.substr(start, i - start));
            }
        }
        if (name.empty()) {
            if (i < inside.size()) ++i;  // a stray character: step over it
            continue;
        }
        // emplace keeps the value already there: of a repeated attribute the first counts.
        tag.attributes.emplace(std::move(name), std::move(value));
    }
    return tag;
}

// "#rrggbb" (or "rrggbb"); nothing for anything else.
std::optional<Rgba> ReadColor(const std::string& text) {
    std::string_view digits = text;
    if (!digits.empty() && digits.front() == '#') digits.remove_prefix(1);
    if (digits.size() != 6) return std::nullopt;
    uint32_t value = 0;
    for (char c : digits) {
        // Setting bit 0x20 folds capitals to lower case: 'F' becomes 'f', and 'f' - 'a' + 10 is
        // 15.
        const int d = std::isxdigit(static_cast<unsigned char>(c))
                          ? (std::isdigit(static_cast<unsigned char>(c)) ? c - '0'
                                                                         : (c | 0x20) - 'a' + 10)
                          : -1;
        if (d < 0) return std::nullopt;
        value = value * 16 + static_cast<uint32_t>(d);
    }
    // The casts keep the low eight bits of each shift: "#ff8000" gives 255, 128 and 0.
    return Rgba{static_cast<uint8_t>(value >> 16), static_cast<uint8_t>(value >> 8),
                static_cast<uint8_t>(value), 255};
}

// A size in pixels, "+n" and "-n" relative to `current` (twips); twips back.
std::optional<double> ReadSize(const std::string& text, double current) {
    // With `current` at 240, "12" gives 240, "+2" gives (12 + 2) * 20 = 280, and "-20" falls below
    // zero and gives 0.
    if (text.empty()) return std::nullopt;
    char* end = nullptr;
    const long value = std::strtol(text.c_str(), &end, 10);
    // No digits were read. Characters after the digits are ignored, so "12px" reads as 12.
    if (end == text.c_str()) return std::nullopt;
    double pixels = value;
    if (text[0] == '+' || text[0] == '-') pixels = current / 20 + value;
    // Sizes are bounded so that a hostile one cannot ask for glyphs of absurd size.
    return std::clamp(pixels, 0.0, 1000.0) * 20;
}

std::optional<TextAlign> ReadAlign(const std::string& text) {
    const std::string lower = Lower(text);
    if (lower == "left") return TextAlign::Left;
    if (lower == "right") return TextAlign::Right;
    if (lower == "center") return TextAlign::Center;
    if (lower == "justify") return TextAlign::Justify;
    return std::nullopt;
}

// The character an entity names ("amp", "#38", "#x26"), or nothing for an unknown one.
std::optional<char32_t> ReadEntity(std::string_view name) {
    if (name == "amp") return U'&';
    if (name == "lt") return U'<';
    if (name == "gt") return U'>';
    if (name == "quot") return U'"';
    if (name == "apos") return U'\'';
    if (name == "nbsp") return U'\u00a0';
    if (name.size() >= 2 && name[0] == '#') {
        const bool hex = name[1] == 'x' || name[1] == 'X';
        const std::string digits(name.substr(hex ? 2 : 1));
        // Eight digits at most, even hexadecimal ones, fit in 32 bits, so the conversion can't
        // overflow before the range check.
        if (digits.empty() || digits.size() > 8) return std::nullopt;
        char* end = nullptr;
        const unsigned long value = std::strtoul(digits.c_str(), &end, hex ? 16 : 10);
        // The digits must be used up to the end, and the value must lie between 1 and the last
        // Unicode code point.
        if (*end != '\0' || value == 0 || value > 0x10ffff) return std::nullopt;
        return static_cast<char32_t>(value);
    }
    return std::nullopt;
}

// Element 0 of the stack is the base style and is never closed, so open_.back() is valid at any
// time. Read moves the result out, so a reader serves one text.
class HtmlReader {
  public:
    explicit HtmlReader(const TextStyle& base) { Push("", base); }

    StyledText Read(std::string_view html) {
        size_t i = 0;
        while (i < html.size() && out_.chars.size() < kMaxTextChars) {
            const char c = html[i];
            if (c == '<') {
                const size_t end = html.find('>', i);
                if (end == std::string_view::npos) break;
                OnTag(ReadTag(html.substr(i + 1, end - i - 1)));
                i = end + 1;
            } else if (c == '&') {
                const size_t end = html.find(';', i);
                std::optional<char32_t> entity;
                // The limit keeps a bare '&' from being paired with a semicolon far along in the
                // text; the name may have up to 11 characters.
                if (end != std::string_view::npos && end - i <= 12)
                    entity = ReadEntity(html.substr(i + 1, end - i - 1));
                if (entity) {
                    Put(*entity);
                    i = end + 1;
                } else {
                    // Only the '&' is used up here. The rest is read as ordinary text, so "&foo;"
                    // comes out as written.
                    Put(U'&');
                    ++i;
                }
            } else {
                const size_t end = html.find_first_of("<&", i);
                const size_t stop = end == std::string_view::npos ? html.size() : end;
                for (char32_t ch : Utf8ToCodePoints(html.substr(i, stop - i))) {
                    if (ch == U'\r' || ch == U'\n') {
                        Break();
                    } else {
                        Put(ch);
                    }
                }
                i = stop;
            }
        }
        return std::move(out_);
    }

  private:
    // An opening tag copies the style on top, changes what the tag sets and pushes the copy, so
    // whatever it leaves out is inherited.
    void OnTag(const Tag& tag) {
        // Tested before `closing`, so both <br> and </br> break the line and neither reaches the
        // stack.
        if (tag.name == "br") {
            Break();
            return;
        }
        if (tag.closing) {
            Close(tag.name);
            // The break is only owed until another character comes, so a text ending in </p> gets
            // no empty last line.
            if (tag.name == "p") pendingBreak_ = true;
            return;
        }
        TextStyle style = open_.back().style;
        const auto attr = [&tag](const char* name) -> const std::string* {
            const auto found = tag.attributes.find(name);
            return found == tag.attributes.end() ? nullptr : &found->second;
        };
        if (tag.name == "p") {
            // No break is owed at the start of the text or right after one. "a<p>b</p>c" gives a,
            // '\n', b, '\n', c.
            if (!out_.chars.empty() && out_.chars.back().c != U'\n') pendingBreak_ = true;
            if (const auto* align = attr("align"))
                if (auto value = ReadAlign(*align)) style.align = *value;
        } else if (tag.name == "font") {
            if (const auto* face = attr("face")) style.face = *face;
            // A relative size counts from the enclosing element's size, so nested <font size="+2">
            // tags add up.
            if (const auto* size = attr("size"))
                if (auto value = ReadSize(*size, style.size)) style.size = *value;
            if (const auto* color = attr("color"))
                if (auto value = ReadColor(*color)) style.color = *value;
            if (const auto* kerning = attr("kerning")) style.kerning = *kerning == "1";
        } else if (tag.name == "b") {
            style.bold = true;
        } else if (tag.name == "i") {
            style.italic = true;
        } else if (tag.name == "u") {
            style.underline = true;
        } else {
            // Nothing is pushed, so the matching closing tag finds no element of its name and
            // changes nothing either.
            return;  // not an element that styles text
        }
        Push(tag.name, style);
    }

    void Push(const std::string& name, const TextStyle& style) {
        if (open_.size() >= kMaxOpen) return;
        open_.push_back({name, style, std::nullopt});
    }

    // In "<b><i>x</b>y" the </b> removes both elements and y has the base style. A name that isn't
    // open leaves the stack as it is. The loop stops at index 1 to spare the base.
    void Close(const std::string& name) {
        // The innermost open element of that name closes, with all opened inside it.
        for (size_t k = open_.size(); k-- > 1;) {
            if (open_[k].name == name) {
                open_.resize(k);
                return;
            }
        }
    }

    // Each open element's style is added once, when its first character comes.
    uint32_t StyleIndex() {
        // Styles are numbered in order of first use, so the base isn't necessarily style 0, and
        // elements that hold no text of their own add no entry.
        Open& open = open_.back();
        if (!open.index) {
            open.index = static_cast<uint32_t>(out_.styles.size());
            out_.styles.push_back(open.style);
        }
        return *open.index;
    }

    void Put(char32_t c) {
        if (pendingBreak_) {
            pendingBreak_ = false;
            Add(U'\n');
        }
        Add(c);
    }
    void Break() {
        // An explicit break takes the place of an owed one: "</p><br>" gives one '\n', not two.
        pendingBreak_ = false;
        Add(U'\n');
    }
    void Add(char32_t c) {
        // Checked here as well as in Read, because one stretch of text between tags can pass the
        // limit by itself.
        if (out_.chars.size() >= kMaxTextChars) return;
        out_.chars.push_back({c, StyleIndex()});
    }

    struct Open {
        std::string name;
        // The complete style, not just what this element changed, so closing an element restores
        // the outer style by dropping the entry.
        TextStyle style;
        std::optional<uint32_t> index;  // in out_.styles
    };
    std::vector<Open> open_;
    StyledText out_;
    // A flag, not a count: several paragraph ends in a row with no text between them make a single
    // break.
    bool pendingBreak_ = false;
};

}  // namespace

StyledText ReadHtmlText(std::string_view html, const TextStyle& base) {
    return HtmlReader(base).Read(html);
}

StyledText ReadPlainText(std::string_view text, const TextStyle& base) {
    StyledText out;
    // Added even for an empty text, so index 0 is valid for every character below.
    out.styles.push_back(base);
    const std::u32string chars = Utf8ToCodePoints(text);
    for (size_t i = 0; i < chars.size() && out.chars.size() < kMaxTextChars; ++i) {
        char32_t c = chars[i];
        if (c == U'\r') {
            // "\r\n" counts as one break and a lone '\r' becomes '\n'.
            if (i + 1 < chars.size() && chars[i + 1] == U'\n') ++i;
            c = U'\n';
        }
        out.chars.push_back({c, 0});
    }
    return out;
}

}  // namespace movie
