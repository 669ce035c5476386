/*
 * Looks up a movie's frames by label and its characters by id, reporting a miss as nullopt or
 * nullptr.
 */
#include "movie/model.h"

#include <algorithm>
#include <cctype>

namespace movie {

std::optional<uint32_t> Timeline::FrameOfLabel(const std::string& label) const {
    if (auto it = labels.find(label); it != labels.end()) return it->second;
    // Movies written for later players name labels case-insensitively; an exact match wins above.
    auto lower = [](unsigned char c) { return std::tolower(c); };
    for (const auto& [name, frame] : labels) {
        // The size test must come first: std::equal is given no end for label and would read past
        // a shorter one.
        if (name.size() == label.size() &&
            std::equal(name.begin(), name.end(), label.begin(),
                       [&](char a, char b) { return lower(a) == lower(b); }))
            return frame;
    }
    return std::nullopt;
}

const Character* Movie::Find(uint16_t id) const {
    auto it = characters.find(id);
    return it == characters.end() ? nullptr : it->second.get();
}

}  // namespace movie
