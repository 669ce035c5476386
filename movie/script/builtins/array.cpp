// Array: a script object whose length follows its largest index, with the methods movies use.

#include <algorithm>
#include <cmath>
#include <functional>

#include "movie/script/builtins/builtins.h"

namespace movie::script {

namespace {

// Gives scripts the Array class, whose methods work through numbered properties and "length" and
// so also run on a plain object that borrows them. Methods that move elements share one path:
// Elements takes a snapshot, the change is made on that vector, then Clear removes the old
// elements and Put and SetLength write the result back. Sort and SortOn each build a comparison
// and hand it to SortBy, which orders indexes instead of values. A `this` that is not an object
// makes a method return undefined, and copying more elements than the VM's limit aborts the
// script.
enum SortFlag : int {
    kCaseInsensitive = 1,
    kDescending = 2,
    kUniqueSort = 4,
    kReturnIndexedArray = 8,
    kNumeric = 16,
};

// NaN, zero and negative lengths count as 0; the negated test catches NaN because NaN > 0 is
// false. A fraction is cut, so 2.7 gives 2, and the cap at 4294967295 keeps infinity and huge
// values within range of the cast.
size_t LengthOf(Vm& vm, Object* o) {
    const double n = vm.ToNumber(vm.GetOf(o, "length"));
    if (!(n > 0)) return 0;
    return static_cast<size_t>(std::min(n, 4294967295.0));
}

// Methods that copy elements refuse lengths that would make them allocate without bound.
size_t Bounded(Vm& vm, size_t n) {
    if (n > vm.Limits().maxArrayFill) throw ScriptAbort{"an array grew too long"};
    return n;
}

Value At(Vm& vm, Object* o, size_t i) {
    if (o->kind == ObjectKind::Array) return vm.GetOf(o, std::to_string(i));
    // An object that only borrows the methods lends them its own plain values: elements it
    // would inherit or compute with a getter read as undefined.
    const Property* p = o->Find(std::to_string(i));
    return p != nullptr && !p->IsVirtual() ? p->value : Value{};
}

void Put(Vm& vm, Object* o, size_t i, const Value& v) {
    vm.SetOf(o, std::to_string(i), v);
}

// Copies elements 0 to length - 1, so callers can rearrange them while the object itself is
// cleared and rewritten. The limit is checked before reserve, so a huge claimed length aborts the
// script instead of allocating. Holes take a slot too, which keeps vector positions equal to
// element indexes.
std::vector<Value> Elements(Vm& vm, Object* o) {
    const size_t n = Bounded(vm, LengthOf(vm, o));
    std::vector<Value> items;
    items.reserve(n);
    for (size_t i = 0; i < n; ++i) items.push_back(At(vm, o, i));
    return items;
}

// The index a property name stands for ("0", "17"; not "01" or "-1"), or -1.
int64_t IndexOfName(std::string_view name) {
    // Ten digits are enough for 4294967295 and keep v at or below 9999999999, which int64_t holds
    // without overflow.
    if (name.empty() || name.size() > 10 || (name.size() > 1 && name[0] == '0')) return -1;
    int64_t v = 0;
    for (char c : name) {
        if (c < '0' || c > '9') return -1;
        v = v * 10 + (c - '0');
    }
    return v;
}

// Methods that move elements (shift, unshift, splice, reverse, sort) first read them, then
// delete every element the object holds from `from` on, and write the new ones afresh: an
// element comes back as an ordinary property (enumerable, writable) at the end of the
// enumeration order, a hole comes back as an undefined element, and only an element that
// cannot be deleted stays where it was, keeping its value if it is also read-only.
void Clear(Vm& vm, Object* o, size_t from) {
    // Names are gathered first and deleted afterwards, so the property list does not change while
    // ForEach is walking it.
    std::vector<std::string> names;
    o->ForEach([&](const Property& p) {
        const int64_t i = IndexOfName(p.name);
        if (i >= 0 && static_cast<size_t>(i) >= from) names.push_back(p.name);
    });
    for (const auto& name : names) vm.Delete(o, name);
}

void SetLength(Vm& vm, Object* o, size_t n) {
    vm.SetOf(o, "length", Value::Number(static_cast<double>(n)));
}

// Replaces the whole contents. Clearing comes first so that stale elements beyond the new end do
// not survive, and the length is written last and explicitly, since an object borrowing these
// methods may not keep it up to date by itself.
void Assign(Vm& vm, Object* o, const std::vector<Value>& items) {
    Clear(vm, o, 0);
    for (size_t i = 0; i < items.size(); ++i) Put(vm, o, i, items[i]);
    SetLength(vm, o, items.size());
}

Object* Self(const Value& self) {
    return self.IsObject() ? self.object : nullptr;
}

Value ArrayConstruct(Vm& vm, const Value&, Args args) {
    Object* a = vm.NewArray();
    // A single number is a length, not an element: Array(3) has length 3, while Array("3") and
    // Array(3, 4) hold their arguments as elements.
    if (args.size() == 1 && args[0].IsNumber()) {
        vm.SetArrayLength(a, ToInt32(args[0].number));
        return Value::Obj(a);
    }
    for (size_t i = 0; i < args.size(); ++i) Put(vm, a, i, args[i]);
    return Value::Obj(a);
}

Value Push(Vm& vm, const Value& self, Args args) {
    Object* o = Self(self);
    if (!o) return {};
    size_t n = LengthOf(vm, o);
    // Values go in after the current last element. The length is then stored explicitly for
    // borrowing objects, and the same number is returned: pushing two values onto three elements
    // gives 5.
    for (const Value& v : args) Put(vm, o, n++, v);
    vm.SetOf(o, "length", Value::Number(static_cast<double>(n)));
    return Value::Number(static_cast<double>(n));
}

Value Pop(Vm& vm, const Value& self, Args) {
    Object* o = Self(self);
    if (!o) return {};
    const size_t n = LengthOf(vm, o);
    // An empty object is left as it is; going on would make n - 1 wrap round to a huge index.
    if (n == 0) return {};
    Value v = At(vm, o, n - 1);
    vm.Delete(o, std::to_string(n - 1));
    vm.SetOf(o, "length", Value::Number(static_cast<double>(n - 1)));
    return v;
}

Value Shift(Vm& vm, const Value& self, Args) {
    Object* o = Self(self);
    if (!o) return {};
    std::vector<Value> items = Elements(vm, o);
    // Returning here leaves an empty object untouched and keeps front() and erase() off an empty
    // vector.
    if (items.empty()) return {};
    Value first = items.front();
    items.erase(items.begin());
    Assign(vm, o, items);
    return first;
}

Value Unshift(Vm& vm, const Value& self, Args args) {
    Object* o = Self(self);
    if (!o) return {};
    const std::vector<Value> items = Elements(vm, o);
    const size_t n = args.size();
    // The combined size is checked before Clear, so an abort for length happens while the old
    // elements are still in place.
    Bounded(vm, items.size() + n);
    Clear(vm, o, 0);
    // The elements move up from the last one down, then the new ones fill the front.
    for (size_t k = items.size(); k-- > 0;) Put(vm, o, k + n, items[k]);
    for (size_t j = 0; j < n; ++j) Put(vm, o, j, args[j]);
    SetLength(vm, o, items.size() + n);
    return Value::Number(static_cast<double>(items.size() + n));
}

// Turns a script position into an offset from 0 to length, counting negatives back from the end.
// With length 5, -2 gives 3, -9 gives 0, 7 gives 5, and NaN gives 0.
double Clamp(double v, double length) {
    if (std::isnan(v)) return 0;
    v = std::trunc(v);
    if (v < 0) return std::max(0.0, length + v);
    return std::min(v, length);
}

Value Slice(Vm& vm, const Value& self, Args args) {
    Object* o = Self(self);
    if (!o) return {};
    std::vector<Value> items = Elements(vm, o);
    const double len = static_cast<double>(items.size());
    const double from = args.size() > 0 ? Clamp(vm.ToNumber(args[0]), len) : 0;
    const double to = args.size() > 1 && !args[1].IsUndefined() ? Clamp(vm.ToNumber(args[1]), len) : len;
    std::vector<Value> part;
    // The end is exclusive, and a start at or past it gives an empty array. On five elements
    // slice(-2) runs from 3 to 5 and copies the last two.
    for (double i = from; i < to; ++i) part.push_back(items[static_cast<size_t>(i)]);
    return Value::Obj(vm.NewArray(std::move(part)));
}

Value Splice(Vm& vm, const Value& self, Args args) {
    Object* o = Self(self);
    if (!o || args.empty()) return {};
    std::vector<Value> items = Elements(vm, o);
    const double len = static_cast<double>(items.size());
    // An undefined start or count, or a negative count, leaves the array alone.
    if (args[0].IsUndefined() || (args.size() > 1 && args[1].IsUndefined())) return {};
    const double first = vm.ToNumber(args[0]);
    const size_t start = static_cast<size_t>(Clamp(first, len));
    // Without a count, everything from the start on is removed. Clamp keeps start within the size,
    // so the subtraction cannot wrap.
    size_t count = items.size() - start;
    if (args.size() > 1) {
        const double c = vm.ToNumber(args[1]);
        if (c < 0) return {};
        // The count is held to what remains after start, which keeps the iterator ranges below
        // inside the vector; NaN removes nothing.
        count = std::isnan(c) ? 0 : static_cast<size_t>(std::min(c, double(count)));
    }
    std::vector<Value> removed(items.begin() + start, items.begin() + start + count);
    items.erase(items.begin() + start, items.begin() + start + count);
    // Arguments from the third on take the place of the removed elements. Splicing (1, 2, x) on
    // [a, b, c, d] removes [b, c] and leaves [a, x, d].
    if (args.size() > 2) items.insert(items.begin() + start, args.begin() + 2, args.end());
    Bounded(vm, items.size());
    // Only the elements from the start on are written again.
    Clear(vm, o, start);
    for (size_t i = start; i < items.size(); ++i) Put(vm, o, i, items[i]);
    SetLength(vm, o, items.size());
    return Value::Obj(vm.NewArray(std::move(removed)));
}

Value Concat(Vm& vm, const Value& self, Args args) {
    Object* o = Self(self);
    if (!o) return {};
    std::vector<Value> items = Elements(vm, o);
    for (const Value& v : args) {
        // Real arrays are opened one level deep; other values, including objects that merely look
        // like arrays, are appended whole.
        if (v.IsObject() && v.object->kind == ObjectKind::Array) {
            std::vector<Value> more = Elements(vm, v.object);
            items.insert(items.end(), more.begin(), more.end());
        } else {
            items.push_back(v);
        }
        // Checked after each argument, so the result cannot keep growing past the limit through a
        // long argument list.
        Bounded(vm, items.size());
    }
    return Value::Obj(vm.NewArray(std::move(items)));
}

Value Join(Vm& vm, const Value& self, Args args) {
    Object* o = Self(self);
    if (!o) return {};
    const std::string sep = args.empty() || args[0].IsUndefined() ? "," : vm.ToString(args[0]);
    std::vector<Value> items = Elements(vm, o);
    std::string out;
    for (size_t i = 0; i < items.size(); ++i) {
        if (i) out += sep;
        // Undefined elements add nothing below version 7 and the word "undefined" from 7 on, but
        // their separators are written either way.
        if (!items[i].IsUndefined()) out += vm.ToString(items[i]);
        else if (vm.Version() >= 7) out += "undefined";
        if (vm.StringTooLong(out.size())) throw ScriptAbort{"a string grew too long"};
    }
    return Value::Str(out);
}

Value ToStringMethod(Vm& vm, const Value& self, Args) {
    return Join(vm, self, {});
}

Value Reverse(Vm& vm, const Value& self, Args) {
    Object* o = Self(self);
    if (!o) return {};
    std::vector<Value> items = Elements(vm, o);
    std::reverse(items.begin(), items.end());
    Assign(vm, o, items);
    return self;
}

// Compares two values the default way (as strings), or as the flags ask.
int Compare(Vm& vm, const Value& a, const Value& b, int flags) {
    // Numeric order puts NaN after the numbers and treats two NaNs as equal, so the comparison
    // stays consistent. As numbers 9 comes before 10; as strings "10" comes before "9".
    if (flags & kNumeric) {
        const double x = vm.ToNumber(a), y = vm.ToNumber(b);
        if (std::isnan(x) && std::isnan(y)) return 0;
        if (std::isnan(x)) return 1;
        if (std::isnan(y)) return -1;
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    std::string x = vm.ToString(a), y = vm.ToString(b);
    if (flags & kCaseInsensitive) {
        // The cast to unsigned char is required: std::tolower is undefined for negative values,
        // which bytes above 127 can be where char is signed.
        for (char& c : x) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        for (char& c : y) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return x < y ? -1 : (x > y ? 1 : 0);
}

// Orders a list of indexes over a snapshot, so the object is unchanged until Assign at the end.
// For [3, 1, 2] in numeric order the list becomes [1, 2, 0], which is either returned as it is or
// used to write [1, 2, 3] back.
Value SortBy(Vm& vm, Object* o, int flags,
             const std::function<int(const Value&, const Value&)>& compare) {
    std::vector<Value> items = Elements(vm, o);
    std::vector<size_t> order(items.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = i;
    bool duplicate = false;
    std::stable_sort(order.begin(), order.end(), [&](size_t x, size_t y) {
        int c = compare(items[x], items[y]);
        // Ties are noted before the descending flip. Equal elements end up next to each other, and
        // a sort has to compare such neighbours directly, so a consistent comparison cannot hide a
        // duplicate.
        if (c == 0 && x != y) duplicate = true;
        if (flags & kDescending) c = -c;
        return c < 0;
    });
    // A unique sort that met a tie returns 0 and leaves the object as it was.
    if ((flags & kUniqueSort) && duplicate) return Value::Number(0);
    if (flags & kReturnIndexedArray) {
        std::vector<Value> indexes;
        for (size_t i : order) indexes.push_back(Value::Number(static_cast<double>(i)));
        return Value::Obj(vm.NewArray(std::move(indexes)));
    }
    std::vector<Value> sorted;
    for (size_t i : order) sorted.push_back(items[i]);
    Assign(vm, o, sorted);
    return Value::Obj(o);
}

Value Sort(Vm& vm, const Value& self, Args args) {
    Object* o = Self(self);
    if (!o) return {};
    Value fn;
    int flags = 0;
    size_t next = 0;
    if (!args.empty() && args[0].IsObject() && args[0].object->IsFunction()) {
        fn = args[0];
        next = 1;
    }
    // Flags are the first argument, or the second when a compare function comes first. With a
    // function, the numeric and case flags have no effect, but descending, unique and indexed
    // still apply in SortBy.
    if (args.size() > next) flags = ToInt32(vm.ToNumber(args[next]));
    if (fn.IsObject()) {
        return SortBy(vm, o, flags, [&](const Value& a, const Value& b) {
            Value pair[] = {a, b};
            const double r = vm.ToNumber(vm.Call(fn, Value{}, pair));
            // Only the sign of the script's answer counts, and NaN is treated as a tie.
            return r < 0 ? -1 : (r > 0 ? 1 : 0);
        });
    }
    return SortBy(vm, o, flags,
                  [&](const Value& a, const Value& b) { return Compare(vm, a, b, flags); });
}

Value SortOn(Vm& vm, const Value& self, Args args) {
    Object* o = Self(self);
    if (!o || args.empty()) return {};
    std::vector<std::string> fields;
    std::vector<int> fieldFlags;
    if (args[0].IsObject() && args[0].object->kind == ObjectKind::Array) {
        for (const Value& f : Elements(vm, args[0].object)) fields.push_back(vm.ToString(f));
    } else {
        fields.push_back(vm.ToString(args[0]));
    }
    int flags = 0;
    if (args.size() > 1) {
        if (args[1].IsObject() && args[1].object->kind == ObjectKind::Array) {
            for (const Value& f : Elements(vm, args[1].object))
                fieldFlags.push_back(ToInt32(vm.ToNumber(f)));
        } else {
            flags = ToInt32(vm.ToNumber(args[1]));
        }
    }
    // Flags given as a list must match the fields in number; otherwise the fields share the single
    // value, which is 0 if a list was given. With a matching list, the first entry also decides
    // the unique and indexed options for the whole sort.
    if (fieldFlags.size() != fields.size()) fieldFlags.assign(fields.size(), flags);
    else flags = fieldFlags.empty() ? 0 : fieldFlags[0];
    // Descending is removed here because the comparison below already flips each field by its own
    // flag; leaving it in would make SortBy flip the result again.
    return SortBy(vm, o, flags & ~kDescending, [&](const Value& a, const Value& b) {
        for (size_t i = 0; i < fields.size(); ++i) {
            // Elements that are not objects count as having undefined in the field. Later fields
            // are read only when the earlier ones tie.
            const Value x = a.IsObject() ? vm.GetOf(a.object, fields[i]) : Value{};
            const Value y = b.IsObject() ? vm.GetOf(b.object, fields[i]) : Value{};
            int c = Compare(vm, x, y, fieldFlags[i]);
            if (fieldFlags[i] & kDescending) c = -c;
            if (c != 0) return c;
        }
        return 0;
    });
}

}  // namespace

void InstallArrayBuiltins(Vm& vm) {
    Object* proto = vm.ArrayProto();
    Object* ctor = vm.NewClass(ArrayConstruct, proto, ArrayConstruct);
    vm.Method(proto, "push", Push);
    vm.Method(proto, "pop", Pop);
    vm.Method(proto, "shift", Shift);
    vm.Method(proto, "unshift", Unshift);
    vm.Method(proto, "slice", Slice);
    vm.Method(proto, "splice", Splice);
    vm.Method(proto, "concat", Concat);
    vm.Method(proto, "join", Join);
    vm.Method(proto, "toString", ToStringMethod);
    vm.Method(proto, "reverse", Reverse);
    vm.Method(proto, "sort", Sort);
    vm.Method(proto, "sortOn", SortOn);
    const std::pair<const char*, int> constants[] = {
        {"CASEINSENSITIVE", kCaseInsensitive}, {"DESCENDING", kDescending},
        {"UNIQUESORT", kUniqueSort},           {"RETURNINDEXEDARRAY", kReturnIndexedArray},
        {"NUMERIC", kNumeric}};
    // The flag constants sit on the constructor, hidden from enumeration and protected against
    // deletion and change.
    for (const auto& [name, value] : constants)
        vm.Hidden(ctor, name, Value::Number(value), kDontEnum | kDontDelete | kReadOnly);
    vm.Hidden(vm.Global(), "Array", Value::Obj(ctor));
}

}  // namespace movie::script
