#pragma once
// Draws one shape: per style group its fills in order, then its lines, each through the
// rasterizer onto the picture or into a mask's coverage.

#include <algorithm>
#include <climits>
#include <cstdint>
#include <utility>
#include <vector>

#include "movie/geometry.h"
#include "movie/image.h"
#include "movie/model.h"
#include "movie/paint.h"
#include "movie/raster.h"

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
};

class ShapeDrawer {
  public:
    // `toDevice` maps the shape's twips to device pixels; `viewScale` is the stage's pixels per
    // twip, which strokes that do not scale with their object still follow.
    void Draw(const Shape& shape, const Matrix& toDevice, const ColorTransform& colors,
              double viewScale, const DrawTarget& target);

    // Edges in device pixels never stray further than this from the true curves.
    static constexpr double kTolerance = 0.2;

  private:
    bool OffTarget(const Shape& shape, const Matrix& toDevice, const DrawTarget& target) const;
    void BucketEdges(const Shape& shape);
    // Fills (first, last] of a style group in one sweep, so that their shared edges leave no seam.
    void DrawFills(const Shape& shape, uint32_t first, uint32_t last, const Matrix& toDevice,
                   const ColorTransform& colors, const DrawTarget& target);
    void DrawLine(const Shape& shape, uint32_t line, const Matrix& toDevice,
                  const ColorTransform& colors, double viewScale, const DrawTarget& target);
    // Adds an edge bounding `style` as drawn and `otherStyle` against it (either may be none).
    void AddCurve(Point from, Point control, Point to, uint32_t style, uint32_t otherStyle,
                  const DrawTarget& target);
    // Strokes the points collected, `width` and `tolerance` in the points' space; `toDevice`
    // takes the outline to device pixels when the points are still in the shape's space.
    void StrokeCollected(const LineStyle& style, double width, double tolerance,
                         const Matrix* toDevice);
    void Fill(FillRule rule, uint32_t styles, const DrawTarget& target);

    Rasterizer raster_;
    std::vector<Paint> paints_;               // per style of the sweep under way
    std::vector<uint32_t> styleOf_;           // fill index to style of the sweep under way, or none
    std::vector<uint16_t> sums_;              // one row of summed premultiplied paint
    std::vector<std::pair<int, int>> parts_;  // columns [first, end) of the row with sums
    // Edge indexes grouped by fill style and by line style, in file order within each group.
    std::vector<uint32_t> fillStart_, fillEdges_, lineStart_, lineEdges_;
    Polyline points_;
};

}  // namespace movie
