// ASnative(table, index): the player's numbered built-ins. Table 100 holds the global
// functions escape, unescape, parseInt, parseFloat and trace, in that order.

#include <array>

#include "movie/script/builtins/builtins.h"

namespace movie::script {

namespace {

constexpr std::array<const char*, 5> kTable100{"escape", "unescape", "parseInt", "parseFloat",
                                               "trace"};

// The functions as they were installed, whatever scripts later store under their names.
struct NativeTable final : NativeData {
    std::vector<Object*> table100;
    void ForEachObject(const std::function<void(Object*)>& f) const override {
        for (Object* o : table100) f(o);
    }
};

Value AsNative(Vm& vm, const Value&, Args args) {
    if (args.size() != 2) return {};
    const int32_t table = ToInt32(vm.ToNumber(args[0]));
    const int32_t index = ToInt32(vm.ToNumber(args[1]));
    Object* self = vm.Lookup("ASnative");
    const auto* data = self ? dynamic_cast<const NativeTable*>(self->data.get()) : nullptr;
    if (data == nullptr || table != 100 || index < 0 ||
        static_cast<size_t>(index) >= data->table100.size())
        return {};
    return Value::Obj(data->table100[static_cast<size_t>(index)]);
}

}  // namespace

void InstallAsNative(Vm& vm) {
    auto data = std::make_unique<NativeTable>();
    for (const char* name : kTable100) {
        if (Object* f = vm.Lookup(name)) data->table100.push_back(f);
    }
    Object* f = vm.NewNative(AsNative, 2);
    f->data = std::move(data);
    vm.Hidden(vm.Global(), "ASnative", Value::Obj(f));
}

}  // namespace movie::script
