/*
 * Tests a point against a button's hit records by carrying it down into each character's own space
 * and comparing it with the bounds there. InButtonHitArea starts the walk; InCharacter picks the
 * test by kind and, for sprites and nested buttons, recurses with the point mapped once more. The
 * first hit ends the search, and a nesting count passed through the calls bounds its depth.
 */
#include "movie/button/hit_area.h"

#include <variant>

namespace movie {

namespace {

// The point in the space a matrix maps from; false when the matrix flattens everything.
bool Unmap(const Matrix& m, double& x, double& y) {
    const double det = m.a * m.d - m.b * m.c;
    if (det == 0) return false;
    const double dx = x - m.tx, dy = y - m.ty;
    // Inverse of x' = a*x + c*y + tx, y' = b*x + d*y + ty. With a = d = 2, b = c = 0 and tx = 10,
    // x = 30 becomes 2 * 20 / 4 = 10.
    x = (m.d * dx - m.c * dy) / det;
    y = (m.a * dy - m.b * dx) / det;
    return true;
}

bool InRect(const Rect& r, double x, double y) {
    // Half-open, so a point on the shared edge of two touching rectangles lies in just one of
    // them.
    return x >= r.xMin && x < r.xMax && y >= r.yMin && y < r.yMax;
}

bool InCharacter(const Movie& movie, uint16_t id, double x, double y, int nesting);

// A sprite in the hit state counts by what its first frame places: the hit area is fixed.
bool InSprite(const Movie& movie, const Sprite& sprite, double x, double y, int nesting) {
    if (sprite.timeline.frames.empty()) return false;
    for (const DisplayTag& tag : sprite.timeline.frames[0].displayTags) {
        const auto* place = std::get_if<PlaceObject>(&tag);
        if (place == nullptr || !place->characterId) continue;
        // A fresh copy for each placement, since Unmap overwrites its arguments.
        double px = x, py = y;
        if (place->matrix && !Unmap(*place->matrix, px, py)) continue;
        if (InCharacter(movie, *place->characterId, px, py, nesting + 1)) return true;
    }
    return false;
}

bool InCharacter(const Movie& movie, uint16_t id, double x, double y, int nesting) {
    // A sprite that holds itself would never end.
    if (nesting > 16) return false;
    const Character* c = movie.Find(id);
    if (c == nullptr) return false;
    if (const auto* shape = std::get_if<Shape>(c)) return InRect(shape->bounds, x, y);
    // A morph is tested by its start bounds, whatever its ratio.
    if (const auto* morph = std::get_if<MorphShape>(c)) return InRect(morph->start.bounds, x, y);
    if (const auto* text = std::get_if<EditText>(c)) return InRect(text->bounds, x, y);
    if (const auto* text = std::get_if<StaticText>(c)) return InRect(text->bounds, x, y);
    if (const auto* sprite = std::get_if<Sprite>(c)) return InSprite(movie, *sprite, x, y, nesting);
    if (const auto* button = std::get_if<Button>(c)) {
        for (const ButtonRecord& record : button->records) {
            if (!(record.states & kButtonHitTest)) continue;
            double px = x, py = y;
            if (Unmap(record.matrix, px, py) &&
                InCharacter(movie, record.characterId, px, py, nesting + 1))
                return true;
        }
    }
    return false;
}

}  // namespace

bool InButtonHitArea(const Movie& movie, const Button& button, double x, double y) {
    for (const ButtonRecord& record : button.records) {
        if (!(record.states & kButtonHitTest)) continue;
        double px = x, py = y;
        // The count starts at 1, so nesting 16 is the deepest level still tested.
        if (Unmap(record.matrix, px, py) && InCharacter(movie, record.characterId, px, py, 1))
            return true;
    }
    return false;
}

}  // namespace movie
