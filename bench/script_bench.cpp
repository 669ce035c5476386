// Speed of the script engine, one thread: a tight counting loop (actions per second), and a movie
// that moves 1,000 duplicated clips from onEnterFrame, ticked and drawn at 1920x1080.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "movie/format/action_writer.h"
#include "movie/image.h"
#include "movie/playback/movie_player.h"
#include "movie/format/parse.h"
#include "movie/render/render.h"
#include "movie/format/swf_writer.h"

namespace {

using movie::ActionWriter;
using R = ActionWriter::Register;
namespace op = movie::action;

// Finish() is called without a header here, so the loop movie gets the default one; ParticleMovie
// passes its own to set the stage.
std::shared_ptr<const movie::Movie> Parse(const movie::SwfWriter& w) {
    return movie::ParseMovie(w.Finish()).movie;
}

// function2 () { for (r1 = 0; r1 < n; r1++) {} } called once: 8 actions per turn.
constexpr double kTurns = 2'000'000;
constexpr double kActionsPerTurn = 8;

std::shared_ptr<const movie::Movie> LoopMovie() {
    ActionWriter body;
    body.Push({0.0}).StoreRegister(1).Op(op::kPop);
    // Less2 leaves r1 < n on the stack and If jumps on true, so Not turns the test round: the
    // branch to "done" is taken once r1 reaches kTurns.
    body.Label("top").Push({R{1}, kTurns}).Op(op::kLess2).Op(op::kNot).If("done");
    // StoreRegister copies the top of the stack without removing it, so Pop must follow or the
    // stack would grow by one value a turn.
    body.Push({R{1}}).Op(op::kIncrement).StoreRegister(1).Op(op::kPop).Jump("top");
    body.Label("done");
    ActionWriter a;
    a.DefineFunction2("loop", 2, 0, {}, body);
    // CallFunction takes the name from the top and the argument count under it, so 0 goes first;
    // the last Pop drops the return value.
    a.Push({0.0, std::string("loop")}).Op(op::kCallFunction).Op(op::kPop);
    movie::SwfWriter w;
    w.DoAction(a.Finish()).ShowFrame();
    return Parse(w);
}

void BM_TightLoop(benchmark::State& state) {
    const auto movie = LoopMovie();
    // The movie is parsed once outside the timing. No Tick is called, so the figure relies on Load
    // itself running the script of frame 1.
    for (auto _ : state) {
        movie::MoviePlayer player;
        player.Load(movie);
    }
    state.counters["actions/s"] = benchmark::Counter(
        kTurns * kActionsPerTurn * static_cast<double>(state.iterations()),
        benchmark::Counter::kIsRate);
}
BENCHMARK(BM_TightLoop)->Unit(benchmark::kMillisecond);

// Frame 1 duplicates the particle 1,000 times, each with a speed and an onEnterFrame that moves
// it and wraps it around the stage.
std::shared_ptr<const movie::Movie> ParticleMovie() {
    movie::ShapeBuilder dot;
    dot.Fill1(dot.AddFill(movie::SolidFill({255, 200, 40, 255}))).Rectangle(0, 0, 200, 200);
    ActionWriter move;  // this._x = (this._x + this.dx) % 1920; this._y = (this._y + 3) % 1080
    // The clip and "_x" stay at the bottom of the stack while the sum is worked out above them,
    // ready for SetMember. At _x 1919 with dx 3, the clip goes to 1922 % 1920 = 2.
    move.Push({std::string("this")}).Op(op::kGetVariable).Push({std::string("_x")});
    move.Push({std::string("this")}).Op(op::kGetVariable).Push({std::string("_x")}).Op(op::kGetMember);
    move.Push({std::string("this")}).Op(op::kGetVariable).Push({std::string("dx")}).Op(op::kGetMember);
    move.Op(op::kAdd2).Push({1920.0}).Op(op::kModulo).Op(op::kSetMember);
    move.Push({std::string("this")}).Op(op::kGetVariable).Push({std::string("_y")});
    move.Push({std::string("this")}).Op(op::kGetVariable).Push({std::string("_y")}).Op(op::kGetMember);
    move.Push({3.0}).Op(op::kAdd2).Push({1080.0}).Op(op::kModulo).Op(op::kSetMember);

    ActionWriter a;  // for (i = 0; i < 1000; i++) { c = p.duplicateMovieClip("p"+i, i); ... }
    a.Push({std::string("i"), 0.0}).Op(op::kSetVariable);
    a.Label("top").Push({std::string("i")}).Op(op::kGetVariable).Push({1000.0}).Op(op::kLess2)
        .Op(op::kNot).If("done");
    // Arguments are pushed last first: the depth i, then the name "p"+i, then the count 2, the
    // object and the method name. For i = 5 this calls p.duplicateMovieClip("p5", 5).
    a.Push({std::string("i")}).Op(op::kGetVariable);
    a.Push({std::string("p"), std::string("i")}).Op(op::kGetVariable).Op(op::kAdd2);
    a.Push({2.0, std::string("p")}).Op(op::kGetVariable).Push({std::string("duplicateMovieClip")})
        .Op(op::kCallMethod).StoreRegister(1).Op(op::kPop);
    // Register 1 still holds the new clip. The start i * 37 may lie far off the stage (999 * 37 =
    // 36963), but the modulo in the handler brings it back at its first run.
    a.Push({R{1}, std::string("_x"), std::string("i")}).Op(op::kGetVariable).Push({37.0})
        .Op(op::kMultiply).Op(op::kSetMember);
    // dx is i % 7 + 1, so 1 to 7 and never 0: every clip moves sideways each frame.
    a.Push({R{1}, std::string("dx"), std::string("i")}).Op(op::kGetVariable).Push({7.0})
        .Op(op::kModulo).Op(op::kIncrement).Op(op::kSetMember);
    a.Push({R{1}, std::string("onEnterFrame")}).DefineFunction("", {}, move).Op(op::kSetMember);
    // The first "i" stays on the stack as the name for SetVariable, while GetVariable uses up the
    // second.
    a.Push({std::string("i"), std::string("i")}).Op(op::kGetVariable).Op(op::kIncrement)
        .Op(op::kSetVariable).Jump("top");
    a.Label("done");

    movie::SwfWriter particle;
    particle.PlaceObject2(movie::Place(1, 1)).ShowFrame();
    movie::PlaceObject p = movie::Place(1, 2);
    // The script finds the clip to duplicate by this name.
    p.name = "p";
    movie::SwfWriter w;
    w.DefineShape(1, dot).DefineSprite(2, particle).PlaceObject2(p).DoAction(a.Finish()).ShowFrame();
    movie::SwfHeader header;
    // Stage bounds are in twips, 20 to a pixel, so the stage matches the 1920x1080 picture.
    header.stage = {0, 1920 * 20, 0, 1080 * 20};
    return movie::ParseMovie(w.Finish(header)).movie;
}

void BM_ThousandClipsAt1080p(benchmark::State& state) {
    movie::MoviePlayer player;
    // Loading stays outside the timed loop. One player serves all iterations, so the clips move on
    // from where the last one left them.
    player.Load(ParticleMovie());
    movie::Image picture(1920, 1080);
    for (auto _ : state) {
        player.Tick();
        player.Render(picture, {movie::Quality::High});
    }
    state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()),
                                               benchmark::Counter::kIsRate);
    state.counters["clips"] = static_cast<double>(player.Root().objects.size());
}
BENCHMARK(BM_ThousandClipsAt1080p)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
