#pragma once
// Shapes, movies and display lists built in code for the renderer's tests. Coordinates given
// to these helpers are in pixels; shapes store twips as the format does.

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <vector>

#include "movie/display.h"
#include "movie/image.h"
#include "movie/model.h"
#include "movie/render/render.h"

namespace render_fixtures {

inline int32_t Tw(double pixels) {
    return static_cast<int32_t>(pixels * 20);
}

struct Px {
    double x, y;
};

// Adds the closed polygon `points` as straight edges with the given style indexes.
inline void AddPolygon(movie::Shape& shape, std::initializer_list<Px> points, uint32_t fill0,
                       uint32_t fill1, uint32_t line = 0) {
    const std::vector<Px> p(points);
    for (size_t i = 0; i < p.size(); ++i) {
        const Px& a = p[i];
        const Px& b = p[(i + 1) % p.size()];
        movie::Edge e;
        e.x0 = Tw(a.x);
        e.y0 = Tw(a.y);
        e.x1 = Tw(b.x);
        e.y1 = Tw(b.y);
        e.fill0 = fill0;
        e.fill1 = fill1;
        e.line = line;
        shape.edges.push_back(e);
    }
}

inline movie::FillStyle Solid(movie::Rgba color) {
    movie::FillStyle f;
    f.color = color;
    return f;
}

// A shape of one solid-filled rectangle.
inline movie::Shape Box(double x0, double y0, double x1, double y1, movie::Rgba color) {
    movie::Shape s;
    s.fills.push_back(Solid(color));
    s.groups.push_back({1, 0});
    AddPolygon(s, {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}}, 0, 1);
    return s;
}

// A movie whose stage is width x height pixels from (originX, originY), holding `shapes` as
// characters 1, 2, ...
struct Scene {
    movie::Movie movie;
    movie::TimelineState root;
    std::vector<std::shared_ptr<const movie::Character>> keep;

    Scene(int width, int height, double originX = 0, double originY = 0) {
        movie.stage = {Tw(originX), Tw(originX + width), Tw(originY), Tw(originY + height)};
    }
    // Also enters it in the movie's dictionary as character keep.size(), as a parsed movie has it.
    const movie::Character* Add(movie::Character c) {
        keep.push_back(std::make_shared<const movie::Character>(std::move(c)));
        movie.characters[static_cast<uint16_t>(keep.size())] = keep.back();
        return keep.back().get();
    }
    // Places `c` at `depth` of `list` (the root when none) and returns the placed object.
    movie::DisplayObject& Place(uint16_t depth, const movie::Character* c,
                                movie::TimelineState* list = nullptr) {
        movie::TimelineState& into = list ? *list : root;
        movie::DisplayObject& o = into.objects[depth];
        o.depth = depth;
        o.character = c;
        for (const auto& [id, character] : movie.characters) {
            if (character.get() == c) o.characterId = id;
        }
        if (std::holds_alternative<movie::Sprite>(*c)) {
            o.sprite = std::make_unique<movie::TimelineState>();
        }
        return o;
    }
    movie::Image Render(int width, int height, movie::Quality q = movie::Quality::Low) const {
        movie::Image image(width, height);
        movie::RenderFrame(movie, root, image, {q});
        return image;
    }
};

inline movie::Rgba At(const movie::Image& image, int x, int y) {
    const uint8_t* p = image.Pixel(x, y);
    return {p[0], p[1], p[2], p[3]};
}

constexpr movie::Rgba kWhite{255, 255, 255, 255};
constexpr movie::Rgba kBlack{0, 0, 0, 255};
constexpr movie::Rgba kRed{255, 0, 0, 255};
constexpr movie::Rgba kGreen{0, 255, 0, 255};
constexpr movie::Rgba kBlue{0, 0, 255, 255};

}  // namespace render_fixtures
