#pragma once
// Draws one shape: per style group its fills in order, then its lines, each through the
// rasterizer onto the picture or into a mask's coverage.

#include <algorithm>
#include <climits>
#include <cstdint>
#include <deque>
#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

#include "movie/geometry.h"
#include "movie/image.h"
#include "movie/model.h"
#include "movie/paint/paint.h"
#include "movie/render/layer_cover.h"
#include "movie/render/raster.h"
#include "movie/render/shape_geometry.h"

namespace movie {

// Columns [x0, x1) and rows [y0, y1) that spans reached; empty until the first one.
struct Extent {
    int x0 = INT_MAX, y0 = INT_MAX, x1 = INT_MIN, y1 = INT_MIN;
    bool Empty() const { return x0 >= x1 || y0 >= y1; }
    void Add(int x, int y, int length) {
        x0 = std::min(x0, x);
        x1 = std::max(x1, x + length);
        y0 = std::min(y0, y);
        y1 = std::max(y1, y + 1);
    }
};

// Where a shape's spans go.
struct DrawTarget {
    int width = 0, height = 0;
    bool antiAliased = true;
    int clipX0 = 0, clipY0 = 0, clipX1 = 1 << 30, clipY1 = 1 << 30;  // nothing drawn outside
    Image* picture = nullptr;                                        // composite paints here...
    uint8_t* maskOut = nullptr;     // ...or, when set, add coverage to this width x height mask
    const uint8_t* clip = nullptr;  // coverage of the masks in force (width x height), or none
    Extent* maskExtent = nullptr;   // grown by every span added to maskOut, when set
    const Movie* movie = nullptr;   // where bitmap fills find their bitmaps; none: not drawn
};

class ShapeDrawer {
  public:
    // `toDevice` maps the shape's twips to device pixels; `viewScale` is the stage's pixels per
    // twip, which strokes that do not scale with their object still follow. With the character
    // that holds the shape as `owner`, the coverage the shape's sweeps give is kept from frame to
    // frame while it is drawn in the same place on the same target; its paints are laid anew
    // each time, so colour transforms still take effect.
    void Draw(const Shape& shape, const Matrix& toDevice, const ColorTransform& colors,
              double viewScale, const DrawTarget& target,
              const std::shared_ptr<const Character>* owner = nullptr);
    // Forgets the coverage of shapes not drawn, or not drawn in the same place, since the last
    // call, and what was prepared for shapes not drawn at all.
    void EndFrame();

    // Edges in device pixels never stray further than this from the true curves. A fifth of a
    // pixel already left the rims of round shapes visibly thinner than in the reference pictures.
    static constexpr double kTolerance = 0.1;
    // Kept sweeps stop growing at this many bytes in all.
    static constexpr size_t kMaxKeptBytes = size_t{64} << 20;
    // Times a shape is drawn in one place before its coverage is kept.
    static constexpr int kSightingsBeforeKeeping = 2;
    // Places one character is kept in at once: a glyph, say, drawn many times over a frame.
    static constexpr size_t kMaxPlaces = 64;
    // Prepared shapes stop growing at this many bytes in all.
    static constexpr size_t kMaxPreparedBytes = size_t{128} << 20;

  private:
    // One run of coverage as the rasterizer gave it, or the end of a row.
    struct KeptSpan {
        int32_t y, x, length;
        uint32_t style;     // kRowEnd for the end of row y
        uint32_t coverage;  // where its coverage starts in KeptSweep::coverage, or kWhole
    };
    static constexpr uint32_t kRowEnd = UINT32_MAX, kWhole = UINT32_MAX;
    // One sweep of a shape as drawn (a style group's fills, or one line style), kept as the
    // coverage it gave: drawing it again only lays the paints.
    struct KeptSweep {
        uint32_t line = 0;            // the line style, or 0 for fills
        std::vector<uint32_t> fills;  // the fill of each style of the sweep
        std::vector<KeptSpan> spans;
        std::vector<uint8_t> coverage;
        // The colours of its gradient styles' pixels, in the order of the spans, as the colour
        // transform `shadedWith` gave them; valid while that transform holds. A sweep whose
        // shaded styles are all bitmaps keeps the bitmaps' own colours instead (`untransformed`),
        // valid under any transform: a photograph faded from frame to frame is read once.
        std::vector<PremultipliedColor> shades;
        ColorTransform shadedWith;
        bool shaded = false;
        bool untransformed = false;
        bool shadesTooBig = false;
        size_t Bytes() const {
            return spans.size() * sizeof(KeptSpan) + coverage.size() +
                   shades.size() * sizeof(PremultipliedColor);
        }
    };
    // A shape drawn in one place: everything its coverage depends on, and the coverage.
    struct KeptShape {
        std::weak_ptr<const Character> owner;
        Matrix toDevice;
        double viewScale = 0;
        int width = 0, height = 0;
        int clip[4] = {};
        bool antiAliased = false, masking = false;
        bool used = false;    // drawn since the last EndFrame
        int sightings = 0;    // times drawn here
        bool built = false;   // `sweeps` hold the coverage
        bool tooBig = false;  // past the budget: drawn from scratch every time
        std::vector<KeptSweep> sweeps;
    };

    // What a shape drawn from frame to frame keeps whatever its matrix: its geometry and the
    // paints of its gradients, which depend only on the colour transform until placed.
    struct Prepared {
        std::weak_ptr<const Character> owner;
        bool used = false;  // drawn since the last EndFrame
        ShapeGeometry geometry;
        std::vector<uint32_t> slotOf;  // fill index to its place in `paints`, or kNoSlot
        std::deque<Paint> paints;      // of the gradient fills
        std::vector<bool> paintsAny;   // whether each of `paints` paints anything
        // The colour of each solid fill, by fill index, once worked out (`solidKnown`).
        std::vector<PremultipliedColor> solids;
        std::vector<uint8_t> solidKnown;
        ColorTransform paintedWith;  // what the ramps of `paints` and `solids` were made for
        size_t Bytes() const {
            return geometry.Bytes() + paints.size() * sizeof(Paint) +
                   solids.size() * (sizeof(PremultipliedColor) + 1);
        }
    };
    static constexpr uint32_t kNoSlot = UINT32_MAX;
    // The prepared state of `shape` when `owner` holds it, else a scratch one made afresh.
    Prepared& Prepare(const Shape& shape, const Matrix& toDevice, const ColorTransform& colors,
                      bool masking, const std::shared_ptr<const Character>* owner);
    KeptShape* FindKept(const std::shared_ptr<const Character>& owner, const Matrix& toDevice,
                        double viewScale, const DrawTarget& target);
    void DrawKept(const Shape& shape, KeptShape& kept, const Matrix& toDevice,
                  const ColorTransform& colors, const DrawTarget& target);
    // The paint of a fill style, bitmaps found through the target's movie.
    bool PaintOfStyle(const FillStyle& style, const Matrix& toDevice, const ColorTransform& colors,
                      const DrawTarget& target, Paint& paint);
    bool FillPaint(const FillStyle& style, const Matrix& toDevice, const ColorTransform& colors,
                   const DrawTarget& target, Paint& paint);
    bool LinePaint(const LineStyle& style, const Matrix& toDevice, const ColorTransform& colors,
                   const DrawTarget& target, Paint& paint);
    bool OffTarget(const Shape& shape, const Matrix& toDevice, const DrawTarget& target) const;
    // Fills (first, last] of style group `group` (from 1) in one sweep, so that their shared
    // edges leave no seam.
    void DrawFills(const Shape& shape, uint32_t group, uint32_t first, uint32_t last,
                   const Matrix& toDevice, const ColorTransform& colors, const DrawTarget& target,
                   Prepared& prepared);
    // Sets the paint of `style` to the gradient fill `fill`, kept in `prepared`.
    bool SetPreparedPaint(uint32_t style, const Shape& shape, uint32_t fill, const Matrix& toDevice,
                          const ColorTransform& colors, const DrawTarget& target,
                          Prepared& prepared);
    void DrawLine(const Shape& shape, const ShapeGeometry& geometry, uint32_t line,
                  const Matrix& toDevice, const ColorTransform& colors, double viewScale,
                  const DrawTarget& target);
    // Adds an edge bounding `style` as drawn and `otherStyle` against it (either may be none).
    void AddCurve(Point from, Point control, Point to, uint32_t style, uint32_t otherStyle,
                  const DrawTarget& target);
    // Adds a flattened edge from `from` through `points` (in the shape's space) likewise;
    // `within` when every point lands within the rasterizer's range (AddSharedLineWithin).
    void AddFlattened(Point from, std::span<const Point> points, const Matrix& toDevice,
                      uint32_t style, uint32_t otherStyle, const DrawTarget& target, bool within);
    // Strokes the points collected, `width` and `tolerance` in the points' space; `toDevice`
    // takes the outline to device pixels when the points are still in the shape's space.
    void StrokeCollected(const LineStyle& style, double width, double tolerance,
                         const Matrix* toDevice);
    // Sweeps the polygon set built in the rasterizer, or lays the coverage of `kept` again.
    void Fill(FillRule rule, uint32_t styles, const DrawTarget& target,
              const KeptSweep* kept = nullptr);
    // Where gradient colours come from while a kept sweep is laid: its shades, or the paints
    // with the colours worked out into `shadesInto_` on the way.
    const PremultipliedColor* shadesFrom_ = nullptr;
    std::vector<PremultipliedColor>* shadesInto_ = nullptr;
    size_t shadesAt_ = 0;
    // The shades are bitmap colours before the colour transform, applied as they are laid.
    bool shadesUntransformed_ = false;
    // Lays kept or freshly kept shades of `paint`, the transform applied where it is owed.
    void LayShades(const Paint& paint, const PremultipliedColor* shades, int length,
                   const uint8_t* coverage, const SpanOutput& out) const;
    // Starts keeping the coverage of the sweep about to be made, when a shape is being kept.
    KeptSweep* StartKeeping(uint32_t line);

    // Sweeps the polygon set built in the rasterizer as one layer of those drawn top down
    // through `cover_`.
    void FillLayer(FillRule rule, uint32_t styles);
    // Sets the layer's box (layerX0_ ..) for group `group` (from 1) drawn with `toDevice`, its
    // runs between `low` and `high` in the shape's units; false when the cover hides all of it.
    bool LayerBox(const ShapeGeometry& geometry, uint32_t group, const Matrix& toDevice,
                  const DrawTarget& target, double low, double high);
    int layerX0_ = 0, layerY0_ = 0, layerX1_ = 0, layerY1_ = 0;
    // The fills of a stretch of style groups, each drawn in one sweep: group `group` (from 1),
    // fills (first, last].
    struct Layer {
        uint32_t group, first, last;
    };
    std::vector<Layer> layers_;
    LayerCover cover_;
    bool layered_ = false;  // the sweeps under way are layers drawn through `cover_`
    std::vector<PremultipliedColor> shades_;

    Rasterizer raster_;
    // The paint of each style of the sweep under way: most are solid colours, held here;
    // the rest, far larger, are laid out in gradients_ only as many as the sweep needs.
    struct StylePaint {
        PremultipliedColor color;
        const Paint* gradient = nullptr;  // none for a solid colour
        uint32_t opaque = 0;  // the colour as a pixel word when it is opaque (see PixelWord)
    };
    static StylePaint SolidStyle(PremultipliedColor color) {
        return {color, nullptr, PixelWord(color.r, color.g, color.b, 255)};
    }
    // Prepares the paint of `style` by `make` (a Paint& -> bool, as MakePaint); false when the
    // style paints nothing.
    template <class Make>
    bool SetPaint(uint32_t style, Make make);
    std::vector<StylePaint> stylePaints_;
    std::deque<Paint> gradients_;  // where their places do not move as more are laid out
    uint32_t gradientsUsed_ = 0;
    std::vector<uint32_t> styleOf_;           // fill index to style of the sweep under way, or none
    std::vector<uint32_t> styleFills_;        // style of the sweep under way to fill index
    std::vector<PixelSum> sums_;              // one row of summed premultiplied paint
    std::vector<std::pair<int, int>> parts_;  // columns [first, end) of the row with sums
    Polyline points_;
    std::unordered_map<const Character*, std::vector<KeptShape>> kept_;
    std::unordered_map<const Character*, Prepared> prepared_;
    Prepared scratch_;  // for shapes that are not kept
    size_t preparedBytes_ = 0;
    KeptShape* capture_ = nullptr;    // where the shape being built keeps its sweeps
    KeptSweep* recording_ = nullptr;  // the sweep under way, when kept
    size_t keptBytes_ = 0;
};

}  // namespace movie
