#pragma once
// Movies whose frame 1 runs a script written with our ActionWriter, run headless, with what
// they trace collected.

#include <memory>
#include <string>
#include <vector>

#include "movie/format/action_writer.h"
#include "movie/playback/movie_player.h"
#include "movie/format/parse.h"
#include "movie/format/swf_writer.h"

namespace script_test {

using movie::ActionWriter;
using V = ActionWriter::PushValue;
namespace op = movie::action;

struct ScriptRun {
    std::vector<std::string> lines;
    std::vector<std::string> requests;
    std::unique_ptr<movie::MoviePlayer> player;
};

// Plays a movie made of `timeline`'s tags for `frames` frames (frame 1 on load).
inline ScriptRun Play(const movie::SwfWriter& timeline, uint8_t version = 10, int frames = 1,
                movie::script::ScriptLimits limits = {}) {
    movie::SwfHeader header;
    header.version = version;
    const auto bytes = timeline.Finish(header);
    const auto parsed = movie::ParseMovie(bytes);
    ScriptRun run;
    run.player = std::make_unique<movie::MoviePlayer>(movie::TimelineLimits{}, limits);
    movie::script::ScriptOutput output;
    auto* lines = &run.lines;
    auto* requests = &run.requests;
    output.trace = [lines](const std::string& s) { lines->push_back(s); };
    output.request = [requests](const std::string& url, const std::string&) {
        requests->push_back(url);
    };
    run.player->SetScriptOutput(output);
    run.player->Load(parsed.movie);
    for (int i = 1; i < frames; ++i) run.player->Tick();
    return run;
}

// A one-frame movie running `code`.
inline ScriptRun RunCode(const ActionWriter& code, uint8_t version = 10, int frames = 1,
                   movie::script::ScriptLimits limits = {}) {
    movie::SwfWriter w;
    const auto bytes = code.Finish();
    w.DoAction(bytes).ShowFrame();
    return Play(w, version, frames, limits);
}

// trace(a OP b)
inline ActionWriter TraceBinary(const V& a, const V& b, uint8_t code) {
    ActionWriter w;
    w.Push({a, b}).Op(code).Op(op::kTrace);
    return w;
}

}  // namespace script_test
