/*
 * Turns XML text into a tree of script objects, edits that tree and writes it back as text. Each
 * node is a plain object whose data holds a parent link, a list of children and an array that
 * mirrors the list for scripts. The list is the one the code relies on, so whatever changes it
 * must also set the parent link and refresh the array. Parsing first detaches the old children,
 * then links nodes directly as they are read and fills the arrays at the end, while later edits
 * refresh the affected array at once. Reading and writing share one depth limit.
 */
#include "movie/script/builtins/xml_node.h"

#include <algorithm>
#include "movie/script/markup_text.h"

namespace movie::script {

namespace {

// Nesting past this is read as text of the innermost element: a hostile document cannot make
// the writer recurse without bound.
constexpr size_t kMaxDepth = 256;
// Elements, text and CDATA sections count together, for one parse.
constexpr size_t kMaxNodes = 1'000'000;

// Just the four characters XML counts as white space; a no-break space is ordinary text.
bool Space(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

std::string Decode(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '&') {
            out += text[i];
            continue;
        }
        const size_t semi = text.find(';', i);
        // A semicolon more than ten places on is not taken as the end of this entity. For "&amp;"
        // it is four places on and "amp" is looked up.
        if (semi == std::string_view::npos || semi - i > 10) {
            out += '&';
            continue;
        }
        const char32_t c = DecodeEntity(text.substr(i + 1, semi - i - 1));
        // An unknown entity is kept as written: the ampersand goes out here and the loop copies
        // the rest as plain characters.
        if (c == 0) {
            out += '&';
            continue;
        }
        AppendUtf8(out, c);
        i = semi;
    }
    return out;
}

void AppendEscaped(std::string& out, std::string_view text) {
    for (char32_t c : DecodeUtf8(text)) AppendMarkupEscaped(out, c);
}

// Writes a node and its subtree. A node without a name adds no tags of its own, which is how a
// document writes just its children. Both the depth and the length so far are checked on entry, so
// a tree that is too deep or too long is cut short without an error.
void Write(Vm& vm, Object* node, std::string& out, size_t depth) {
    XmlNodeData* d = XmlNodeOf(Value::Obj(node));
    if (d == nullptr || depth > kMaxDepth || vm.StringTooLong(out.size())) return;
    if (d->type == 3) {
        AppendEscaped(out, d->value.value_or(""));
        return;
    }
    if (d->name) {
        out += '<';
        out += *d->name;
        if (d->attributes != nullptr) {
            d->attributes->ForEach([&](const Property& p) {
                if (p.IsVirtual()) return;
                out += ' ';
                out += p.name;
                out += "=\"";
                AppendEscaped(out, vm.ToString(p.value));
                out += '"';
            });
        }
        // An element without children takes the short form, as in <a />.
        if (d->children.empty()) {
            out += " />";
            return;
        }
        out += '>';
    }
    for (Object* c : d->children) Write(vm, c, out, depth + 1);
    if (d->name) out += "</" + *d->name + ">";
}

// Reads the document's text into nodes; a stack of open elements, the document at its bottom.
class Reader {
  public:
    Reader(Vm& vm, Object* document, std::string_view text, bool ignoreWhite)
        : vm_(vm), text_(text), ignoreWhite_(ignoreWhite), open_{document} {}

    // Returns 0 or the code of the first error: -2 for an open CDATA section, -3 for <?, -4 for
    // <!, -5 for a comment, -6 for a malformed tag, -7 for too many nodes, -8 for an attribute
    // value without its end quote, -9 for tags that do not match or stay open, -10 for an end tag
    // with nothing open.
    int Run(std::string& xmlDecl, std::string& docTypeDecl) {
        while (pos_ < text_.size() && status_ == 0) {
            // The order of the tests matters, as a comment and a CDATA section also begin with
            // "<!" and must be tried before it.
            if (text_[pos_] != '<') {
                Text();
            } else if (text_.compare(pos_, 4, "<!--") == 0) {
                Skip("-->", -5);
            } else if (text_.compare(pos_, 9, "<![CDATA[") == 0) {
                const size_t end = text_.find("]]>", pos_ + 9);
                if (end == std::string_view::npos) return -2;
                // CDATA content is taken as it stands, without decoding entities.
                Add(3, std::string(text_.substr(pos_ + 9, end - pos_ - 9)));
                pos_ = end + 3;
            } else if (text_.compare(pos_, 2, "<?") == 0) {
                const size_t start = pos_;
                if (!Skip("?>", -3)) break;
                // Several <? ?> sections are joined in the order read, whereas a later <!
                // declaration replaces the one before.
                xmlDecl += std::string(text_.substr(start, pos_ - start));
            } else if (text_.compare(pos_, 2, "<!") == 0) {
                const size_t start = pos_;
                if (!Skip(">", -4)) break;
                docTypeDecl = std::string(text_.substr(start, pos_ - start));
            } else if (text_.compare(pos_, 2, "</") == 0) {
                Close();
            } else {
                Open();
            }
        }
        // In "<a><b></b>" the stack still holds the document and a, so its size is 2 and the text
        // counts as unfinished.
        if (status_ == 0 && open_.size() > 1) status_ = -9;
        // The document sits at the bottom of the stack and is not in elements_, so it is refreshed
        // on its own.
        RefreshChildArray(vm_, *XmlNodeOf(Value::Obj(open_.front())));
        for (Object* e : elements_) RefreshChildArray(vm_, *XmlNodeOf(Value::Obj(e)));
        return status_;
    }

  private:
    // On success pos_ lands just past the end mark; on failure it stays put and the status ends
    // the loop in Run.
    bool Skip(std::string_view end, int error) {
        const size_t at = text_.find(end, pos_);
        if (at == std::string_view::npos) {
            status_ = error;
            return false;
        }
        pos_ = at + end.size();
        return true;
    }

    Object* Add(int type, std::optional<std::string> text) {
        // The millionth node is still accepted and the next one stops the parse.
        if (++nodes_ > kMaxNodes) {
            status_ = -7;
            return nullptr;
        }
        // Linked directly: the child arrays are filled once the whole text is read.
        Object* node = NewXmlNode(vm_, type, std::move(text));
        // InsertXmlChild would rebuild the parent's array for each node, about 500,000 entries
        // written for 1,000 children.
        XmlNodeOf(Value::Obj(open_.back()))->children.push_back(node);
        XmlNodeOf(Value::Obj(node))->parent = open_.back();
        if (type == 1) elements_.push_back(node);
        return node;
    }

    void Text() {
        const size_t end = std::min(text_.find('<', pos_), text_.size());
        const std::string_view raw = text_.substr(pos_, end - pos_);
        // Moved on before the white space test, or skipped text would be read again without end.
        pos_ = end;
        // The test looks at the raw text, so white space written as an entity is kept.
        if (ignoreWhite_ && std::all_of(raw.begin(), raw.end(), Space)) return;
        Add(3, Decode(raw));
    }

    void Open() {
        size_t i = pos_ + 1;
        const size_t nameStart = i;
        while (i < text_.size() && !Space(text_[i]) && text_[i] != '/' && text_[i] != '>') ++i;
        // The element joins the tree before its attributes are read, so a malformed tag leaves it
        // there with those read so far.
        Object* node = Add(1, std::string(text_.substr(nameStart, i - nameStart)));
        if (node == nullptr) return;
        XmlNodeData* d = XmlNodeOf(Value::Obj(node));
        // Each round skips white space, then either ends the tag or reads one attribute with a
        // quoted value.
        for (;;) {
            while (i < text_.size() && Space(text_[i])) ++i;
            if (i >= text_.size()) {
                status_ = -6;
                return;
            }
            if (text_[i] == '>') {
                pos_ = i + 1;
                // The stack holds at most 256 entries with the document, so the deepest nodes read
                // lie 256 levels below it, which Write still accepts.
                if (open_.size() < kMaxDepth) open_.push_back(node);
                return;
            }
            if (text_[i] == '/') {
                if (i + 1 < text_.size() && text_[i + 1] == '>') {
                    // A self-closing element is not pushed, so what follows becomes its sibling.
                    pos_ = i + 2;
                    return;
                }
                status_ = -6;
                return;
            }
            const size_t attrStart = i;
            while (i < text_.size() && text_[i] != '=' && !Space(text_[i]) && text_[i] != '>' &&
                   text_[i] != '/')
                ++i;
            const std::string name(text_.substr(attrStart, i - attrStart));
            while (i < text_.size() && Space(text_[i])) ++i;
            if (i >= text_.size() || text_[i] != '=') {
                status_ = -6;
                return;
            }
            ++i;
            while (i < text_.size() && Space(text_[i])) ++i;
            if (i >= text_.size() || (text_[i] != '"' && text_[i] != '\'')) {
                status_ = -6;
                return;
            }
            const char quote = text_[i++];
            // The search is for the same quote that opened the value, so the other quote, "/" and
            // ">" may stand inside it.
            const size_t end = text_.find(quote, i);
            if (end == std::string_view::npos) {
                status_ = -8;
                return;
            }
            // The first of two attributes of one name is the one kept.
            if (d->attributes->Find(name) == nullptr)
                vm_.SetOf(d->attributes, name, Value::Str(Decode(text_.substr(i, end - i))));
            i = end + 1;
        }
    }

    void Close() {
        const size_t end = text_.find('>', pos_);
        if (end == std::string_view::npos) {
            status_ = -6;
            return;
        }
        std::string_view name = text_.substr(pos_ + 2, end - pos_ - 2);
        while (!name.empty() && Space(name.back())) name.remove_suffix(1);
        pos_ = end + 1;
        // The document itself is not popped, so Add has a parent to link to throughout the parse.
        if (open_.size() <= 1) {
            status_ = -10;
            return;
        }
        const XmlNodeData* d = XmlNodeOf(Value::Obj(open_.back()));
        // Names are compared exactly, so </A> does not close <a>.
        if (d == nullptr || d->name.value_or("") != name) {
            status_ = -9;
            return;
        }
        open_.pop_back();
    }

    Vm& vm_;
    std::string_view text_;
    bool ignoreWhite_;
    std::vector<Object*> open_;
    // Elements in the order read, kept for refreshing their child arrays; text nodes get no
    // children here and are left out.
    std::vector<Object*> elements_;
    size_t pos_ = 0;
    size_t nodes_ = 0;
    // Stays 0 while reading goes well; a negative value ends the loop in Run.
    int status_ = 0;
};

}  // namespace

// The test for being a node: null for a value that is no object, for an object without data and
// for one whose data is of another kind.
XmlNodeData* XmlNodeOf(const Value& v) {
    if (!v.IsObject() || !v.object->data) return nullptr;
    return dynamic_cast<XmlNodeData*>(v.object->data.get());
}

void InitXmlNode(Vm& vm, Object* node, XmlNodeData& data) {
    data.attributes = vm.NewObject();
    data.childArray = vm.NewArray();
    (void)node;
}

// The text becomes the value of a type 3 node and the name of any other. Without a given
// prototype, that of XMLNode is used if it can be found.
Object* NewXmlNode(Vm& vm, int type, std::optional<std::string> text, Object* proto) {
    if (proto == nullptr) {
        if (Object* ctor = vm.Lookup("XMLNode")) {
            const Value p = vm.GetOf(ctor, "prototype");
            if (p.IsObject()) proto = p.object;
        }
    }
    Object* node = vm.Allocate(ObjectKind::Plain, proto ? proto : vm.ObjectProto());
    auto data = std::make_unique<XmlNodeData>();
    data->type = type;
    if (type == 3) {
        data->value = std::move(text);
    } else {
        data->name = std::move(text);
    }
    InitXmlNode(vm, node, *data);
    node->data = std::move(data);
    return node;
}

// Refills the same array instead of making a new one, so a script that holds childNodes sees the
// change. Emptying it first keeps index 2 from lingering when three children become two.
void RefreshChildArray(Vm& vm, XmlNodeData& data) {
    if (data.childArray == nullptr) return;
    vm.SetArrayLength(data.childArray, 0);
    for (size_t i = 0; i < data.children.size(); ++i)
        data.childArray->Ensure(std::to_string(i)).value = Value::Obj(data.children[i]);
    data.childArray->primitive = Value::Number(static_cast<double>(data.children.size()));
}

// The node keeps its own children and becomes the root of its subtree. One without a parent is
// left alone, so InsertXmlChild can call this without asking.
void RemoveXmlNode(Vm& vm, Object* node) {
    XmlNodeData* d = XmlNodeOf(Value::Obj(node));
    if (d == nullptr || d->parent == nullptr) return;
    XmlNodeData* p = XmlNodeOf(Value::Obj(d->parent));
    if (p != nullptr) {
        std::erase(p->children, node);
        RefreshChildArray(vm, *p);
    }
    d->parent = nullptr;
}

bool InsertXmlChild(Vm& vm, Object* parent, Object* child, Object* before) {
    XmlNodeData* p = XmlNodeOf(Value::Obj(parent));
    XmlNodeData* c = XmlNodeOf(Value::Obj(child));
    if (p == nullptr || c == nullptr) return false;
    // A node cannot go under itself or its own descendants.
    for (Object* a = parent; a != nullptr;) {
        if (a == child) return false;
        const XmlNodeData* ad = XmlNodeOf(Value::Obj(a));
        a = ad ? ad->parent : nullptr;
    }
    // Removal must come before the position is looked up, since erasing from the same list would
    // invalidate it. With children A, B, C, appending A first leaves B, C and then gives B, C, A.
    RemoveXmlNode(vm, child);
    // If before is not among the children, the search ends at the end of the list and the child is
    // appended.
    auto at = before ? std::find(p->children.begin(), p->children.end(), before)
                     : p->children.end();
    p->children.insert(at, child);
    c->parent = parent;
    RefreshChildArray(vm, *p);
    return true;
}

int ParseXmlInto(Vm& vm, Object* document, std::string_view text, bool ignoreWhite,
                 std::string& xmlDecl, std::string& docTypeDecl) {
    XmlNodeData* d = XmlNodeOf(Value::Obj(document));
    if (d == nullptr) return 0;
    // Nodes from the earlier parse may still be held by a script; clearing their parent makes them
    // roots instead of leaving them pointing at a document that no longer lists them.
    for (Object* child : d->children) XmlNodeOf(Value::Obj(child))->parent = nullptr;
    d->children.clear();
    Reader reader(vm, document, text, ignoreWhite);
    return reader.Run(xmlDecl, docTypeDecl);
}

std::string XmlToString(Vm& vm, Object* node) {
    std::string out;
    Write(vm, node, out, 0);
    return out;
}

}  // namespace movie::script
