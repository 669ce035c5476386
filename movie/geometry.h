#pragma once
// Plain geometry shared by the rasterizer and the stroker. Units are whatever the caller uses
// (device pixels once a shape has been transformed).

#include <vector>

namespace movie {

struct Point {
    double x = 0, y = 0;
};

// A list of points joined by straight segments.
using Polyline = std::vector<Point>;

}  // namespace movie
