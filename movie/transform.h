#pragma once
// Composition of matrices and colour transforms down the display tree.

#include "movie/geometry.h"
#include "movie/model.h"

namespace movie {

// The matrix that applies `child` first, then `parent`.
inline Matrix Multiply(const Matrix& parent, const Matrix& child) {
    const Matrix& p = parent;
    const Matrix& c = child;
    return {p.a * c.a + p.c * c.b, p.b * c.a + p.d * c.b,          p.a * c.c + p.c * c.d,
            p.b * c.c + p.d * c.d, p.a * c.tx + p.c * c.ty + p.tx, p.b * c.tx + p.d * c.ty + p.ty};
}

inline Point Apply(const Matrix& m, double x, double y) {
    return {m.a * x + m.c * y + m.tx, m.b * x + m.d * y + m.ty};
}

// The colour transform that applies `child` first, then `parent`.
inline ColorTransform Compose(const ColorTransform& parent, const ColorTransform& child) {
    ColorTransform out;
    for (int i = 0; i < 4; ++i) {
        out.mul[i] = child.mul[i] * parent.mul[i];
        out.add[i] = child.add[i] * parent.mul[i] + parent.add[i];
    }
    return out;
}

}  // namespace movie
