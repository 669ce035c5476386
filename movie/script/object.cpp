/*
 * Keeps properties in slots_ in the order they were added, with index_ mapping each live key to
 * its slot number. Remove only marks a slot dead, so the other numbers stay valid until Compact
 * renumbers them.
 */
#include "movie/script/object.h"

namespace movie::script {

std::string Object::Key(std::string_view name) const {
    return caseSensitive_ ? std::string(name) : FoldCase(name);
}

Property* Object::Find(std::string_view name) {
    auto it = index_.find(Key(name));
    return it == index_.end() ? nullptr : &slots_[it->second].property;
}

const Property* Object::Find(std::string_view name) const {
    auto it = index_.find(Key(name));
    return it == index_.end() ? nullptr : &slots_[it->second].property;
}

// The reference holds only until a later Ensure or Remove on this object, as either may move the
// slots.
Property& Object::Ensure(std::string_view name) {
    std::string key = Key(name);
    auto it = index_.find(key);
    if (it != index_.end()) return slots_[it->second].property;
    index_.emplace(std::move(key), slots_.size());
    Slot slot;
    slot.property.name = std::string(name);
    slots_.push_back(std::move(slot));
    return slots_.back().property;
}

bool Object::Remove(std::string_view name) {
    auto it = index_.find(Key(name));
    if (it == index_.end()) return false;
    slots_[it->second].live = false;
    // Clearing the dead slot lets go of its value and accessors before the sweep.
    slots_[it->second].property = Property{};
    index_.erase(it);
    // Tombstones are swept once they outnumber the live slots, so a loop that adds and deletes
    // the same name does not grow the table.
    if (++dead_ > 16 && dead_ > index_.size()) Compact();
    return true;
}

void Object::Compact() {
    std::vector<Slot> kept;
    kept.reserve(index_.size());
    for (auto& slot : slots_) {
        if (!slot.live) continue;
        // The stored name folds to the key it was added under, so this overwrites an entry and
        // adds none.
        index_[Key(slot.property.name)] = kept.size();
        kept.push_back(std::move(slot));
    }
    slots_ = std::move(kept);
    dead_ = 0;
}

}  // namespace movie::script
