// Writes the movies of the journeys that need more than shapes, made with our own writers so that
// no journey depends on a file from outside the project:
//
//   journey_movies bitmap_text OUT.swf   a lossless bitmap with alpha, scaled and smoothed, beside
//                                        a line of text in an embedded font
//   journey_movies particles OUT.swf     forty particles made by duplicateMovieClip, each moved by
//                                        its own onEnterFrame for 48 frames, then standing still
//   journey_movies input OUT.swf         a blue square that a press on it moves 150 pixels right
//                                        and any key 120 pixels down
//   journey_movies input_after OUT.swf   the same movie with its square where one press and one
//                                        key have put it
//   journey_movies hostile OUT.swf       an orange square the timeline moves across the stage in
//                                        24 frames, looping, while the scripts of three of its
//                                        frames never end on their own: a recursion without end,
//                                        a storm of objects kept alive, and an endless loop
#include <cmath>
#include <cstdio>
#include <fstream>
#include <numbers>
#include <string>
#include <vector>

#include "movie/format/action_writer.h"
#include "movie/format/swf_writer.h"

namespace {

using movie::ActionWriter;
namespace action = movie::action;

constexpr int kTwips = 20;

bool WriteFile(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out.flush());
}

movie::SwfHeader Header(int width, int height, uint8_t version) {
    movie::SwfHeader header;
    header.version = version;
    header.stage = {0, width * kTwips, 0, height * kTwips};
    header.frameRate = 24;
    return header;
}

// A glyph drawn as one closed polygon, in em units (1024 to the em, baseline at 0, y down).
movie::ShapeBuilder Glyph(const std::vector<std::pair<int32_t, int32_t>>& points) {
    movie::ShapeBuilder glyph;
    glyph.Fill0(1).MoveTo(points.front().first, points.front().second);
    for (size_t i = 1; i < points.size(); ++i) glyph.LineTo(points[i].first, points[i].second);
    glyph.LineTo(points.front().first, points.front().second);
    return glyph;
}

// Letters without holes, so that each is one polygon: enough for the word "VIEW".
movie::FontSpec ViewFont() {
    movie::FontSpec font;
    font.name = "Journey Sans";
    font.ascent = 800;
    font.descent = 224;
    font.glyphs.push_back(
        {'V', Glyph({{0, -720}, {150, -720}, {300, -170}, {450, -720}, {600, -720}, {370, 0}, {230, 0}}),
         640});
    font.glyphs.push_back({'I', Glyph({{0, -720}, {150, -720}, {150, 0}, {0, 0}}), 230});
    font.glyphs.push_back({'E', Glyph({{0, -720}, {480, -720}, {480, -600}, {150, -600}, {150, -420},
                                       {420, -420}, {420, -300}, {150, -300}, {150, -120},
                                       {480, -120}, {480, 0}, {0, 0}}),
                           540});
    font.glyphs.push_back({'W', Glyph({{0, -720}, {140, -720}, {230, -230}, {330, -720}, {450, -720},
                                       {550, -230}, {640, -720}, {780, -720}, {620, 0}, {480, 0},
                                       {390, -420}, {300, 0}, {160, 0}}),
                           820});
    return font;
}

// 32 x 32 pixels of ARGB (alpha first, colours premultiplied as the format stores them): a
// colour ramp whose bottom right quarter is half transparent.
std::vector<uint8_t> RampPixels() {
    std::vector<uint8_t> pixels;
    for (int y = 0; y < 32; ++y) {
        for (int x = 0; x < 32; ++x) {
            const int alpha = (x >= 16 && y >= 16) ? 128 : 255;
            const auto premultiplied = [&](int value) { return static_cast<uint8_t>(value * alpha / 255); };
            pixels.push_back(static_cast<uint8_t>(alpha));
            pixels.push_back(premultiplied(x * 8));
            pixels.push_back(premultiplied(y * 8));
            pixels.push_back(premultiplied(200));
        }
    }
    return pixels;
}

std::vector<uint8_t> BitmapTextMovie() {
    constexpr uint16_t kBitmapId = 1, kPictureId = 2, kFontId = 3, kTextId = 4;
    movie::SwfWriter w;
    w.SetBackgroundColor({236, 232, 220, 255});
    const std::vector<uint8_t> pixels = RampPixels();
    w.DefineBitsLossless(kBitmapId, 5, 32, 32, pixels, true);

    // The bitmap drawn five times its size, smoothed, in a frame a little larger than itself, so
    // that the clipped fill's edge shows too.
    movie::ShapeBuilder picture;
    const movie::Matrix fiveTimes{5.0 * kTwips, 0, 0, 5.0 * kTwips, 20 * kTwips, 20 * kTwips};
    picture.Fill1(picture.AddFill(movie::BitmapFill(movie::FillKind::ClippedBitmap, kBitmapId, fiveTimes)));
    picture.Rectangle(10 * kTwips, 10 * kTwips, 180 * kTwips, 180 * kTwips);
    w.DefineShape(kPictureId, picture, 3);

    w.DefineFont(kFontId, ViewFont());
    movie::StaticText text;
    text.id = kTextId;
    text.bounds = {0, 200 * kTwips, 0, 100 * kTwips};
    movie::TextRun run;
    run.fontId = kFontId;
    run.color = {20, 40, 140, 255};
    run.height = 60 * kTwips;
    run.x = 0;
    run.y = 70 * kTwips;
    const double scale = run.height / 1024.0;
    for (const uint32_t index : {0u, 1u, 2u, 3u}) {
        const int16_t advance = ViewFont().glyphs[index].advance;
        run.glyphs.push_back({index, static_cast<int32_t>(std::lround(advance * scale + 4 * kTwips))});
    }
    text.runs.push_back(run);
    w.DefineText(text);

    w.PlaceObject2(movie::Place(1, kPictureId));
    // The text turned a little, so that its edges cross pixels at every angle.
    const double turn = 0.12;
    w.PlaceObject2(movie::Place(2, kTextId,
                                {std::cos(turn), std::sin(turn), -std::sin(turn), std::cos(turn),
                                 205.0 * kTwips, 80.0 * kTwips}));
    w.ShowFrame();
    return w.Finish(Header(400, 300, 8));
}

movie::ShapeBuilder Dot() {
    movie::ShapeBuilder dot;
    dot.Fill1(dot.AddFill(movie::SolidFill({255, 138, 0, 255})));
    constexpr double kRadius = 6 * kTwips;
    constexpr int kArcs = 8;
    const double control = kRadius / std::cos(std::numbers::pi / kArcs);
    dot.MoveTo(static_cast<int32_t>(kRadius), 0);
    for (int i = 1; i <= kArcs; ++i) {
        const double mid = (i - 0.5) * 2 * std::numbers::pi / kArcs;
        const double end = i * 2 * std::numbers::pi / kArcs;
        dot.CurveTo(static_cast<int32_t>(std::lround(control * std::cos(mid))),
                    static_cast<int32_t>(std::lround(control * std::sin(mid))),
                    static_cast<int32_t>(std::lround(kRadius * std::cos(end))),
                    static_cast<int32_t>(std::lround(kRadius * std::sin(end))));
    }
    return dot;
}

// this.NAME = this.NAME + <what `value` pushes>
void AddToMember(ActionWriter& code, const std::string& name, const ActionWriter& value) {
    code.Push({"this"}).Op(action::kGetVariable).Push({name});
    code.Push({"this"}).Op(action::kGetVariable).Push({name}).Op(action::kGetMember);
    code.Raw(value.Finish(false)).Op(action::kAdd2).Op(action::kSetMember);
}

// c.NAME = (what `value` pushes)
void SetOnClip(ActionWriter& code, const std::string& name, const ActionWriter& value) {
    code.Push({"c"}).Op(action::kGetVariable).Push({name});
    code.Raw(value.Finish(false)).Op(action::kSetMember);
}

// The frame script, as a movie maker would write it:
//   stop();
//   move = function () {
//     if (this.t < 48) { this._x += this.vx; this._y += this.vy; this.t++; }
//   };
//   for (i = 0; i < 40; i++) {
//     duplicateMovieClip("p", "p" + i, i + 10);
//     c = eval("p" + i);
//     c.vx = (i % 8 - 3.5) * 0.6;  c.vy = ((i - i % 8) / 8 - 2) * 0.8;
//     c._x += c.vx * 24;  c._y += c.vy * 24;  c.t = 0;  c.onEnterFrame = move;
//   }
//   p._visible = false;
std::vector<uint8_t> ParticleScript() {
    ActionWriter move;
    move.Push({"this"}).Op(action::kGetVariable).Push({"t"}).Op(action::kGetMember);
    move.Push({48.0}).Op(action::kLess2).Op(action::kNot).If("still");
    AddToMember(move, "_x", ActionWriter().Push({"this"}).Op(action::kGetVariable).Push({"vx"}).Op(action::kGetMember));
    AddToMember(move, "_y", ActionWriter().Push({"this"}).Op(action::kGetVariable).Push({"vy"}).Op(action::kGetMember));
    AddToMember(move, "t", ActionWriter().Push({1.0}));
    move.Label("still");

    const auto index = [] { return ActionWriter().Push({"i"}).Op(action::kGetVariable); };
    const auto column = [&] { return index().Push({8.0}).Op(action::kModulo); };
    const auto clipMember = [](const std::string& name) {
        return ActionWriter().Push({"c"}).Op(action::kGetVariable).Push({name}).Op(action::kGetMember);
    };

    ActionWriter code;
    code.Op(action::kStop);
    code.Push({"move"}).DefineFunction("", {}, move).Op(action::kSetVariable);
    code.Push({"i", 0.0}).Op(action::kSetVariable);
    code.Label("loop");
    code.Raw(index().Finish(false)).Push({40.0}).Op(action::kLess2).Op(action::kNot).If("done");
    code.Push({"p", "p"}).Raw(index().Finish(false)).Op(action::kAdd2);
    code.Raw(index().Finish(false)).Push({10.0}).Op(action::kAdd2).Op(action::kCloneSprite);
    code.Push({"c", "p"}).Raw(index().Finish(false)).Op(action::kAdd2).Op(action::kGetVariable);
    code.Op(action::kSetVariable);
    SetOnClip(code, "vx", column().Push({3.5}).Op(action::kSubtract).Push({0.6}).Op(action::kMultiply));
    SetOnClip(code, "vy", index()
                              .Raw(column().Finish(false))
                              .Op(action::kSubtract)
                              .Push({8.0})
                              .Op(action::kDivide)
                              .Push({2.0})
                              .Op(action::kSubtract)
                              .Push({0.8})
                              .Op(action::kMultiply));
    for (const auto& [axis, speed] : {std::pair{"_x", "vx"}, std::pair{"_y", "vy"}}) {
        SetOnClip(code, axis,
                  clipMember(axis).Raw(clipMember(speed).Finish(false)).Push({24.0}).Op(action::kMultiply).Op(action::kAdd2));
    }
    SetOnClip(code, "t", ActionWriter().Push({0.0}));
    SetOnClip(code, "onEnterFrame", ActionWriter().Push({"move"}).Op(action::kGetVariable));
    code.Push({"i"}).Raw(index().Finish(false)).Op(action::kIncrement).Op(action::kSetVariable);
    code.Jump("loop");
    code.Label("done");
    code.Push({"p"}).Op(action::kGetVariable).Push({"_visible", false}).Op(action::kSetMember);
    return code.Finish();
}

std::vector<uint8_t> ParticlesMovie() {
    constexpr uint16_t kDotId = 1, kParticleId = 2;
    movie::SwfWriter w;
    w.SetBackgroundColor({16, 32, 96, 255});
    w.DefineShape(kDotId, Dot(), 1);
    movie::SwfWriter particle;
    particle.PlaceObject2(movie::Place(1, kDotId)).ShowFrame();
    w.DefineSprite(kParticleId, particle);
    movie::PlaceObject place = movie::Place(1, kParticleId, {1, 0, 0, 1, 200.0 * kTwips, 150.0 * kTwips});
    place.name = "p";
    w.PlaceObject2(place);
    const std::vector<uint8_t> script = ParticleScript();
    w.DoAction(script);
    w.ShowFrame();
    return w.Finish(Header(400, 300, 6));
}

// The frame script:
//   b.onPress = function () { this._x = this._x + 150; };
//   keys = {};
//   keys.onKeyDown = function () { b._y = b._y + 120; };
//   Key.addListener(keys);
std::vector<uint8_t> InputScript() {
    ActionWriter press;
    AddToMember(press, "_x", ActionWriter().Push({150.0}));
    ActionWriter key;
    key.Push({"b"}).Op(action::kGetVariable).Push({"_y"});
    key.Push({"b"}).Op(action::kGetVariable).Push({"_y"}).Op(action::kGetMember);
    key.Push({120.0}).Op(action::kAdd2).Op(action::kSetMember);

    ActionWriter code;
    code.Push({"b"}).Op(action::kGetVariable).Push({"onPress"}).DefineFunction("", {}, press);
    code.Op(action::kSetMember);
    code.Push({"keys", 0.0}).Op(action::kInitObject).Op(action::kSetVariable);
    code.Push({"keys"}).Op(action::kGetVariable).Push({"onKeyDown"}).DefineFunction("", {}, key);
    code.Op(action::kSetMember);
    code.Push({"keys"}).Op(action::kGetVariable).Push({1.0, "Key"}).Op(action::kGetVariable);
    code.Push({"addListener"}).Op(action::kCallMethod).Op(action::kPop);
    code.Op(action::kStop);
    return code.Finish();
}

std::vector<uint8_t> InputMovie(bool after) {
    constexpr uint16_t kSquareId = 1, kClipId = 2;
    movie::SwfWriter w;
    w.SetBackgroundColor({255, 255, 255, 255});
    movie::ShapeBuilder square;
    square.Fill1(square.AddFill(movie::SolidFill({0, 0, 255, 255})));
    square.Rectangle(0, 0, 100 * kTwips, 100 * kTwips);
    w.DefineShape(kSquareId, square, 1);
    movie::SwfWriter inside;
    inside.PlaceObject2(movie::Place(1, kSquareId)).ShowFrame();
    w.DefineSprite(kClipId, inside);
    const double x = after ? 250 : 100, y = after ? 170 : 50;
    movie::PlaceObject place = movie::Place(1, kClipId, {1, 0, 0, 1, x * kTwips, y * kTwips});
    place.name = "b";
    w.PlaceObject2(place);
    const std::vector<uint8_t> script = InputScript();
    w.DoAction(script);
    w.ShowFrame();
    return w.Finish(Header(400, 300, 6));
}

// Frame 1: function deep(n) { return deep(n + 1); }  deep(0);
std::vector<uint8_t> RecursionScript() {
    ActionWriter deep;
    deep.Push({"n"}).Op(action::kGetVariable).Op(action::kIncrement);
    deep.Push({1.0, "deep"}).Op(action::kCallFunction).Op(action::kReturn);
    ActionWriter code;
    code.DefineFunction("deep", {"n"}, deep);
    code.Push({0.0, 1.0, "deep"}).Op(action::kCallFunction).Op(action::kPop);
    return code.Finish();
}

// Frame 9: kept = []; while (true) kept.push({ n: kept.length });
std::vector<uint8_t> StormScript() {
    ActionWriter code;
    code.Push({"kept", 0.0}).Op(action::kInitArray).Op(action::kSetVariable);
    code.Label("again");
    code.Push({"n"})
        .Push({"kept"})
        .Op(action::kGetVariable)
        .Push({"length"})
        .Op(action::kGetMember);
    code.Push({1.0}).Op(action::kInitObject);
    code.Push({1.0, "kept"}).Op(action::kGetVariable).Push({"push"}).Op(action::kCallMethod);
    code.Op(action::kPop).Jump("again");
    return code.Finish();
}

// Frame 17: while (true) {}
std::vector<uint8_t> EndlessScript() {
    ActionWriter code;
    code.Label("again").Jump("again");
    return code.Finish();
}

std::vector<uint8_t> HostileMovie() {
    constexpr uint16_t kSquareId = 1;
    constexpr int kFrames = 24;
    movie::SwfWriter w;
    w.SetBackgroundColor({16, 32, 96, 255});
    movie::ShapeBuilder square;
    square.Fill1(square.AddFill(movie::SolidFill({255, 138, 0, 255})));
    square.Rectangle(0, 0, 40 * kTwips, 40 * kTwips);
    w.DefineShape(kSquareId, square, 1);
    const std::vector<uint8_t> scripts[] = {RecursionScript(), StormScript(), EndlessScript()};
    for (int frame = 0; frame < kFrames; ++frame) {
        const movie::Matrix at{1, 0, 0, 1, (20.0 + frame * 14) * kTwips, 130.0 * kTwips};
        if (frame == 0) {
            w.PlaceObject2(movie::Place(1, kSquareId, at));
        } else {
            movie::PlaceObject move;
            move.depth = 1;
            move.move = true;
            move.matrix = at;
            w.PlaceObject2(move);
        }
        if (frame % 8 == 0) w.DoAction(scripts[frame / 8]);
        w.ShowFrame();
    }
    return w.Finish(Header(400, 300, 6));
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(
            stderr,
            "usage: journey_movies bitmap_text|particles|input|input_after|hostile OUT.swf\n");
        return 2;
    }
    const std::string which = argv[1];
    std::vector<uint8_t> bytes;
    if (which == "bitmap_text") {
        bytes = BitmapTextMovie();
    } else if (which == "particles") {
        bytes = ParticlesMovie();
    } else if (which == "input" || which == "input_after") {
        bytes = InputMovie(which == "input_after");
    } else if (which == "hostile") {
        bytes = HostileMovie();
    } else {
        std::fprintf(stderr, "journey_movies: no movie named %s\n", argv[1]);
        return 2;
    }
    if (!WriteFile(argv[2], bytes)) {
        std::fprintf(stderr, "journey_movies: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
