// XML and XMLNode. A node's links are getters on XMLNode.prototype, as the player has them;
// nothing is ever loaded, so load and send only record nothing and fail.

#include "movie/script/builtins/builtins.h"
#include <array>

#include "movie/script/builtins/xml_node.h"

namespace movie::script {

namespace {

// The namespace a prefix names, looked for on the node and then its ancestors. A declaration is
// an attribute whose name starts with "xmlns": "xmlns:p" declares p, any other the default.
std::optional<std::string> NamespaceFor(const Value& node, std::string_view prefix, Vm& vm) {
    // The nearest declaration wins, because the walk goes upward from the node itself. For the
    // inner element of <a xmlns:p="u"><p:b/></a>, the prefix "p" is not declared on p:b, so the
    // parent is tried and gives "u".
    for (XmlNodeData* d = XmlNodeOf(node); d != nullptr; d = XmlNodeOf(Value::Obj(d->parent))) {
        std::optional<std::string> found;
        if (d->attributes) {
            // Returning from the callback ends one entry and not the whole pass, so found is
            // tested first to keep the first match.
            d->attributes->ForEach([&](const Property& p) {
                if (found || p.name.rfind("xmlns", 0) != 0) return;
                const std::string declared =
                    p.name.size() > 5 && p.name[5] == ':' ? p.name.substr(6) : std::string();
                if (declared == prefix) found = vm.ToString(p.value);
            });
        }
        if (found) return found;
        // The root ends the walk here, before a null parent is turned into a Value.
        if (d->parent == nullptr) break;
    }
    return std::nullopt;
}

// The reverse search, again nearest node first. With uri "u", xmlns:p="u" yields "p" and xmlns="u"
// yields an empty string; the empty string means the default namespace, while no result at all
// means the uri is not declared.
std::optional<std::string> PrefixFor(const Value& node, std::string_view uri, Vm& vm) {
    for (XmlNodeData* d = XmlNodeOf(node); d != nullptr; d = XmlNodeOf(Value::Obj(d->parent))) {
        std::optional<std::string> found;
        if (d->attributes) {
            d->attributes->ForEach([&](const Property& p) {
                if (found || p.name.rfind("xmlns", 0) != 0 || vm.ToString(p.value) != uri) return;
                found = p.name.size() > 5 && p.name[5] == ':' ? p.name.substr(6) : std::string();
            });
        }
        if (found) return found;
        if (d->parent == nullptr) break;
    }
    return std::nullopt;
}

// Keeps a missing string apart from an empty one: the first is null to the script, the second is
// "".
Value Text(const std::optional<std::string>& s) {
    return s ? Value::Str(*s) : Value::Null();
}

// Finds self in its parent's list and moves by step, 1 for next and -1 for previous. This is a
// linear search, so walking a long list by nextSibling costs more the further it gets.
Object* Sibling(const XmlNodeData& d, Object* self, int step) {
    const XmlNodeData* p = XmlNodeOf(Value::Obj(d.parent));
    if (p == nullptr) return nullptr;
    auto it = std::find(p->children.begin(), p->children.end(), self);
    if (it == p->children.end()) return nullptr;
    // The index is signed so that stepping back from the first child gives -1 and fails the range
    // test instead of wrapping round. Stepping on from the last of three gives 3, which fails too.
    const ptrdiff_t at = (it - p->children.begin()) + step;
    if (at < 0 || at >= static_cast<ptrdiff_t>(p->children.size())) return nullptr;
    return p->children[static_cast<size_t>(at)];
}

// Answers all the getters from one place. A self that holds no node data gives undefined, whereas
// a property that does not apply to the node gives null.
Value NodeProperty(Vm& vm, const Value& self, std::string_view name) {
    XmlNodeData* d = XmlNodeOf(self);
    if (d == nullptr) return {};
    const std::string nodeName = d->name.value_or("");
    const size_t colon = nodeName.find(':');
    if (name == "nodeType") return Value::Number(d->type);
    if (name == "nodeName") return d->type == 1 ? Text(d->name) : Value::Null();
    if (name == "nodeValue") return d->type == 3 ? Text(d->value) : Value::Null();
    if (name == "attributes") return Value::Obj(d->attributes);
    // The array mirrors the children list and is rebuilt when that list changes. firstChild,
    // lastChild and the siblings read the list itself, so a script that edits this array does not
    // move nodes.
    if (name == "childNodes") return Value::Obj(d->childArray);
    if (name == "parentNode") return Value::Obj(d->parent);
    if (name == "firstChild") return d->children.empty() ? Value::Null() : Value::Obj(d->children.front());
    if (name == "lastChild") return d->children.empty() ? Value::Null() : Value::Obj(d->children.back());
    if (name == "nextSibling") return Value::Obj(Sibling(*d, self.object, 1));
    if (name == "previousSibling") return Value::Obj(Sibling(*d, self.object, -1));
    // What follows needs a name to split, so text nodes and a nameless document stop here with
    // null.
    if (d->type != 1 || !d->name) return Value::Null();
    if (name == "localName")
        return Value::Str(colon == std::string::npos ? nodeName : nodeName.substr(colon + 1));
    // "svg:rect" has the prefix "svg" and the local name "rect". A name without a colon has an
    // empty prefix, which makes namespaceURI look for the default namespace.
    const std::string prefix = colon == std::string::npos ? "" : nodeName.substr(0, colon);
    if (name == "prefix") return Value::Str(prefix);
    if (name == "namespaceURI") return Text(NamespaceFor(self, prefix, vm));
    return {};
}

// The position in this list is the template index of Getter and Setter. A name added here needs a
// matching test in NodeProperty, and the size must match the entries, as a larger one would leave
// null pointers at the end.
constexpr std::array<const char*, 13> kNodeProperties{
    "attributes", "childNodes",   "firstChild", "lastChild",       "localName",
    "namespaceURI", "nextSibling", "nodeName",  "nodeType",        "nodeValue",
    "parentNode",   "prefix",      "previousSibling"};

template <size_t I>
Value Getter(Vm& vm, const Value& self, Args) {
    // A native function receives self and arguments but not the name being read, so each name gets
    // its own instance with the index built in.
    return NodeProperty(vm, self, kNodeProperties[I]);
}

// nodeName and nodeValue can be written; the links cannot. Undefined is no value given and
// leaves the name or value as it was; null clears it.
template <size_t I>
Value Setter(Vm& vm, const Value& self, Args args) {
    XmlNodeData* d = XmlNodeOf(self);
    if (d == nullptr || args.empty() || args[0].IsUndefined()) return {};
    const std::string_view name = kNodeProperties[I];
    const Value& v = args[0];
    std::optional<std::string> text;
    if (!v.IsNullish()) text = vm.ToString(v);
    // The type must fit, so a new nodeName on a text node is ignored, as is a write to any of the
    // links. Clearing an element's name makes it look like a document to ToString and to the XML
    // writer, which then leaves out its tags.
    if (name == "nodeName" && d->type == 1) d->name = text;
    if (name == "nodeValue" && d->type == 3) d->value = text;
    return {};
}

template <size_t... I>
void DefineNodeProperties(Vm& vm, Object* proto, std::index_sequence<I...>) {
    auto one = [&](const char* name, NativeFunction get, NativeFunction set) {
        Property& p = proto->Ensure(name);
        // Each property is a getter and setter pair on the prototype, so nodes share them and hold
        // no copies that could go stale when the tree changes.
        p.getter = vm.NewNative(get);
        p.setter = vm.NewNative(set);
        p.flags = kDontEnum;
    };
    (one(kNodeProperties[I], Getter<I>, Setter<I>), ...);
}

Value NodeConstruct(Vm& vm, const Value& self, Args args) {
    if (!self.IsObject()) return {};
    auto data = std::make_unique<XmlNodeData>();
    data->type = static_cast<int>(vm.ToNumber(Arg(args, 0))) == 3 ? 3 : 1;
    const Value v = Arg(args, 1);
    std::optional<std::string> text;
    if (!v.IsNullish()) text = vm.ToString(v);
    (data->type == 3 ? data->value : data->name) = text;
    // Creates the attributes object and the child array. Clone uses the attributes without a null
    // check, so a node must not be published without this step.
    InitXmlNode(vm, self.object, *data);
    // From this point XmlNodeOf recognises the object as a node.
    self.object->data = std::move(data);
    return {};
}

// Every element read with an id attribute is listed in the document's idMap under that id. The
// map outlives each parse and gathers the ids of all of them; nodes added by script are left out.
void MapIds(Vm& vm, Object* idMap, Object* node) {
    XmlNodeData* d = XmlNodeOf(Value::Obj(node));
    if (d == nullptr) return;
    // An element is entered before its children, in document order, so when two elements share an
    // id the later one replaces the earlier in the map.
    if (d->type == 1 && d->attributes != nullptr) {
        if (const Property* id = d->attributes->Find("id"); id != nullptr)
            vm.SetOf(idMap, vm.ToString(vm.GetOf(d->attributes, "id")), Value::Obj(node));
    }
    for (Object* child : d->children) MapIds(vm, idMap, child);
}

// Shared by the constructor and parseXML. The results are stored whatever the status, so after an
// error the script can still reach the nodes read before it.
void Parse(Vm& vm, Object* document, const Value& text) {
    std::string xmlDecl, docType;
    // Read anew at each parse, so a change made after construction counts from the next parseXML
    // on.
    const bool ignoreWhite = vm.ToBool(vm.GetOf(document, "ignoreWhite"));
    // The reader keeps a view of the text and not a copy. The temporary string lasts until this
    // call returns, which is long enough.
    const int status = ParseXmlInto(vm, document, vm.ToString(text), ignoreWhite, xmlDecl, docType);
    vm.SetOf(document, "status", Value::Number(status));
    // A declaration that was not found is stored as undefined, which clears the one left by an
    // earlier parse and which ToString skips.
    vm.SetOf(document, "xmlDecl", xmlDecl.empty() ? Value{} : Value::Str(xmlDecl));
    vm.SetOf(document, "docTypeDecl", docType.empty() ? Value{} : Value::Str(docType));
    Value idMap = vm.GetOf(document, "idMap");
    // Made at the first parse and reused later, unless the script has put something other than an
    // object in its place.
    if (!idMap.IsObject()) {
        idMap = Value::Obj(vm.NewObject());
        vm.SetOf(document, "idMap", idMap);
    }
    MapIds(vm, idMap.object, document);
}

Value XmlConstruct(Vm& vm, const Value& self, Args args) {
    if (!self.IsObject()) return {};
    auto data = std::make_unique<XmlNodeData>();
    InitXmlNode(vm, self.object, *data);
    // The data must be attached before Parse, because ParseXmlInto does nothing with an object
    // that is not a node. The name stays unset, which marks this node as a document.
    self.object->data = std::move(data);
    const Value text = Arg(args, 0);
    // Without text the document stays empty and no status is written.
    if (!text.IsUndefined()) Parse(vm, self.object, text);
    return {};
}

Value ParseXml(Vm& vm, const Value& self, Args args) {
    if (XmlNodeOf(self) != nullptr) Parse(vm, self.object, Arg(args, 0));
    return {};
}

// A node that already has a parent is moved, so appending an existing child puts it last.
// Appending a node to itself or to its own descendant is refused by InsertXmlChild and changes
// nothing.
Value AppendChild(Vm& vm, const Value& self, Args args) {
    if (XmlNodeOf(self) && XmlNodeOf(Arg(args, 0)))
        InsertXmlChild(vm, self.object, args[0].object, nullptr);
    return {};
}

Value InsertBefore(Vm& vm, const Value& self, Args args) {
    XmlNodeData* d = XmlNodeOf(self);
    if (d == nullptr || !XmlNodeOf(Arg(args, 0)) || !XmlNodeOf(Arg(args, 1))) return {};
    // The node to go before must be one of this node's children.
    if (std::find(d->children.begin(), d->children.end(), args[1].object) == d->children.end())
        return {};
    // A node already among this node's children stays where it is.
    if (std::find(d->children.begin(), d->children.end(), args[0].object) != d->children.end())
        return {};
    InsertXmlChild(vm, self.object, args[0].object, args[1].object);
    return {};
}

Value RemoveNode(Vm& vm, const Value& self, Args) {
    if (XmlNodeOf(self)) RemoveXmlNode(vm, self.object);
    return {};
}

// The copy has no parent and takes over the type, the name or value, the prototype and the
// attributes. Other properties a script or a parse has put on the object, such as status or idMap,
// are not copied.
Object* Clone(Vm& vm, Object* node, bool deep, size_t depth) {
    const XmlNodeData* d = XmlNodeOf(Value::Obj(node));
    Object* copy = NewXmlNode(vm, d->type, d->type == 3 ? d->value : d->name, node->proto);
    XmlNodeData* c = XmlNodeOf(Value::Obj(copy));
    d->attributes->ForEach([&](const Property& p) {
        // An attribute with a getter has no plain value to copy, so it is passed over.
        if (!p.IsVirtual()) vm.SetOf(c->attributes, p.name, p.value);
    });
    // Bounds the recursion for trees built by script: nodes at depth 256 are still copied, but
    // without their children.
    if (deep && depth < 256) {
        for (Object* child : d->children)
            InsertXmlChild(vm, copy, Clone(vm, child, true, depth + 1), nullptr);
    }
    return copy;
}

Value CloneNode(Vm& vm, const Value& self, Args args) {
    if (!XmlNodeOf(self)) return {};
    return Value::Obj(Clone(vm, self.object, vm.ToBool(Arg(args, 0)), 0));
}

Value HasChildNodes(Vm&, const Value& self, Args) {
    XmlNodeData* d = XmlNodeOf(self);
    return d ? Value::Bool(!d->children.empty()) : Value{};
}

Value ToString(Vm& vm, const Value& self, Args) {
    if (!XmlNodeOf(self)) return {};
    std::string out;
    const XmlNodeData* d = XmlNodeOf(self);
    // An element without a name is the document. Its declarations were stored with their opening
    // and closing marks, so they go out as they are.
    if (d->type == 1 && !d->name) {
        // A document writes its declarations first.
        for (const char* decl : {"xmlDecl", "docTypeDecl"}) {
            const Value v = vm.GetOf(self.object, decl);
            if (!v.IsNullish()) out += vm.ToString(v);
        }
    }
    return Value::Str(out + XmlToString(vm, self.object));
}

// An empty prefix asks for the default namespace; null comes back when neither the node nor an
// ancestor declares the prefix.
Value GetNamespaceForPrefix(Vm& vm, const Value& self, Args args) {
    if (!XmlNodeOf(self)) return {};
    return Text(NamespaceFor(self, vm.ToString(Arg(args, 0)), vm));
}

Value GetPrefixForNamespace(Vm& vm, const Value& self, Args args) {
    if (!XmlNodeOf(self)) return {};
    return Text(PrefixFor(self, vm.ToString(Arg(args, 0)), vm));
}

// The new node belongs to no tree until it is appended or inserted; the document it is called on
// is not consulted.
template <int Type>
Value CreateNode(Vm& vm, const Value&, Args args) {
    const Value v = Arg(args, 0);
    std::optional<std::string> text;
    if (!v.IsNullish()) text = vm.ToString(v);
    return Value::Obj(NewXmlNode(vm, Type, text));
}

// Stands behind load, sendAndLoad and send, so a script sees false at once.
Value Fail(Vm&, const Value&, Args) {
    return Value::Bool(false);
}

Value Zero(Vm&, const Value&, Args) {
    return Value::Number(0);
}

Value Nothing(Vm&, const Value&, Args) {
    return {};
}

}  // namespace

// XMLNode comes first because the XML prototype is built on top of its prototype.
void InstallXmlBuiltins(Vm& vm) {
    Object* nodeProto = vm.NewObject();
    Object* node = vm.NewClass(NodeConstruct, nodeProto);
    DefineNodeProperties(vm, nodeProto, std::make_index_sequence<kNodeProperties.size()>{});
    vm.Method(nodeProto, "appendChild", AppendChild);
    vm.Method(nodeProto, "insertBefore", InsertBefore);
    vm.Method(nodeProto, "removeNode", RemoveNode);
    vm.Method(nodeProto, "cloneNode", CloneNode);
    vm.Method(nodeProto, "hasChildNodes", HasChildNodes);
    vm.Method(nodeProto, "toString", ToString);
    vm.Method(nodeProto, "getNamespaceForPrefix", GetNamespaceForPrefix);
    vm.Method(nodeProto, "getPrefixForNamespace", GetPrefixForNamespace);
    // NewXmlNode looks this global up by name to find the prototype for nodes made without an
    // explicit one.
    vm.Hidden(vm.Global(), "XMLNode", Value::Obj(node));

    // Having nodeProto as its prototype gives a document the node getters and methods, so
    // appendChild or firstChild work on it directly.
    Object* xmlProto = vm.Allocate(ObjectKind::Plain, nodeProto);
    Object* xml = vm.NewClass(XmlConstruct, xmlProto);
    vm.Method(xmlProto, "parseXML", ParseXml);
    vm.Method(xmlProto, "createElement", CreateNode<1>);
    vm.Method(xmlProto, "createTextNode", CreateNode<3>);
    vm.Method(xmlProto, "load", Fail);
    vm.Method(xmlProto, "sendAndLoad", Fail);
    vm.Method(xmlProto, "send", Fail);
    vm.Method(xmlProto, "getBytesLoaded", Zero);
    vm.Method(xmlProto, "getBytesTotal", Zero);
    vm.Method(xmlProto, "addRequestHeader", Nothing);
    vm.Hidden(xmlProto, "contentType", Value::Str("application/x-www-form-urlencoded"), kDontEnum);
    // The default lives on the prototype; a script that sets ignoreWhite on one document changes
    // that document alone.
    vm.Hidden(xmlProto, "ignoreWhite", Value::Bool(false), kDontEnum);
    vm.Hidden(xmlProto, "loaded", Value{}, kDontEnum);
    vm.Hidden(vm.Global(), "XML", Value::Obj(xml));
}

}  // namespace movie::script
