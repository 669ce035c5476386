#include "movie/render/render.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

#include "movie/filter/apply_filters.h"
#include "movie/morph/morph_shape.h"
#include "movie/paint/pixel_rows.h"
#include "movie/render/layer_blend.h"
#include "movie/render/render_shape.h"
#include "movie/render/render_text.h"
#include "movie/transform.h"

namespace movie {

namespace {

// Sprites nested deeper than this are not drawn: the display tree of a hostile file may be
// deep enough to exhaust the stack otherwise.
constexpr int kMaxNesting = 64;
// Masks in force at once, each a coverage buffer the size of the picture; masks beyond this
// hide what they mask rather than take more memory.
constexpr size_t kMaxMasks = 16;
// Blend and filter layers in use at once, each the size of the picture; objects nested deeper
// than this are drawn straight onto what is beneath them.
constexpr size_t kMaxLayers = 8;

// A filter list holds its count before its filters.
bool HasFilters(const DisplayObject& object) {
    return object.filters != nullptr && object.filters->size() > 1;
}

struct Box {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    bool Empty() const { return x0 >= x1 || y0 >= y1; }
};

// While a mask is in force, what it masks is drawn into a layer of its own and only then
// brought through the mask: at a partly covered pixel the masked objects have already covered
// one another as they do everywhere else, and the mask fades the result as a whole rather than
// letting each object's lower neighbours show through its faded edge.
struct ActiveMask {
    uint16_t clipDepth = 0;
    uint8_t* coverage = nullptr;
    Image* layer = nullptr;
    Image* under = nullptr;  // where the layer goes when the mask ends
    Box underArea;
    Box box;  // where the mask covers anything; the layer is drawn and used only there
    bool pooled = false;
};

// Buffers live from frame to frame so that steady playback does not allocate.
class FrameRenderer {
  public:
    // Draws rows [firstRow, endRow) of the frame, exactly as they are in the whole frame.
    void Render(const Movie& movie, const TimelineState& root, Image& target,
                const RenderOptions& options, int firstRow, int endRow);

  private:
    void DrawList(const TimelineState& list, const Matrix& toDevice, const ColorTransform& colors,
                  uint8_t* maskOut, int nesting);
    void DrawObject(const DisplayObject& object, const Matrix& toDevice,
                    const ColorTransform& colors, uint8_t* maskOut, int nesting);
    ActiveMask BeginMask(const DisplayObject& object, const Matrix& toDevice, int nesting);
    void EndMask(const ActiveMask& mask);
    const Shape& FillsOnly(const Shape& shape);
    // The picture (or the mask being drawn) within the area that may be drawn.
    DrawTarget TargetHere(uint8_t* maskOut);
    // Draws an object that needs a layer of its own (a blend mode, filters) through one and
    // answers true; answers false, having drawn nothing, for any other object.
    bool DrawLayered(const DisplayObject& object, const Matrix& toDevice,
                     const ColorTransform& colors, int nesting);
    // The pixels the object and its filters may touch, unclipped.
    Box DeviceBounds(const DisplayObject& object, const Matrix& toDevice, int nesting);

    ShapeDrawer drawer_;
    const Movie* movie_ = nullptr;
    Image* picture_ = nullptr;  // the picture, or the layer of the innermost mask in force
    bool antiAliased_ = true;
    double viewScale_ = 1;
    Box area_;  // what may be drawn: the stage's part of the picture, narrowed by masks
    std::vector<std::vector<uint8_t>> maskPool_;
    std::vector<Image> layerPool_;
    size_t masksInUse_ = 0;
    std::vector<ActiveMask> maskStack_;
    Shape fillsOnly_;    // reused so that a mask's shape is copied without allocating each frame
    Shape morphed_;      // a tween's shape at the ratio being drawn, reused likewise
    Extent maskExtent_;  // of the mask being drawn
    std::vector<std::unique_ptr<Image>> layers_;
    size_t layersInUse_ = 0;
    FilterScratch filterScratch_;
};

// `m` moved to the nearest whole pixel, as a bitmap of what it draws is laid.
Matrix Snapped(Matrix m) {
    m.tx = std::round(m.tx);
    m.ty = std::round(m.ty);
    return m;
}

// The stage's twips to the picture's pixels, "show all": uniform, centred.
bool StageToPicture(const Rect& stage, int width, int height, Matrix& view, int area[4]) {
    // In doubles: a hostile stage's corners may be too far apart for an int.
    const double stageWidth = (static_cast<double>(stage.xMax) - stage.xMin) / 20;
    const double stageHeight = (static_cast<double>(stage.yMax) - stage.yMin) / 20;
    if (!(stageWidth > 0) || !(stageHeight > 0)) return false;
    double scale = std::min(width / stageWidth, height / stageHeight);
    // A picture of the stage's size with the fractions of a pixel cut off shows the stage at
    // exactly that whole scale, not a hair smaller.
    const double whole = std::round(scale);
    if (whole >= 1 && std::floor(stageWidth * whole) == width &&
        std::floor(stageHeight * whole) == height) {
        scale = whole;
    }
    const double offsetX = std::max(0.0, (width - stageWidth * scale) / 2);
    const double offsetY = std::max(0.0, (height - stageHeight * scale) / 2);
    view = {scale / 20,
            0,
            0,
            scale / 20,
            offsetX - stage.xMin * scale / 20,
            offsetY - stage.yMin * scale / 20};
    // What lies off the stage stays hidden: the rest of the picture is background.
    area[0] = static_cast<int>(std::lround(offsetX));
    area[1] = static_cast<int>(std::lround(offsetY));
    area[2] = static_cast<int>(std::min<double>(width, std::lround(offsetX + stageWidth * scale)));
    area[3] =
        static_cast<int>(std::min<double>(height, std::lround(offsetY + stageHeight * scale)));
    return true;
}

void FrameRenderer::Render(const Movie& movie, const TimelineState& root, Image& target,
                           const RenderOptions& options, int firstRow, int endRow) {
    if (target.width <= 0 || target.height <= 0 ||
        target.rgba.size() != static_cast<size_t>(target.width) * target.height * 4) {
        return;
    }
    firstRow = std::clamp(firstRow, 0, target.height);
    endRow = std::clamp(endRow, firstRow, target.height);
    const Rgba background = movie.background.value_or(Rgba{255, 255, 255, 255});
    FillOpaque(target.Pixel(0, firstRow), static_cast<size_t>(endRow - firstRow) * target.width,
               background.r, background.g, background.b);
    Matrix view;
    int stage[4];
    if (!StageToPicture(movie.stage, target.width, target.height, view, stage)) return;
    // The rows asked for narrow what is drawn as a mask's box does. A pixel's colour then
    // depends on what lies over it alone, unless filters spread an object's pixels (see
    // SpreadsBeyondItsPixels).
    area_ = {stage[0], std::max(stage[1], firstRow), stage[2], std::min(stage[3], endRow)};
    picture_ = &target;
    antiAliased_ = options.quality == Quality::High;
    viewScale_ = view.a;
    masksInUse_ = 0;
    layersInUse_ = 0;
    maskStack_.clear();
    // Masks in force point at their layers, which must not move as the pool grows.
    layerPool_.reserve(kMaxMasks);
    movie_ = &movie;
    DrawList(root, view, ColorTransform{}, nullptr, 0);
    drawer_.EndFrame();
    picture_ = nullptr;
    movie_ = nullptr;
}

void FrameRenderer::DrawList(const TimelineState& list, const Matrix& toDevice,
                             const ColorTransform& colors, uint8_t* maskOut, int nesting) {
    if (nesting > kMaxNesting) return;
    const size_t base = maskStack_.size();
    for (const auto& [depth, object] : list.objects) {
        while (maskStack_.size() > base && maskStack_.back().clipDepth < depth) {
            EndMask(maskStack_.back());
            maskStack_.pop_back();
        }
        if (object.character == nullptr) continue;
        const Matrix objectToDevice = Multiply(toDevice, object.matrix);
        if (object.clipDepth > 0) {
            // A mask within a mask's own content has nothing to draw into; one whose range
            // ends at its own depth masks nothing.
            if (maskOut != nullptr || object.clipDepth <= depth) continue;
            maskStack_.push_back(BeginMask(object, objectToDevice, nesting));
            continue;
        }
        if (!object.visible) continue;
        const ColorTransform objectColors = Compose(colors, object.colorTransform);
        // An object cached as a bitmap is drawn into it on whole pixels, and the bitmap is laid
        // there: what lies between pixels moves the object to the nearest one.
        const Matrix placed = object.cacheAsBitmap ? Snapped(objectToDevice) : objectToDevice;
        if (maskOut == nullptr && DrawLayered(object, placed, objectColors, nesting)) {
            continue;
        }
        DrawObject(object, placed, objectColors, maskOut, nesting);
    }
    while (maskStack_.size() > base) {
        EndMask(maskStack_.back());
        maskStack_.pop_back();
    }
}

void FrameRenderer::DrawObject(const DisplayObject& object, const Matrix& toDevice,
                               const ColorTransform& colors, uint8_t* maskOut, int nesting) {
    const Shape* shape = std::get_if<Shape>(object.character);
    // The dictionary's hold on a shape lets the drawer keep its geometry safely; a tween's shape
    // at this ratio is made afresh and kept by nobody.
    const std::shared_ptr<const Character>* owner = nullptr;
    if (shape) {
        const auto found = movie_->characters.find(object.characterId);
        if (found != movie_->characters.end() && found->second.get() == object.character) {
            owner = &found->second;
        }
    } else if (const auto* morph = std::get_if<MorphShape>(object.character)) {
        MorphAt(*morph, object.ratio, morphed_);
        shape = &morphed_;
    }
    if (shape) {
        if (area_.Empty()) return;
        // A mask is cut by its shape's fills alone: its outlines show nothing through.
        if (maskOut != nullptr && !shape->lines.empty()) shape = &FillsOnly(*shape);
        const DrawTarget target = TargetHere(maskOut);
        drawer_.Draw(*shape, toDevice, colors, viewScale_, target, owner);
    } else if (const TextLayout* text =
                   object.liveText ? object.liveText.get() : LayoutOf(*object.character)) {
        if (area_.Empty()) return;
        const DrawTarget target = TargetHere(maskOut);
        DrawText(drawer_, *text, toDevice, colors, viewScale_, target);
    } else if (object.sprite) {
        DrawList(*object.sprite, toDevice, colors, maskOut, nesting + 1);
    }
}

DrawTarget FrameRenderer::TargetHere(uint8_t* maskOut) {
    DrawTarget target;
    target.width = picture_->width;
    target.height = picture_->height;
    target.antiAliased = antiAliased_;
    target.clipX0 = area_.x0;
    target.clipY0 = area_.y0;
    target.clipX1 = area_.x1;
    target.clipY1 = area_.y1;
    target.picture = picture_;
    target.movie = movie_;
    target.maskOut = maskOut;
    if (maskOut != nullptr) target.maskExtent = &maskExtent_;
    return target;
}

ActiveMask FrameRenderer::BeginMask(const DisplayObject& object, const Matrix& toDevice,
                                    int nesting) {
    ActiveMask mask;
    mask.clipDepth = object.clipDepth;
    mask.under = picture_;
    mask.underArea = area_;
    // Masks beyond the limit hide what they mask rather than take more memory.
    area_ = {};
    if (masksInUse_ >= kMaxMasks || mask.underArea.Empty()) return mask;
    const int width = picture_->width, height = picture_->height;
    const size_t pixels = static_cast<size_t>(width) * height;
    if (maskPool_.size() <= masksInUse_) maskPool_.emplace_back();
    if (layerPool_.size() <= masksInUse_) layerPool_.emplace_back();
    std::vector<uint8_t>& coverage = maskPool_[masksInUse_];
    Image& layer = layerPool_[masksInUse_];
    ++masksInUse_;
    mask.pooled = true;
    // A pooled coverage buffer is handed back cleared (EndMask), so only a new size costs a
    // fill of the whole picture.
    if (coverage.size() != pixels) coverage.assign(pixels, 0);
    if (layer.width != width || layer.height != height) layer = Image(width, height);
    // Outer masks are not applied here: the layer this one ends in passes through them.
    area_ = mask.underArea;
    maskExtent_ = {};
    DrawObject(object, toDevice, ColorTransform{}, coverage.data(), nesting);
    mask.coverage = coverage.data();
    // Every span leaves some coverage behind, so where the spans went is where the mask covers.
    const Box box{std::max(maskExtent_.x0, area_.x0), std::max(maskExtent_.y0, area_.y0),
                  std::min(maskExtent_.x1, area_.x1), std::min(maskExtent_.y1, area_.y1)};
    mask.box = box.Empty() ? Box{} : box;
    mask.layer = &layer;
    for (int y = mask.box.y0; y < mask.box.y1; ++y) {
        uint8_t* row = layer.Pixel(mask.box.x0, y);
        std::fill(row, row + static_cast<size_t>(mask.box.x1 - mask.box.x0) * 4, 0);
    }
    picture_ = &layer;
    area_ = mask.box;
    return mask;
}

void FrameRenderer::EndMask(const ActiveMask& mask) {
    if (mask.layer != nullptr) {
        Image& under = *mask.under;
        for (int y = mask.box.y0; y < mask.box.y1; ++y) {
            const uint8_t* cover = mask.coverage + static_cast<size_t>(y) * under.width;
            MaskedOverRow(mask.layer->Pixel(mask.box.x0, y), cover + mask.box.x0,
                          under.Pixel(mask.box.x0, y), mask.box.x1 - mask.box.x0);
        }
    }
    if (mask.pooled) {
        --masksInUse_;
        for (int y = mask.box.y0; y < mask.box.y1; ++y) {
            uint8_t* row = mask.coverage + static_cast<size_t>(y) * mask.under->width;
            std::fill(row + mask.box.x0, row + mask.box.x1, uint8_t{0});
        }
    }
    picture_ = mask.under;
    area_ = mask.underArea;
}

const Shape& FrameRenderer::FillsOnly(const Shape& shape) {
    fillsOnly_.bounds = shape.bounds;
    fillsOnly_.edgeBounds = shape.edgeBounds;
    fillsOnly_.usesNonZeroWinding = shape.usesNonZeroWinding;
    fillsOnly_.fills = shape.fills;
    fillsOnly_.lines.clear();
    fillsOnly_.groups = shape.groups;
    fillsOnly_.edges.clear();
    for (const Edge& edge : shape.edges) {
        // An edge that only strokes bounds no fill.
        if (edge.fill0 == 0 && edge.fill1 == 0) continue;
        fillsOnly_.edges.push_back(edge);
        fillsOnly_.edges.back().line = 0;
    }
    return fillsOnly_;
}


Box FrameRenderer::DeviceBounds(const DisplayObject& object, const Matrix& toDevice,
                                int nesting) {
    Box box{INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN};
    const auto addRect = [&](const Rect& r) {
        for (const auto& [x, y] : {std::pair{r.xMin, r.yMin}, std::pair{r.xMax, r.yMin},
                                   std::pair{r.xMin, r.yMax}, std::pair{r.xMax, r.yMax}}) {
            const Point p = Apply(toDevice, x, y);
            // Held to a range that leaves room for growing by a filter's reach.
            const double px = std::clamp(p.x, -1e8, 1e8), py = std::clamp(p.y, -1e8, 1e8);
            box.x0 = std::min(box.x0, static_cast<int>(std::floor(px)) - 1);
            box.y0 = std::min(box.y0, static_cast<int>(std::floor(py)) - 1);
            box.x1 = std::max(box.x1, static_cast<int>(std::ceil(px)) + 1);
            box.y1 = std::max(box.y1, static_cast<int>(std::ceil(py)) + 1);
        }
    };
    const auto addBox = [&](const Box& b) {
        if (b.Empty()) return;
        box = {std::min(box.x0, b.x0), std::min(box.y0, b.y0), std::max(box.x1, b.x1),
               std::max(box.y1, b.y1)};
    };
    if (const auto* shape = std::get_if<Shape>(object.character)) {
        addRect(shape->bounds);
    } else if (const auto* morph = std::get_if<MorphShape>(object.character)) {
        addRect(morph->start.bounds);
        addRect(morph->end.bounds);
    } else if (const auto* text = std::get_if<StaticText>(object.character)) {
        addRect(text->bounds);
    } else if (const auto* edit = std::get_if<EditText>(object.character)) {
        addRect(object.liveText && object.liveText->box ? *object.liveText->box : edit->bounds);
    } else if (object.sprite && nesting <= kMaxNesting) {
        for (const auto& [depth, child] : object.sprite->objects) {
            if (child.character == nullptr) continue;
            addBox(DeviceBounds(child, Multiply(toDevice, child.matrix), nesting + 1));
        }
    }
    if (box.Empty()) return {};
    if (object.filters != nullptr) {
        const FilterReach reach = ReachOf(ParseFilters(*object.filters), viewScale_ * 20);
        box = {box.x0 - reach.x, box.y0 - reach.y, box.x1 + reach.x, box.y1 + reach.y};
    }
    return box;
}

bool FrameRenderer::DrawLayered(const DisplayObject& object, const Matrix& toDevice,
                                const ColorTransform& colors, int nesting) {
    const BlendMode mode = BlendModeOf(object.blendMode);
    const bool hasFilters = HasFilters(object);
    if (mode == BlendMode::Normal && !hasFilters && !object.opaqueBackground) return false;
    if (area_.Empty()) return mode != BlendMode::Normal || hasFilters;
    const Box bounds = DeviceBounds(object, toDevice, nesting);
    if (object.opaqueBackground) {
        const Box fill{std::max(bounds.x0 + 1, area_.x0), std::max(bounds.y0 + 1, area_.y0),
                       std::min(bounds.x1 - 1, area_.x1), std::min(bounds.y1 - 1, area_.y1)};
        const Rgba c = *object.opaqueBackground;
        for (int y = fill.y0; y < fill.y1 && !fill.Empty(); ++y) {
            FillOpaque(picture_->Pixel(fill.x0, y), fill.x1 - fill.x0, c.r, c.g, c.b);
        }
    }
    std::vector<Filter> filters;
    if (hasFilters) filters = ParseFilters(*object.filters);
    // With no layer beneath them, Alpha and Erase have nothing to act on: the stage is opaque.
    if ((mode == BlendMode::Alpha || mode == BlendMode::Erase) && layersInUse_ == 0) return true;
    if (!NeedsLayer(mode, layersInUse_ > 0) && filters.empty()) return false;
    if (layersInUse_ >= kMaxLayers) return false;

    // What is drawn: the object's own pixels within reach of the visible area; what the filters
    // make of them may spread as far again.
    // Filter sizes are in stage pixels; the view's scale is in pixels a twip.
    const double filterScale = viewScale_ * 20;
    const FilterReach reach = ReachOf(filters, filterScale);
    const Box within{std::max(area_.x0 - reach.x, 0), std::max(area_.y0 - reach.y, 0),
                     std::min(area_.x1 + reach.x, picture_->width),
                     std::min(area_.y1 + reach.y, picture_->height)};
    const Box drawn{std::max(bounds.x0, within.x0), std::max(bounds.y0, within.y0),
                    std::min(bounds.x1, within.x1), std::min(bounds.y1, within.y1)};
    if (drawn.Empty()) return true;
    const Box filtered{std::max(drawn.x0 - reach.x, within.x0),
                       std::max(drawn.y0 - reach.y, within.y0),
                       std::min(drawn.x1 + reach.x, within.x1),
                       std::min(drawn.y1 + reach.y, within.y1)};

    if (layers_.size() <= layersInUse_) layers_.push_back(std::make_unique<Image>());
    Image& layer = *layers_[layersInUse_++];
    if (layer.width != picture_->width || layer.height != picture_->height) {
        layer = Image(picture_->width, picture_->height);
    }
    for (int y = filtered.y0; y < filtered.y1; ++y) {
        uint8_t* row = layer.Pixel(filtered.x0, y);
        std::fill(row, row + static_cast<size_t>(filtered.x1 - filtered.x0) * 4, 0);
    }
    Image* under = picture_;
    const Box underArea = area_;
    picture_ = &layer;
    area_ = drawn;
    // Filters work on the object as drawn; its colour transform then applies to what they made.
    if (filters.empty()) {
        DrawObject(object, toDevice, colors, nullptr, nesting);
    } else {
        // A filtered object is drawn as a bitmap placed on whole pixels.
        DrawObject(object, Snapped(toDevice), ColorTransform{}, nullptr, nesting);
    }
    picture_ = under;
    area_ = underArea;
    const PixelBox pixels{filtered.x0, filtered.y0, filtered.x1, filtered.y1};
    // A transform that changes nothing only holds the filtered colours to their alpha: done row
    // by row as the rows are laid, while each is still at hand, and only where they are laid.
    const bool holdOnly = !filters.empty() && !ChangesColors(colors);
    if (!filters.empty()) {
        ApplyFilters(filters, filterScale, layer, pixels, filterScratch_);
        if (!holdOnly) TransformLayer(layer, pixels, colors);
    }
    const Box onto{std::max(filtered.x0, area_.x0), std::max(filtered.y0, area_.y0),
                   std::min(filtered.x1, area_.x1), std::min(filtered.y1, area_.y1)};
    const BlendMode laid = mode == BlendMode::Layer ? BlendMode::Normal : mode;
    if (!onto.Empty() && holdOnly) {
        for (int y = onto.y0; y < onto.y1; ++y) {
            HoldToAlpha(layer.Pixel(onto.x0, y), onto.x1 - onto.x0);
            CompositeLayer(layer, *picture_, {onto.x0, y, onto.x1, y + 1}, laid);
        }
    } else if (!onto.Empty()) {
        CompositeLayer(layer, *picture_, {onto.x0, onto.y0, onto.x1, onto.y1}, laid);
    }
    --layersInUse_;
    return true;
}
}  // namespace

void RenderFrame(const Movie& movie, const TimelineState& root, Image& target,
                 const RenderOptions& options) {
    RenderFrameRows(movie, root, target, options, 0, target.height);
}

void RenderFrameRows(const Movie& movie, const TimelineState& root, Image& target,
                     const RenderOptions& options, int firstRow, int endRow) {
    thread_local FrameRenderer renderer;
    renderer.Render(movie, root, target, options, firstRow, endRow);
}

bool SpreadsBeyondItsPixels(const TimelineState& list, int nesting) {
    if (nesting > kMaxNesting) return false;
    for (const auto& [depth, object] : list.objects) {
        if (HasFilters(object)) return true;
        if (object.sprite && SpreadsBeyondItsPixels(*object.sprite, nesting + 1)) return true;
    }
    return false;
}

std::optional<Matrix> StageView(const Movie& movie, int width, int height) {
    Matrix view;
    int area[4];
    if (width <= 0 || height <= 0 || !StageToPicture(movie.stage, width, height, view, area))
        return std::nullopt;
    return view;
}

}  // namespace movie
