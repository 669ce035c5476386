#include "movie/render/render_shape.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "movie/render/flatten.h"
#include "movie/render/stroke.h"
#include "movie/transform.h"

namespace movie {

namespace {

bool SameColors(const ColorTransform& a, const ColorTransform& b) {
    return std::equal(a.mul, a.mul + 4, b.mul) && std::equal(a.add, a.add + 4, b.add);
}

bool AllSame(const Polyline& points) {
    for (const Point& p : points) {
        if (p.x != points.front().x || p.y != points.front().y) return false;
    }
    return true;
}

}  // namespace

void ShapeDrawer::Draw(const Shape& shape, const Matrix& toDevice, const ColorTransform& colors,
                       double viewScale, const DrawTarget& target,
                       const std::shared_ptr<const Character>* owner) {
    if (shape.edges.empty() || OffTarget(shape, toDevice, target)) return;
    KeptShape* kept = owner && *owner ? FindKept(*owner, toDevice, viewScale, target) : nullptr;
    if (kept && kept->built) {
        DrawKept(shape, *kept, toDevice, colors, target);
        // What was prepared for it stays for when it moves on.
        const auto prepared = prepared_.find(owner->get());
        if (prepared != prepared_.end()) prepared->second.used = true;
        return;
    }
    // A shape is drawn as usual the first times; found still in the same place after that, the
    // coverage it gives is kept while it stays there. Shapes that move every frame or two are
    // never copied.
    capture_ = kept && kept->sightings >= kSightingsBeforeKeeping && !kept->tooBig ? kept : nullptr;
    if (kept && kept->sightings < kSightingsBeforeKeeping) ++kept->sightings;
    Prepared& prepared = Prepare(shape, toDevice, colors, target.maskOut != nullptr, owner);
    styleOf_.assign(shape.fills.size() + 1, Rasterizer::kNoStyle);
    // Layers of fills drawn straight onto the picture may go top down (LayerCover); kept
    // coverage, masks and clips take them bottom up, one sweep after another.
    const bool topDown = !capture_ && target.picture && !target.maskOut && !target.clip &&
                         !target.maskExtent && target.width > 0 && target.height > 0;
    uint32_t fillsDone = 0, linesDone = 0;
    const uint32_t fillCount = static_cast<uint32_t>(shape.fills.size());
    const uint32_t lineCount = static_cast<uint32_t>(shape.lines.size());
    for (uint32_t g = 0; g < shape.groups.size();) {
        // A stretch of layers up to one with strokes, which lie over its fills and under the
        // next layer's.
        layers_.clear();
        uint32_t linesFrom = linesDone + 1, linesTo = linesDone;
        while (g < shape.groups.size()) {
            const StyleGroup& group = shape.groups[g++];
            const uint32_t fillEnd = std::min(group.fillEnd, fillCount);
            const uint32_t lineEnd = std::min(group.lineEnd, lineCount);
            if (fillEnd > fillsDone) layers_.push_back({g, fillsDone, fillEnd});
            fillsDone = std::max(fillsDone, fillEnd);
            if (lineEnd > linesDone) {
                linesTo = lineEnd;
                linesDone = lineEnd;
                break;
            }
        }
        if (topDown && layers_.size() > 1) {
            cover_.Start(target.picture->Pixel(0, 0), target.width, target.height);
            layered_ = true;
            for (size_t k = layers_.size(); k-- > 0;) {
                cover_.NextLayer();
                DrawFills(shape, layers_[k].group, layers_[k].first, layers_[k].last, toDevice,
                          colors, target, prepared);
            }
            layered_ = false;
            cover_.Finish();
        } else {
            for (const Layer& layer : layers_) {
                DrawFills(shape, layer.group, layer.first, layer.last, toDevice, colors, target,
                          prepared);
            }
        }
        for (uint32_t l = linesFrom; l <= linesTo; ++l) {
            DrawLine(shape, prepared.geometry, l, toDevice, colors, viewScale, target);
        }
    }
    if (capture_) {
        size_t bytes = 0;
        for (const KeptSweep& sweep : capture_->sweeps) bytes += sweep.Bytes();
        if (keptBytes_ + bytes > kMaxKeptBytes) {
            capture_->tooBig = true;
            capture_->sweeps = {};
        } else {
            capture_->built = true;
            keptBytes_ += bytes;
        }
        capture_ = nullptr;
    }
}

template <class Make>
bool ShapeDrawer::SetPaint(uint32_t style, Make make) {
    if (stylePaints_.size() <= style) stylePaints_.resize(style + 1);
    if (gradients_.size() <= gradientsUsed_) gradients_.emplace_back();
    Paint& paint = gradients_[gradientsUsed_];
    if (!make(paint)) return false;
    if (paint.kind == Paint::Kind::Solid) {
        stylePaints_[style] = SolidStyle(paint.color);
    } else {
        stylePaints_[style] = {{}, &paint};
        ++gradientsUsed_;
    }
    return true;
}

bool ShapeDrawer::SetPreparedPaint(uint32_t style, const Shape& shape, uint32_t fill,
                                   const Matrix& toDevice, const ColorTransform& colors,
                                   const DrawTarget& target, Prepared& prepared) {
    if (stylePaints_.size() <= style) stylePaints_.resize(style + 1);
    const FillStyle& fillStyle = shape.fills[fill - 1];
    uint32_t& slot = prepared.slotOf[fill];
    if (slot == kNoSlot) {
        slot = static_cast<uint32_t>(prepared.paints.size());
        prepared.paintsAny.push_back(MakePaint(fillStyle, toDevice, colors,
                                               prepared.paints.emplace_back(), target.antiAliased));
    } else if (prepared.paintsAny[slot]) {
        PlacePaint(fillStyle, toDevice, prepared.paints[slot]);
        prepared.paints[slot].antiAliased = target.antiAliased;
    }
    if (!prepared.paintsAny[slot]) return false;
    const Paint& paint = prepared.paints[slot];
    if (paint.kind == Paint::Kind::Solid) {
        stylePaints_[style] = SolidStyle(paint.color);
    } else {
        stylePaints_[style] = {{}, &paint};
    }
    return true;
}

ShapeDrawer::Prepared& ShapeDrawer::Prepare(const Shape& shape, const Matrix& toDevice,
                                            const ColorTransform& colors, bool masking,
                                            const std::shared_ptr<const Character>* owner) {
    const double scale = LargestScale(toDevice);
    // A mask's shape may be a copy without its strokes, which is not what its owner holds.
    const bool keep = owner && *owner && std::get_if<Shape>(owner->get()) == &shape;
    Prepared* prepared = &scratch_;
    bool fresh = true;
    if (keep) {
        const auto found = prepared_.find(owner->get());
        if (found != prepared_.end() && !found->second.owner.expired()) {
            prepared = &found->second;
            fresh = false;
        } else if (preparedBytes_ < kMaxPreparedBytes) {
            prepared = &prepared_[owner->get()];
            *prepared = Prepared{};
            prepared->owner = *owner;
        }
    }
    if (fresh) prepared->geometry.Group(shape);
    // Gradient ramps follow the colour transform; a mask's coverage needs none of them.
    if (fresh || (!masking && !SameColors(prepared->paintedWith, colors))) {
        prepared->slotOf.assign(shape.fills.size() + 1, kNoSlot);
        prepared->solids.assign(shape.fills.size() + 1, {});
        prepared->solidKnown.assign(shape.fills.size() + 1, 0);
        prepared->paints.clear();
        prepared->paintsAny.clear();
        prepared->paintedWith = colors;
    }
    prepared->used = true;
    ShapeGeometry& geometry = prepared->geometry;
    const size_t before = prepared == &scratch_ ? 0 : prepared->Bytes();
    // Curves are flattened for the scale they are drawn at: a pan reuses them, a zoom flattens
    // again only the curves whose piece count it changes. Flattening kept from another scale
    // as it was would make a frame's pixels depend on the frames drawn before it, and a captured
    // frame would no longer be the frame as drawn afresh.
    const bool stale = fresh || !geometry.Flat() || scale != geometry.FlatFor();
    if (stale && geometry.TooFineFor(scale)) {
        geometry.Forget();
    } else if (stale) {
        geometry.Flatten(shape, scale, kTolerance);
    }
    if (prepared != &scratch_)
        preparedBytes_ += prepared->Bytes() - std::min(before, prepared->Bytes());
    return *prepared;
}

ShapeDrawer::KeptSweep* ShapeDrawer::StartKeeping(uint32_t line) {
    if (!capture_) return nullptr;
    KeptSweep& sweep = capture_->sweeps.emplace_back();
    sweep.line = line;
    return &sweep;
}

void ShapeDrawer::EndFrame() {
    preparedBytes_ = 0;
    std::erase_if(prepared_, [](const auto& entry) {
        return !entry.second.used || entry.second.owner.expired();
    });
    for (auto& [character, prepared] : prepared_) {
        prepared.used = false;
        preparedBytes_ += prepared.Bytes();
    }
    keptBytes_ = 0;
    for (auto it = kept_.begin(); it != kept_.end();) {
        std::vector<KeptShape>& places = it->second;
        std::erase_if(places, [](const KeptShape& k) { return !k.used || k.owner.expired(); });
        for (KeptShape& k : places) {
            k.used = false;
            for (const KeptSweep& sweep : k.sweeps) keptBytes_ += sweep.Bytes();
        }
        it = places.empty() ? kept_.erase(it) : std::next(it);
    }
}

ShapeDrawer::KeptShape* ShapeDrawer::FindKept(const std::shared_ptr<const Character>& owner,
                                              const Matrix& toDevice, double viewScale,
                                              const DrawTarget& target) {
    KeptShape key;
    key.toDevice = toDevice;
    key.viewScale = viewScale;
    key.width = target.width;
    key.height = target.height;
    key.clip[0] = target.clipX0;
    key.clip[1] = target.clipY0;
    key.clip[2] = target.clipX1;
    key.clip[3] = target.clipY1;
    key.antiAliased = target.antiAliased;
    key.masking = target.maskOut != nullptr;
    std::vector<KeptShape>& places = kept_[owner.get()];
    for (KeptShape& k : places) {
        // A character that has died may have left its address to a new one.
        if (k.owner.expired()) continue;
        if (k.toDevice == key.toDevice && k.viewScale == key.viewScale && k.width == key.width &&
            k.height == key.height && std::equal(k.clip, k.clip + 4, key.clip) &&
            k.antiAliased == key.antiAliased && k.masking == key.masking) {
            k.used = true;
            return &k;
        }
    }
    std::erase_if(places, [](const KeptShape& k) { return k.owner.expired(); });
    // Past the budget a shape is simply built every time.
    if (keptBytes_ >= kMaxKeptBytes || places.size() >= kMaxPlaces) return nullptr;
    key.owner = owner;
    key.used = true;
    places.push_back(std::move(key));
    return &places.back();
}

void ShapeDrawer::DrawKept(const Shape& shape, KeptShape& kept, const Matrix& toDevice,
                           const ColorTransform& colors, const DrawTarget& target) {
    for (KeptSweep& sweep : kept.sweeps) {
        const uint32_t styles = static_cast<uint32_t>(sweep.fills.size());
        gradientsUsed_ = 0;
        if (sweep.line != 0) {
            const LineStyle& line = shape.lines[sweep.line - 1];
            if (!SetPaint(0,
                          [&](Paint& p) { return LinePaint(line, toDevice, colors, target, p); })) {
                continue;
            }
        } else {
            for (uint32_t s = 0; s < styles; ++s) {
                const FillStyle& fill = shape.fills[sweep.fills[s] - 1];
                // It painted when the coverage was kept, and paints the same way now.
                SetPaint(s, [&](Paint& p) { return FillPaint(fill, toDevice, colors, target, p); });
            }
        }
        // Gradients cost far more a pixel than laying their colours: while the colour transform
        // stays, the colours of the last time are laid again.
        shadesFrom_ = nullptr;
        shadesInto_ = nullptr;
        shadesAt_ = 0;
        bool onlyBitmaps = true;
        for (uint32_t s = 0; s < std::max(styles, 1u); ++s) {
            const Paint* shaded = stylePaints_[s].gradient;
            onlyBitmaps = onlyBitmaps && (!shaded || shaded->kind == Paint::Kind::Bitmap);
        }
        shadesUntransformed_ = onlyBitmaps;
        if (gradientsUsed_ > 0 && !sweep.shadesTooBig) {
            if (sweep.shaded && sweep.untransformed == onlyBitmaps &&
                (onlyBitmaps || SameColors(sweep.shadedWith, colors))) {
                shadesFrom_ = sweep.shades.data();
            } else {
                keptBytes_ -=
                    std::min(keptBytes_, sweep.shades.size() * sizeof(PremultipliedColor));
                sweep.shades.clear();
                shadesInto_ = &sweep.shades;
            }
        }
        Fill(FillRule::NonZero, sweep.line != 0 ? 1 : styles, target, &sweep);
        if (shadesInto_) {
            const size_t bytes = sweep.shades.size() * sizeof(PremultipliedColor);
            if (keptBytes_ + bytes > kMaxKeptBytes) {
                sweep.shades = {};
                sweep.shaded = false;
                sweep.shadesTooBig = true;
            } else {
                keptBytes_ += bytes;
                sweep.shaded = true;
                sweep.shadedWith = colors;
                sweep.untransformed = onlyBitmaps;
            }
        }
        shadesFrom_ = nullptr;
        shadesInto_ = nullptr;
    }
}

bool ShapeDrawer::FillPaint(const FillStyle& style, const Matrix& toDevice,
                            const ColorTransform& colors, const DrawTarget& target, Paint& paint) {
    if (target.maskOut != nullptr) {
        MakeSolidPaint(Rgba{0, 0, 0, 255}, ColorTransform{}, paint);
        return true;
    }
    return PaintOfStyle(style, toDevice, colors, target, paint);
}

bool ShapeDrawer::PaintOfStyle(const FillStyle& style, const Matrix& toDevice,
                               const ColorTransform& colors, const DrawTarget& target,
                               Paint& paint) {
    if (!IsBitmap(style.kind)) return MakePaint(style, toDevice, colors, paint, target.antiAliased);
    const Character* found = target.movie ? target.movie->Find(style.bitmapId) : nullptr;
    const Bitmap* bitmap = found ? std::get_if<Bitmap>(found) : nullptr;
    return MakeBitmapPaint(style, bitmap, toDevice, colors, paint, target.antiAliased);
}

bool ShapeDrawer::LinePaint(const LineStyle& style, const Matrix& toDevice,
                            const ColorTransform& colors, const DrawTarget& target, Paint& paint) {
    if (target.maskOut != nullptr) {
        MakeSolidPaint(Rgba{0, 0, 0, 255}, ColorTransform{}, paint);
    } else if (style.fill) {
        return PaintOfStyle(*style.fill, toDevice, colors, target, paint);
    } else {
        MakeSolidPaint(style.color, colors, paint);
    }
    return true;
}

bool ShapeDrawer::OffTarget(const Shape& shape, const Matrix& toDevice,
                            const DrawTarget& target) const {
    const Rect& b = shape.bounds;
    if (b.xMax <= b.xMin || b.yMax <= b.yMin) return false;  // no usable bounds: draw and see
    const Point corners[4] = {Apply(toDevice, b.xMin, b.yMin), Apply(toDevice, b.xMax, b.yMin),
                              Apply(toDevice, b.xMin, b.yMax), Apply(toDevice, b.xMax, b.yMax)};
    double minX = corners[0].x, maxX = minX, minY = corners[0].y, maxY = minY;
    for (const Point& p : corners) {
        if (!std::isfinite(p.x) || !std::isfinite(p.y)) return true;
        minX = std::min(minX, p.x);
        maxX = std::max(maxX, p.x);
        minY = std::min(minY, p.y);
        maxY = std::max(maxY, p.y);
    }
    // Hairlines may reach a pixel past the bounds the file gives.
    constexpr double margin = 2;
    return maxX < -margin || maxY < -margin || minX > target.width + margin ||
           minY > target.height + margin;
}

void ShapeDrawer::DrawFills(const Shape& shape, uint32_t group, uint32_t first, uint32_t last,
                            const Matrix& toDevice, const ColorTransform& colors,
                            const DrawTarget& target, Prepared& prepared) {
    constexpr uint32_t none = Rasterizer::kNoStyle;
    gradientsUsed_ = 0;
    raster_.Reset(target.width, target.height, target.antiAliased);
    raster_.SetClip(target.clipX0, target.clipY0, target.clipX1, target.clipY1);
    uint32_t styles = 0;
    styleFills_.clear();
    const ShapeGeometry& geometry = prepared.geometry;
    // A mask's fills all paint its coverage alike, so their gradients are not wanted there.
    const bool prepareGradients = target.maskOut == nullptr;
    for (uint32_t fill = first + 1; fill <= last; ++fill) {
        if (!geometry.fillUsed[fill]) continue;
        const FillStyle& style = shape.fills[fill - 1];
        bool painted = true;
        if (prepareGradients && style.kind == FillKind::Solid) {
            // Solid colours depend on the colour transform alone: detailed art has thousands,
            // worked out once rather than every frame.
            if (!prepared.solidKnown[fill]) {
                prepared.solids[fill] = Premultiplied(Transformed(style.color, colors));
                prepared.solidKnown[fill] = 1;
            }
            if (stylePaints_.size() <= styles) stylePaints_.resize(styles + 1);
            stylePaints_[styles] = SolidStyle(prepared.solids[fill]);
        } else if (prepareGradients && IsGradient(style.kind)) {
            painted = SetPreparedPaint(styles, shape, fill, toDevice, colors, target, prepared);
        } else {
            painted = SetPaint(
                styles, [&](Paint& p) { return FillPaint(style, toDevice, colors, target, p); });
        }
        if (!painted) continue;
        styleFills_.push_back(fill);
        styleOf_[fill] = styles++;
    }
    const auto styleOf = [&](uint32_t fill) {
        return fill < styleOf_.size() ? styleOf_[fill] : none;
    };
    // The rows drawn, in the shape's units, where the matrix carries a shape's y to the
    // picture's y alone (no turn or skew), with a pixel to spare either way: runs of edges wholly
    // above or below them give no segment, and are passed over whole.
    double low = -std::numeric_limits<double>::infinity();
    double high = std::numeric_limits<double>::infinity();
    if (toDevice.b == 0 && toDevice.d != 0) {
        const double y0 = (target.clipY0 - 1 - toDevice.ty) / toDevice.d;
        const double y1 = (target.clipY1 + 1 - toDevice.ty) / toDevice.d;
        low = std::min(y0, y1);
        high = std::max(y0, y1);
    }
    // Where every point of the shape lands within the rasterizer's range, its lines go in
    // without a check each.
    bool within = geometry.extentX0 <= geometry.extentX1;
    for (const double x : {geometry.extentX0, geometry.extentX1}) {
        for (const double y : {geometry.extentY0, geometry.extentY1}) {
            const Point p = Apply(toDevice, x, y);
            within = within && std::fabs(p.x) <= Rasterizer::kWithin &&
                     std::fabs(p.y) <= Rasterizer::kWithin;
        }
    }
    const uint32_t groupEnd = geometry.groupStart[group + 1];
    const ShapeGeometry::EdgeRun* run = geometry.groupRuns.data() + geometry.runStart[group];
    if (layered_ && !LayerBox(geometry, group, toDevice, target, low, high)) {
        // Wholly under opaque paint of the layers above.
        std::fill(styleOf_.begin() + first + 1, styleOf_.begin() + last + 1, none);
        return;
    }
    for (uint32_t runFirst = geometry.groupStart[group]; runFirst < groupEnd;
         runFirst += ShapeGeometry::kRunLength, ++run) {
        if (run->bottom < low || run->top > high) continue;
        const uint32_t runEnd = std::min(groupEnd, runFirst + ShapeGeometry::kRunLength);
        for (uint32_t k = runFirst; k < runEnd; ++k) {
            const uint32_t edge = geometry.groupEdges[k];
            const Edge& e = shape.edges[edge];
            // fill1 lies on one side of an edge as drawn and fill0 on the other, so a region's
            // fill0 edges run the opposite way round to its fill1 edges: one entry does for both.
            const uint32_t forward = styleOf(e.fill1);
            const uint32_t backward = styleOf(e.fill0);
            if (forward == none && backward == none) continue;
            const Point from = Apply(toDevice, e.x0, e.y0);
            if (geometry.Flat()) {
                AddFlattened(from, geometry.PointsOf(edge), toDevice, forward, backward, target,
                             within);
                continue;
            }
            const Point to = Apply(toDevice, e.x1, e.y1);
            if (e.curved) {
                AddCurve(from, Apply(toDevice, e.cx, e.cy), to, forward, backward, target);
            } else if (forward != none) {
                raster_.AddSharedLine(from, to, forward, backward);
            } else {
                raster_.AddLine(to, from, backward);
            }
        }
    }
    const FillRule rule = shape.usesNonZeroWinding ? FillRule::NonZero : FillRule::EvenOdd;
    if (layered_) {
        FillLayer(rule, styles);
    } else {
        recording_ = StartKeeping(0);
        if (recording_) recording_->fills = styleFills_;
        Fill(rule, styles, target);
        recording_ = nullptr;
    }
    std::fill(styleOf_.begin() + first + 1, styleOf_.begin() + last + 1, none);
}

void ShapeDrawer::AddCurve(Point from, Point control, Point to, uint32_t style, uint32_t otherStyle,
                           const DrawTarget& target) {
    // A curve wholly beside the target crosses each row as often as its chord does, so the
    // chord stands in for it there.
    const double minX = std::min({from.x, control.x, to.x});
    const double minY = std::min({from.y, control.y, to.y});
    const double maxY = std::max({from.y, control.y, to.y});
    const double maxX = std::max({from.x, control.x, to.x});
    const bool beside = maxY <= 0 || minY >= target.height || maxX <= 0 || minX >= target.width;
    points_.clear();
    points_.push_back(from);
    if (beside) {
        points_.push_back(to);
    } else {
        FlattenQuadratic(from, control, to, kTolerance, points_);
    }
    for (size_t i = 1; i < points_.size(); ++i) {
        if (style != Rasterizer::kNoStyle) {
            raster_.AddSharedLine(points_[i - 1], points_[i], style, otherStyle);
        } else {
            raster_.AddLine(points_[i], points_[i - 1], otherStyle);
        }
    }
}

// Inlined into the loop over a shape's edges: called apart, the point passed in two registers
// was packed through memory and read back whole, a stall for every edge.
[[gnu::always_inline]] inline void ShapeDrawer::AddFlattened(
    Point from, std::span<const Point> points, const Matrix& toDevice, uint32_t style,
    uint32_t otherStyle, const DrawTarget& target, bool within) {
    // Most edges of detailed art are one segment after flattening: added as the loop below would
    // add it, without the copy.
    if (points.size() == 1) {
        Point to = Apply(toDevice, points[0].x, points[0].y);
        if (style == Rasterizer::kNoStyle) {
            std::swap(from, to);
            style = otherStyle;
            otherStyle = Rasterizer::kNoStyle;
        }
        if (within) {
            raster_.AddSharedLineWithin(from, to, style, otherStyle);
        } else {
            raster_.AddSharedLine(from, to, style, otherStyle);
        }
        return;
    }
    points_.resize(points.size() + 1);
    points_[0] = from;
    double minX = from.x, maxX = from.x, minY = from.y, maxY = from.y;
    for (size_t i = 0; i < points.size(); ++i) {
        const Point q = Apply(toDevice, points[i].x, points[i].y);
        minX = std::min(minX, q.x);
        maxX = std::max(maxX, q.x);
        minY = std::min(minY, q.y);
        maxY = std::max(maxY, q.y);
        points_[i + 1] = q;
    }
    // Wholly beside the target, an edge crosses each row as often as its chord does.
    if (points_.size() > 2 &&
        (maxY <= 0 || minY >= target.height || maxX <= 0 || minX >= target.width)) {
        points_[1] = points_.back();
        points_.resize(2);
    }
    if (style == Rasterizer::kNoStyle) {
        std::reverse(points_.begin(), points_.end());
        style = otherStyle;
        otherStyle = Rasterizer::kNoStyle;
    }
    for (size_t i = 1; i < points_.size(); ++i) {
        if (within) {
            raster_.AddSharedLineWithin(points_[i - 1], points_[i], style, otherStyle);
        } else {
            raster_.AddSharedLine(points_[i - 1], points_[i], style, otherStyle);
        }
    }
}

void ShapeDrawer::DrawLine(const Shape& shape, const ShapeGeometry& geometry, uint32_t line,
                           const Matrix& toDevice, const ColorTransform& colors, double viewScale,
                           const DrawTarget& target) {
    if (geometry.lineStart[line] == geometry.lineStart[line + 1]) return;
    const LineStyle& style = shape.lines[line - 1];
    gradientsUsed_ = 0;
    if (!SetPaint(0, [&](Paint& p) { return LinePaint(style, toDevice, colors, target, p); })) {
        return;
    }
    // A stroke scales with its object as a pen of the stroke's width drawn in the shape's own
    // space would: thinner across a squashed direction. Told not to scale in a direction, or
    // ending thinner than a pixel somewhere, it is drawn round in device pixels instead, at
    // least a pixel wide; the stage's own scaling always applies.
    const double det = std::fabs(toDevice.a * toDevice.d - toDevice.b * toDevice.c);
    const double largest = LargestScale(toDevice);
    if (!std::isfinite(largest) || !(largest > 0)) return;
    const double smallest = det / largest;
    const double scaleX = std::hypot(toDevice.a, toDevice.b);
    const double scaleY = std::hypot(toDevice.c, toDevice.d);
    double scale = (scaleX + scaleY) / 2;
    if (style.noHScale && style.noVScale) {
        scale = viewScale;
    } else if (style.noHScale) {
        scale = scaleY;
    } else if (style.noVScale) {
        scale = scaleX;
    }
    const bool inShapeSpace = !style.noHScale && !style.noVScale && style.width * smallest >= 1;
    // A stroke wider than the target many times over covers it or misses it; either way the
    // stroker need not build outlines of that size.
    const double widest = 4.0 * (target.width + target.height) + 16;
    double width = inShapeSpace ? std::min<double>(style.width, widest / smallest)
                                : std::clamp(style.width * scale, 1.0, widest);
    if (!std::isfinite(width)) return;
    const Matrix& space = inShapeSpace ? Matrix{} : toDevice;
    const double tolerance = inShapeSpace ? kTolerance / largest : kTolerance;
    if (!(tolerance > 0)) return;

    raster_.Reset(target.width, target.height, target.antiAliased);
    raster_.SetClip(target.clipX0, target.clipY0, target.clipX1, target.clipY1);
    points_.clear();
    int32_t endX = 0, endY = 0;
    for (uint32_t k = geometry.lineStart[line]; k < geometry.lineStart[line + 1]; ++k) {
        const Edge& e = shape.edges[geometry.lineEdges[k]];
        if (!points_.empty() && (e.x0 != endX || e.y0 != endY)) {
            StrokeCollected(style, width, tolerance, inShapeSpace ? &toDevice : nullptr);
            points_.clear();
        }
        const Point to = Apply(space, e.x1, e.y1);
        if (points_.empty()) points_.push_back(Apply(space, e.x0, e.y0));
        if (e.curved) {
            FlattenQuadratic(points_.back(), Apply(space, e.cx, e.cy), to, tolerance, points_);
        } else {
            points_.push_back(to);
        }
        endX = e.x1;
        endY = e.y1;
    }
    StrokeCollected(style, width, tolerance, inShapeSpace ? &toDevice : nullptr);
    recording_ = StartKeeping(line);
    Fill(FillRule::NonZero, 1, target);
    recording_ = nullptr;
}

void ShapeDrawer::StrokeCollected(const LineStyle& style, double width, double tolerance,
                                  const Matrix* toDevice) {
    if (points_.size() < 2 || AllSame(points_)) return;
    for (const Point& p : points_) {
        if (!std::isfinite(p.x) || !std::isfinite(p.y)) return;
    }
    StrokeStyle stroke;
    stroke.width = width;
    stroke.startCap = style.startCap;
    stroke.endCap = style.endCap;
    stroke.join = style.join;
    stroke.miterLimit = style.miterLimit;
    for (Polyline& polygon : StrokePolyline(points_, stroke, tolerance)) {
        if (toDevice) {
            for (Point& p : polygon) p = Apply(*toDevice, p.x, p.y);
        }
        raster_.AddPolygon(polygon);
    }
}

void ShapeDrawer::LayShades(const Paint& paint, const PremultipliedColor* shades, int length,
                            const uint8_t* coverage, const SpanOutput& out) const {
    if (!shadesUntransformed_ || paint.kind != Paint::Kind::Bitmap || paint.plainColors) {
        AddShadedSpan(shades, length, coverage, out);
        return;
    }
    constexpr int kStretch = 128;
    PremultipliedColor colors[kStretch];
    for (int at = 0; at < length; at += kStretch) {
        const int n = std::min(kStretch, length - at);
        std::copy(shades + at, shades + at + n, colors);
        TransformShades(paint, colors, n);
        SpanOutput part;
        part.sums = out.sums + at;
        part.pixels = out.pixels ? out.pixels + 4 * at : nullptr;
        part.clip = out.clip ? out.clip + at : nullptr;
        AddShadedSpan(colors, n, coverage ? coverage + at : nullptr, part);
    }
}

void ShapeDrawer::Fill(FillRule rule, uint32_t styles, const DrawTarget& target,
                       const KeptSweep* kept) {
    if ((kept ? kept->spans.empty() : raster_.Empty()) || styles == 0) return;
    const size_t row = static_cast<size_t>(target.width);
    if (sums_.size() < row) sums_.assign(row, 0);
    // Only pixels a region covers in part wait in the sums; the rest of the row is done when
    // its run is laid.
    parts_.clear();
    const auto emit = [&](int y, uint32_t style, int x, int length, const uint8_t* coverage,
                          bool whole) {
        const size_t offset = static_cast<size_t>(y) * target.width + x;
        const uint8_t* clip = target.clip ? target.clip + offset : nullptr;
        if (target.maskExtent) target.maskExtent->Add(x, y, length);
        if (whole && target.maskOut) {
            MergeWholeIntoMask(target.maskOut + offset, length, clip);
            return;
        }
        SpanOutput out;
        out.sums = &sums_[static_cast<size_t>(x)];
        if (!target.maskOut) {
            out.pixels = target.picture->Pixel(x, y);
            out.clip = clip;
        }
        const StylePaint& paint = stylePaints_[style];
        if (!paint.gradient) {
            AddSolidSpan(paint.color, length, whole ? nullptr : coverage, out);
        } else if (shadesFrom_) {
            LayShades(*paint.gradient, shadesFrom_ + shadesAt_, length, whole ? nullptr : coverage,
                      out);
            shadesAt_ += static_cast<size_t>(length);
        } else if (shadesInto_) {
            const size_t at = shadesInto_->size();
            shadesInto_->resize(at + static_cast<size_t>(length));
            if (shadesUntransformed_) {
                ShadeSpanUntransformed(*paint.gradient, x, y, length, shadesInto_->data() + at);
            } else {
                ShadeSpan(*paint.gradient, x, y, length, shadesInto_->data() + at);
            }
            LayShades(*paint.gradient, shadesInto_->data() + at, length, whole ? nullptr : coverage,
                      out);
        } else {
            AddSpan(*paint.gradient, x, y, length, whole ? nullptr : coverage, out);
        }
        if (!whole) parts_.push_back({x, x + length});
    };
    const auto rowDone = [&](int y, int, int) {
        // Parts may overlap where regions share pixels; compositing clears the sums, so a
        // pixel met again is passed over.
        for (const auto& [first, end] : parts_) {
            const size_t offset = static_cast<size_t>(y) * target.width + first;
            const uint8_t* clip = target.clip ? target.clip + offset : nullptr;
            PixelSum* sums = &sums_[static_cast<size_t>(first)];
            if (target.maskOut) {
                MergeSumsIntoMask(sums, target.maskOut + offset, end - first, clip);
            } else {
                CompositeSums(sums, target.picture->Pixel(first, y), end - first, clip);
            }
        }
        parts_.clear();
    };
    if (kept) {
        for (const KeptSpan& span : kept->spans) {
            if (span.style == kRowEnd) {
                rowDone(span.y, span.x, span.x + span.length);
            } else if (span.coverage == kWhole) {
                emit(span.y, span.style, span.x, span.length, nullptr, true);
            } else {
                emit(span.y, span.style, span.x, span.length, &kept->coverage[span.coverage],
                     false);
            }
        }
        return;
    }
    if (!recording_) {
        // Drawn once: each pixel is laid as the sweep meets it, every style sharing it at once.
        // Most of a picture is runs of opaque solid colours laid straight onto it, a few pixels
        // each in detailed art: laid here, not through the general span.
        const bool straightOnto = !target.maskOut && !target.clip && !target.maskExtent;
        const auto whole = [&](int y, uint32_t style, int x, int length) {
            const StylePaint& paint = stylePaints_[style];
            if (straightOnto && !paint.gradient && paint.color.a == 255) {
                FillPixels(target.picture->Pixel(x, y), static_cast<size_t>(length), paint.opaque);
                return;
            }
            emit(y, style, x, length, nullptr, true);
        };
        const auto shared = [&](int y, int x, int length, const uint32_t* styles,
                                const uint8_t* coverage, int count) {
            const size_t offset = static_cast<size_t>(y) * target.width + x;
            const uint8_t* clip = target.clip ? target.clip + offset : nullptr;
            if (target.maskExtent) target.maskExtent->Add(x, y, length);
            if (target.maskOut) {
                for (int i = 0; i < length; ++i) {
                    MergeSharedIntoMask(coverage, count, target.maskOut + offset + i,
                                        clip ? clip + i : nullptr);
                }
                return;
            }
            // Solid colours are looked up once for all the pixels; gradients vary along them.
            PremultipliedColor colors[Rasterizer::kMostShares];
            const Paint* gradients[Rasterizer::kMostShares];
            bool anyGradient = false;
            for (int k = 0; k < count; ++k) {
                const StylePaint& paint = stylePaints_[styles[k]];
                gradients[k] = paint.gradient;
                colors[k] = paint.color;
                anyGradient = anyGradient || paint.gradient;
            }
            uint8_t* pixel = target.picture->Pixel(x, y);
            for (int i = 0; i < length; ++i, pixel += 4) {
                for (int k = 0; k < count && anyGradient; ++k) {
                    if (gradients[k]) colors[k] = ShadePixel(*gradients[k], x + i, y);
                }
                CompositeShared(colors, coverage, count, pixel, clip ? clip + i : nullptr);
            }
        };
        // A gradient's ramp is read a few pixels at a time, and detailed art has thousands: by
        // the time the sweep reaches one, the ramp has long left the cache. It is fetched as
        // the sweep first meets the gradient, while the lines above its pixels are crossed.
        const auto meet = [&](uint32_t style) {
            const Paint* gradient = stylePaints_[style].gradient;
            if (!gradient) return;
            const char* bytes = reinterpret_cast<const char*>(gradient);
            for (size_t at = 0; at < offsetof(Paint, opaque); at += 64)
                __builtin_prefetch(bytes + at);
        };
        raster_.SweepPixels(rule, styles, whole, shared, meet);
        return;
    }
    KeptSweep& record = *recording_;
    raster_.Sweep(
        rule, styles,
        [&](int y, uint32_t style, int x, int length, const uint8_t* coverage, bool whole) {
            uint32_t at = kWhole;
            if (!whole) {
                at = static_cast<uint32_t>(record.coverage.size());
                record.coverage.insert(record.coverage.end(), coverage, coverage + length);
            }
            record.spans.push_back({y, x, length, style, at});
            emit(y, style, x, length, coverage, whole);
        },
        [&](int y, int first, int end) {
            record.spans.push_back({y, first, end - first, kRowEnd, 0});
            rowDone(y, first, end);
        });
}

bool ShapeDrawer::LayerBox(const ShapeGeometry& geometry, uint32_t group, const Matrix& toDevice,
                           const DrawTarget& target, double low, double high) {
    // The box of the runs drawn, carried to the device by its corners, with a pixel to spare
    // either way: a segment lays no pixel beyond the one its end lies in.
    double x0 = std::numeric_limits<double>::infinity(), y0 = x0, x1 = -x0, y1 = -x0;
    const uint32_t runEnd = geometry.runStart[group + 1];
    for (uint32_t r = geometry.runStart[group]; r < runEnd; ++r) {
        const ShapeGeometry::EdgeRun& run = geometry.groupRuns[r];
        if (run.bottom < low || run.top > high) continue;
        for (const double x : {run.left, run.right}) {
            for (const double y : {run.top, run.bottom}) {
                const Point p = Apply(toDevice, x, y);
                x0 = std::min(x0, p.x);
                x1 = std::max(x1, p.x);
                y0 = std::min(y0, p.y);
                y1 = std::max(y1, p.y);
            }
        }
    }
    const int clipX0 = std::max(0, target.clipX0), clipY0 = std::max(0, target.clipY0);
    const int clipX1 = std::min(target.width, target.clipX1);
    const int clipY1 = std::min(target.height, target.clipY1);
    // Beyond the target, or not a number: as far as the clip reaches.
    const auto column = [&](double v, int low, int high) {
        return v >= low && v <= high ? static_cast<int>(v) : v > high ? high : low;
    };
    layerX0_ = column(std::floor(x0) - 1, clipX0, clipX1);
    layerX1_ = column(std::ceil(x1) + 1, clipX0, clipX1);
    layerY0_ = column(std::floor(y0) - 1, clipY0, clipY1);
    layerY1_ = column(std::ceil(y1) + 1, clipY0, clipY1);
    if (!(x0 <= x1 && y0 <= y1)) {
        // No numbers to go by: the whole clip.
        layerX0_ = clipX0, layerX1_ = clipX1, layerY0_ = clipY0, layerY1_ = clipY1;
    }
    return cover_.AnyOpen(layerY0_, layerY1_, layerX0_, layerX1_);
}

void ShapeDrawer::FillLayer(FillRule rule, uint32_t styles) {
    // As Fill lays a sweep straight onto the picture, each pixel's colour worked out alike, but
    // through the cover: pixels a layer above painted opaque are passed over.
    const auto whole = [&](int y, uint32_t style, int x, int length) {
        const StylePaint& paint = stylePaints_[style];
        if (!paint.gradient) {
            if (paint.color.a == 255) {
                cover_.ForEachOpen(y, x, x + length, [&](int from, int to) {
                    cover_.LayOpaqueRun(y, from, to, paint.opaque);
                });
            } else {
                cover_.ForEachOpen(y, x, x + length, [&](int from, int to) {
                    cover_.LayRun(y, from, to, paint.color);
                });
            }
            return;
        }
        cover_.ForEachOpen(y, x, x + length, [&](int from, int to) {
            if (shades_.size() < static_cast<size_t>(to - from)) shades_.resize(to - from);
            ShadeSpan(*paint.gradient, from, y, to - from, shades_.data());
            for (int i = from; i < to; ++i) cover_.Lay(y, i, shades_[i - from]);
        });
    };
    // A pixel shared by several styles is laid as CompositeShared lays it, which comes to one
    // colour over what lies under it: the colour it leaves on a clear pixel.
    const auto sharedColor = [](const PremultipliedColor* colors, const uint8_t* coverage,
                                int count) {
        uint8_t clear[4] = {0, 0, 0, 0};
        CompositeShared(colors, coverage, count, clear, nullptr);
        return PremultipliedColor{clear[0], clear[1], clear[2], clear[3]};
    };
    const auto shared = [&](int y, int x, int length, const uint32_t* styles,
                            const uint8_t* coverage, int count) {
        PremultipliedColor colors[Rasterizer::kMostShares];
        bool anyGradient = false;
        for (int k = 0; k < count; ++k) {
            const StylePaint& paint = stylePaints_[styles[k]];
            colors[k] = paint.color;
            anyGradient = anyGradient || paint.gradient;
        }
        if (!anyGradient) {
            if (length == 1) {
                if (!cover_.Covered(y, x)) cover_.Lay(y, x, sharedColor(colors, coverage, count));
                return;
            }
            const PremultipliedColor color = sharedColor(colors, coverage, count);
            cover_.ForEachOpen(y, x, x + length,
                               [&](int from, int to) { cover_.LayRun(y, from, to, color); });
            return;
        }
        for (int i = x; i < x + length; ++i) {
            if (cover_.Covered(y, i)) continue;
            for (int k = 0; k < count; ++k) {
                const Paint* gradient = stylePaints_[styles[k]].gradient;
                if (gradient) colors[k] = ShadePixel(*gradient, i, y);
            }
            cover_.Lay(y, i, sharedColor(colors, coverage, count));
        }
    };
    const auto meet = [&](uint32_t style) {
        const Paint* gradient = stylePaints_[style].gradient;
        if (!gradient) return;
        const char* bytes = reinterpret_cast<const char*>(gradient);
        for (size_t at = 0; at < offsetof(Paint, opaque); at += 64) __builtin_prefetch(bytes + at);
    };
    // Rows whose part within the layer's box is covered, and pixels covered, are passed over.
    struct Hidden {
        const LayerCover& cover;
        int x0, x1;
        bool Row(int y) const { return !cover.AnyOpen(y, y + 1, x0, x1); }
        bool Pixel(int y, int x) const { return cover.Covered(y, x); }
    };
    raster_.SweepPixels(rule, styles, whole, shared, meet, Hidden{cover_, layerX0_, layerX1_});
}

}  // namespace movie
