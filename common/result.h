#pragma once
// The outcome of a step that may fail: a success flag and, on failure, a reason a person can read.

#include <string>
#include <utility>

namespace varnex {

struct Result {
    bool ok = true;
    std::wstring reason;

    static Result Success() { return {}; }
    static Result Failure(std::wstring why) { return {false, std::move(why)}; }
    explicit operator bool() const { return ok; }
};

}  // namespace varnex
