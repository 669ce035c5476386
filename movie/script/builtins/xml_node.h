#pragma once
// XML and XMLNode objects: a tree of script objects, each node's links kept beside its
// properties, read from text and written back the way the player writes it.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "movie/script/vm.h"

namespace movie::script {

struct XmlNodeData final : NativeData {
    int type = 1;  // 1 element, 3 text
    std::optional<std::string> name;   // an element's; the document has none
    std::optional<std::string> value;  // a text node's
    Object* parent = nullptr;
    std::vector<Object*> children;
    Object* attributes = nullptr;  // a plain object, names in the order read
    Object* childArray = nullptr;  // what childNodes gives: rebuilt whenever the children change

    void ForEachObject(const std::function<void(Object*)>& f) const override {
        f(parent);
        for (Object* c : children) f(c);
        f(attributes);
        f(childArray);
    }
};

XmlNodeData* XmlNodeOf(const Value& v);
// A new node with the XMLNode prototype (or `proto`).
Object* NewXmlNode(Vm& vm, int type, std::optional<std::string> text, Object* proto = nullptr);
// Gives `data` the attributes object and child array every node has.
void InitXmlNode(Vm& vm, Object* node, XmlNodeData& data);
// Makes childNodes show the children again.
void RefreshChildArray(Vm& vm, XmlNodeData& data);
// Puts `child` under `parent` before `before` (at the end when null), taking it from where it was.
bool InsertXmlChild(Vm& vm, Object* parent, Object* child, Object* before);
void RemoveXmlNode(Vm& vm, Object* node);

// Replaces the document's children with the nodes read from `text`; the status the player gives
// (0 when the text was well formed).
int ParseXmlInto(Vm& vm, Object* document, std::string_view text, bool ignoreWhite,
                 std::string& xmlDecl, std::string& docTypeDecl);
std::string XmlToString(Vm& vm, Object* node);

}  // namespace movie::script
