// A night of playing, compressed: a movie played headless through the Flash control the player
// hosts, with the player's once-a-second watchdog, for millions of frames; the resident memory is
// printed every so many frames, so that growth over hours shows as a rising column.
//
//   soak_bench MOVIE.swf|--particles|--sample [--frames N] [--every K] [--draw WxH]

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "common/utf8.h"
#include "controls/headless_flash_control.h"
#include "movie/format/action_writer.h"
#include "movie/format/parse.h"
#include "movie/format/sample_movie.h"
#include "movie/format/swf_writer.h"
#include "movie/image.h"

namespace {

using movie::ActionWriter;
using R = ActionWriter::Register;
namespace op = movie::action;

// Two frames that loop: the first duplicates a dot into 200 clips at depths that the clips of the
// pass before hold, so every pass drops 200 clips, their handlers and their members and makes new
// ones; each clip moves itself every frame.
std::shared_ptr<const movie::Movie> ParticleMovie() {
    movie::ShapeBuilder dot;
    dot.Fill1(dot.AddFill(movie::SolidFill({255, 200, 40, 255}))).Rectangle(0, 0, 200, 200);
    ActionWriter move;  // this._x = (this._x + this.dx) % 550; this.trail = [this._x, this._y]
    move.Push({std::string("this")}).Op(op::kGetVariable).Push({std::string("_x")});
    move.Push({std::string("this")})
        .Op(op::kGetVariable)
        .Push({std::string("_x")})
        .Op(op::kGetMember);
    move.Push({std::string("this")})
        .Op(op::kGetVariable)
        .Push({std::string("dx")})
        .Op(op::kGetMember);
    move.Op(op::kAdd2).Push({550.0}).Op(op::kModulo).Op(op::kSetMember);
    move.Push({std::string("this")}).Op(op::kGetVariable).Push({std::string("trail")});
    move.Push({std::string("this")})
        .Op(op::kGetVariable)
        .Push({std::string("_y")})
        .Op(op::kGetMember);
    move.Push({std::string("this")})
        .Op(op::kGetVariable)
        .Push({std::string("_x")})
        .Op(op::kGetMember);
    move.Push({2.0}).Op(op::kInitArray).Op(op::kSetMember);

    ActionWriter a;  // for (i = 0; i < 200; i++) { c = p.duplicateMovieClip("p"+i, i); ... }
    a.Push({std::string("i"), 0.0}).Op(op::kSetVariable);
    a.Label("top")
        .Push({std::string("i")})
        .Op(op::kGetVariable)
        .Push({200.0})
        .Op(op::kLess2)
        .Op(op::kNot)
        .If("done");
    a.Push({std::string("i")}).Op(op::kGetVariable);
    a.Push({std::string("p"), std::string("i")}).Op(op::kGetVariable).Op(op::kAdd2);
    a.Push({2.0, std::string("p")})
        .Op(op::kGetVariable)
        .Push({std::string("duplicateMovieClip")})
        .Op(op::kCallMethod)
        .StoreRegister(1)
        .Op(op::kPop);
    a.Push({R{1}, std::string("_x"), std::string("i")})
        .Op(op::kGetVariable)
        .Push({7.0})
        .Op(op::kMultiply)
        .Op(op::kSetMember);
    a.Push({R{1}, std::string("_y"), std::string("i")})
        .Op(op::kGetVariable)
        .Push({2.0})
        .Op(op::kMultiply)
        .Op(op::kSetMember);
    a.Push({R{1}, std::string("dx"), std::string("i")})
        .Op(op::kGetVariable)
        .Push({7.0})
        .Op(op::kModulo)
        .Op(op::kIncrement)
        .Op(op::kSetMember);
    a.Push({R{1}, std::string("onEnterFrame")}).DefineFunction("", {}, move).Op(op::kSetMember);
    a.Push({std::string("i"), std::string("i")})
        .Op(op::kGetVariable)
        .Op(op::kIncrement)
        .Op(op::kSetVariable)
        .Jump("top");
    a.Label("done");

    movie::SwfWriter particle;
    particle.PlaceObject2(movie::Place(1, 1)).ShowFrame();
    movie::PlaceObject p = movie::Place(1, 2);
    p.name = "p";
    movie::SwfWriter w;
    w.DefineShape(1, dot)
        .DefineSprite(2, particle)
        .PlaceObject2(p)
        .DoAction(a.Finish())
        .ShowFrame();
    w.ShowFrame();
    movie::SwfHeader header;
    header.stage = {0, 550 * 20, 0, 400 * 20};
    return movie::ParseMovie(w.Finish(header)).movie;
}

// Resident memory of this process in kilobytes.
long ResidentKilobytes() {
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    statm >> pages >> resident;
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

int Usage() {
    std::fprintf(stderr,
                 "usage: soak_bench MOVIE.swf|--particles|--sample [--frames N] [--every K] "
                 "[--draw WxH]\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) return Usage();
    const std::string which = argv[1];
    int64_t frames = 1'000'000;
    int64_t every = 100'000;
    int width = 0, height = 0;
    for (int i = 2; i + 1 < argc; i += 2) {
        const std::string option = argv[i];
        if (option == "--frames") {
            frames = std::atoll(argv[i + 1]);
        } else if (option == "--every") {
            every = std::atoll(argv[i + 1]);
        } else if (option == "--draw") {
            if (std::sscanf(argv[i + 1], "%dx%d", &width, &height) != 2) return Usage();
        } else {
            return Usage();
        }
    }
    if (frames < 1 || every < 1) return Usage();

    std::shared_ptr<const movie::Movie> movie;
    std::wstring path = L"soak.swf";
    if (which == "--particles") {
        movie = ParticleMovie();
    } else if (which == "--sample") {
        movie = movie::ParseMovie(movie::SampleMovie()).movie;
    } else {
        path = varnex::WideFromUtf8(which).value_or(L"");
        movie::ParsedMovie parsed = movie::ParseMovieFile(path);
        if (!parsed.result.ok) {
            std::fprintf(stderr, "%s: %s\n", which.c_str(),
                         varnex::Utf8FromWide(parsed.result.reason).value_or("").c_str());
            return 1;
        }
        movie = parsed.movie;
    }
    if (!movie) return 1;

    // As the player sets up its control: playing on load, looping, in the movie area.
    controls::HeadlessFlashControl swf;
    swf.SetLoop(true);
    swf.Move(0, 0, width * 15, height * 15);
    swf.ShowMovie(path, movie);
    swf.Play();
    movie::Image picture(width > 0 ? width : 1, height > 0 ? height : 1);
    const int64_t perSecond = std::max<int64_t>(
        1, static_cast<int64_t>(movie->frameRate > 0 ? movie->frameRate + 0.5 : 12));

    std::printf("%12s %12s %10s\n", "frames", "rss_kB", "seconds");
    std::printf("%12d %12ld %10.1f\n", 0, ResidentKilobytes(), 0.0);
    std::fflush(stdout);
    int32_t remembered = 0;
    const auto start = std::chrono::steady_clock::now();
    for (int64_t frame = 1; frame <= frames; ++frame) {
        swf.Tick();
        if (width > 0) swf.Draw(picture);
        // The player's watchdog, once a second of the movie's time: a movie that stands still is
        // set going again, one on its last frame sent back to frame 1.
        if (frame % perSecond == 0) {
            const int32_t current = swf.FrameNum();
            if (remembered == current) {
                swf.GotoFrame(remembered);
                swf.Play();
            }
            if (int64_t{current} >= int64_t{swf.TotalFrames()} - 1) {
                swf.GotoFrame(1);
                swf.Play();
            }
            remembered = swf.FrameNum();
        }
        if (frame % every == 0) {
            const std::chrono::duration<double> spent = std::chrono::steady_clock::now() - start;
            std::printf("%12lld %12ld %10.1f\n", static_cast<long long>(frame), ResidentKilobytes(),
                        spent.count());
            std::fflush(stdout);
        }
    }
    return 0;
}
