// The Sound object of scripts: attaching exported sounds, starting and stopping them, volume,
// pan and transform as they reach the mixed samples, position and duration, onSoundComplete,
// a Sound made for a clip controlling that clip's sounds, and loadSound only recorded.

#include <gtest/gtest.h>

#include "movie/format/action_writer.h"
#include "movie/playback/movie_player.h"
#include "sound_fixtures.h"
#include "timeline_test_movie.h"

using namespace sound_test;

namespace {

using movie::ActionWriter;
using V = ActionWriter::PushValue;
namespace op = movie::action;

// 10 frames a second: 4410 output frames a frame.
constexpr size_t kPerFrame = 4410;

// name = new Sound(target), the target a variable's value or none.
void NewSound(ActionWriter& w, const std::string& name, const std::string& target = {}) {
    w.Push({name});
    if (target.empty()) {
        w.Push({0.0, std::string("Sound")});
    } else {
        w.Push({target}).Op(op::kGetVariable).Push({1.0, std::string("Sound")});
    }
    w.Op(op::kNewObject).Op(op::kSetVariable);
}

// object.method(args...), its result left on the stack.
void Call(ActionWriter& w, const std::string& object, const std::string& method,
          const std::vector<V>& args = {}) {
    std::vector<V> pushed(args.rbegin(), args.rend());
    pushed.push_back(static_cast<double>(args.size()));
    pushed.push_back(object);
    w.Push(pushed).Op(op::kGetVariable).Push({method}).Op(op::kCallMethod);
}

void CallAndDrop(ActionWriter& w, const std::string& object, const std::string& method,
                 const std::vector<V>& args = {}) {
    Call(w, object, method, args);
    w.Op(op::kPop);
}

// trace(object.member)
void TraceMember(ActionWriter& w, const std::string& object, const std::string& member) {
    w.Push({object}).Op(op::kGetVariable).Push({member}).Op(op::kGetMember).Op(op::kTrace);
}

struct Played {
    std::vector<std::string> lines;
    std::vector<std::string> requests;
    movie::MoviePlayer player;

    explicit Played(movie::SwfWriter& w) {
        movie::SwfHeader header;
        header.frameRate = 10;
        movie::script::ScriptOutput output;
        output.trace = [this](const std::string& s) { lines.push_back(s); };
        output.request = [this](const std::string& url, const std::string&) {
            requests.push_back(url);
        };
        player.SetScriptOutput(output);
        player.Load(Parse(w.Finish(header)));
    }
    // The next frame's sound: its first left and right samples.
    std::pair<int, int> Mix() {
        std::vector<int16_t> out(kPerFrame * 2);
        player.MixSound(out);
        return {out[0], out[1]};
    }
};

// Sound 1, exported as "beep": 100 ms at 44.1 kHz, mono, every sample 1000. Sound 3, "hum":
// the same length, every sample 2000. Sound 5: a second of 300.
movie::SwfWriter& Sounds(movie::SwfWriter& w) {
    w.DefineSound(1, 3, 3, true, false, kPerFrame, Le16(std::vector<int16_t>(kPerFrame, 1000)))
        .DefineSound(3, 3, 3, true, false, kPerFrame, Le16(std::vector<int16_t>(kPerFrame, 2000)))
        .DefineSound(5, 3, 3, true, false, kPerFrame * 10,
                     Le16(std::vector<int16_t>(kPerFrame * 10, 300)))
        .ExportAssets({{1, "beep"}, {3, "hum"}});
    return w;
}

TEST(SoundScript, CallsReadBackAndReachTheSamples) {
    ActionWriter code;
    NewSound(code, "s");
    TraceMember(code, "s", "duration");  // nothing attached yet
    CallAndDrop(code, "s", "attachSound", {std::string("nosuch")});
    TraceMember(code, "s", "duration");
    CallAndDrop(code, "s", "attachSound", {std::string("beep")});
    TraceMember(code, "s", "duration");
    TraceMember(code, "s", "position");
    CallAndDrop(code, "s", "setVolume", {50.0});
    Call(code, "s", "getVolume");
    code.Op(op::kTrace);
    CallAndDrop(code, "s", "setPan", {-40.0});
    Call(code, "s", "getPan");
    code.Op(op::kTrace);
    // Only the fields given change: left now also reaches the right side at 30%.
    code.Push({std::string("lr"), 30.0, 1.0}).Op(op::kInitObject).Push({1.0, std::string("s")});
    code.Op(op::kGetVariable).Push({std::string("setTransform")}).Op(op::kCallMethod).Op(op::kPop);
    code.Push({std::string("t")});
    Call(code, "s", "getTransform");
    code.Op(op::kSetVariable);
    for (const char* side : {"ll", "lr", "rl", "rr"}) TraceMember(code, "t", side);
    CallAndDrop(code, "s", "start");
    CallAndDrop(code, "s", "loadSound", {std::string("http://example.com/song.mp3"), true});

    movie::SwfWriter w;
    Sounds(w).DoAction(code.Finish()).ShowFrame().ShowFrame();
    Played run(w);
    EXPECT_EQ(run.lines, (std::vector<std::string>{"undefined", "undefined", "100", "0", "50",
                                                   "-40", "100", "30", "0", "60"}));
    EXPECT_EQ(run.requests, (std::vector<std::string>{"http://example.com/song.mp3"}));
    // Volume 50; left: 100% of the left; right: 30% of the left and 60% of the right (the
    // mono sound is the same on both).
    EXPECT_EQ(run.Mix(), (std::pair{500, 450}));
}

TEST(SoundScript, OnSoundCompleteAfterTheLoopsAndPosition) {
    ActionWriter handler;  // trace("done " + this.position)
    handler.Push({std::string("done "), std::string("this")})
        .Op(op::kGetVariable)
        .Push({std::string("position")})
        .Op(op::kGetMember)
        .Op(op::kAdd2)
        .Op(op::kTrace);
    ActionWriter code;
    NewSound(code, "s");
    CallAndDrop(code, "s", "attachSound", {std::string("beep")});
    code.Push({std::string("s")}).Op(op::kGetVariable).Push({std::string("onSoundComplete")});
    code.DefineFunction("", {}, handler).Op(op::kSetMember);
    CallAndDrop(code, "s", "start", {0.0, 2.0});
    // A second one starts halfway into its sound.
    NewSound(code, "q");
    CallAndDrop(code, "q", "attachSound", {std::string("hum")});
    code.Push({std::string("q")}).Op(op::kGetVariable).Push({std::string("onSoundComplete")});
    code.DefineFunction("", {}, handler).Op(op::kSetMember);
    CallAndDrop(code, "q", "start", {0.05});

    movie::SwfWriter w;
    Sounds(w).DoAction(code.Finish());
    for (int f = 0; f < 6; ++f) w.ShowFrame();
    Played run(w);
    // Both play: 1000 and the second half of 2000's sound.
    EXPECT_EQ(run.Mix(), (std::pair{3000, 3000}));
    run.player.Tick();
    // The second one ended halfway through that frame's sound; it had no loops left.
    EXPECT_EQ(run.lines, (std::vector<std::string>{"done 100"}));
    run.lines.clear();
    EXPECT_EQ(run.Mix(), (std::pair{1000, 1000}));
    run.player.Tick();
    EXPECT_EQ(run.lines, (std::vector<std::string>{"done 100"}));
    EXPECT_EQ(run.Mix(), (std::pair{0, 0}));
}

TEST(SoundScript, ClipSoundControlsThatClipsSounds) {
    // The sprite starts "beep" on its first frame; the main timeline starts "hum".
    movie::SwfWriter sprite;
    sprite.StartSound(1).ShowFrame();
    auto place = timeline_test::Place(1, 2);
    place.name = "mc";
    ActionWriter code;
    NewSound(code, "clip", "mc");
    CallAndDrop(code, "clip", "setVolume", {25.0});
    NewSound(code, "other", "mc");  // the same clip's volume, read through another object
    Call(code, "other", "getVolume");
    code.Op(op::kTrace);
    NewSound(code, "movie");
    Call(code, "movie", "getVolume");
    code.Op(op::kTrace);

    movie::SwfWriter w;
    Sounds(w).DefineSprite(2, sprite).PlaceObject2(place).StartSound(3).DoAction(code.Finish());
    w.ShowFrame().ShowFrame();
    Played run(w);
    EXPECT_EQ(run.lines, (std::vector<std::string>{"25", "100"}));
    EXPECT_EQ(run.Mix(), (std::pair{250 + 2000, 250 + 2000}));

    // The movie's volume applies on top of the clip's; stop() on the clip's Sound ends its
    // sounds alone.
    movie::SwfWriter longSprite;
    longSprite.StartSound(5).ShowFrame();
    ActionWriter more;
    NewSound(more, "movie");
    CallAndDrop(more, "movie", "setVolume", {50.0});
    NewSound(more, "clip", "mc");
    CallAndDrop(more, "clip", "setVolume", {40.0});
    CallAndDrop(more, "clip", "stop");
    movie::SwfWriter w2;
    Sounds(w2).DefineSprite(2, longSprite).PlaceObject2(place).StartSound(3).ShowFrame();
    w2.DoAction(more.Finish()).StartSound(1).ShowFrame().ShowFrame();
    Played second(w2);
    EXPECT_EQ(second.Mix(), (std::pair{300 + 2000, 300 + 2000}));
    second.player.Tick();
    // Frame 1's "beep" belongs to the main timeline: the movie's 50% alone.
    EXPECT_EQ(second.Mix(), (std::pair{500, 500}));
}

}  // namespace
