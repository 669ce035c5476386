#include "movie/render.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "movie/render_shape.h"
#include "movie/render_transform.h"

namespace movie {

namespace {

// Sprites nested deeper than this are not drawn: the display tree of a hostile file may be
// deep enough to exhaust the stack otherwise.
constexpr int kMaxNesting = 64;
// Masks in force at once, each a coverage buffer the size of the picture; masks beyond this
// hide what they mask rather than take more memory.
constexpr size_t kMaxMasks = 16;

struct ActiveMask {
    uint16_t clipDepth = 0;
    const uint8_t* coverage = nullptr;
    bool pooled = false;
};

// Buffers live from frame to frame so that steady playback does not allocate.
class FrameRenderer {
  public:
    void Render(const Movie& movie, const TimelineState& root, Image& target,
                const RenderOptions& options);

  private:
    void DrawList(const TimelineState& list, const Matrix& toDevice, const ColorTransform& colors,
                  const uint8_t* clip, uint8_t* maskOut, int nesting);
    void DrawObject(const DisplayObject& object, const Matrix& toDevice,
                    const ColorTransform& colors, const uint8_t* clip, uint8_t* maskOut,
                    int nesting);
    ActiveMask BuildMask(const DisplayObject& object, const Matrix& toDevice, const uint8_t* clip,
                         int nesting);
    void Release(const ActiveMask& mask);

    ShapeDrawer drawer_;
    Image* picture_ = nullptr;
    bool antiAliased_ = true;
    double viewScale_ = 1;
    int stageArea_[4] = {0, 0, 0, 0};  // x0, y0, x1, y1 in pixels
    std::vector<std::vector<uint8_t>> maskPool_;
    size_t masksInUse_ = 0;
    std::vector<uint8_t> emptyMask_;
    std::vector<ActiveMask> maskStack_;
};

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

void FillBackground(Image& target, Rgba color) {
    for (size_t i = 0; i + 3 < target.rgba.size(); i += 4) {
        target.rgba[i] = color.r;
        target.rgba[i + 1] = color.g;
        target.rgba[i + 2] = color.b;
        target.rgba[i + 3] = 255;
    }
}

void FrameRenderer::Render(const Movie& movie, const TimelineState& root, Image& target,
                           const RenderOptions& options) {
    if (target.width <= 0 || target.height <= 0 ||
        target.rgba.size() != static_cast<size_t>(target.width) * target.height * 4) {
        return;
    }
    FillBackground(target, movie.background.value_or(Rgba{255, 255, 255, 255}));
    Matrix view;
    if (!StageToPicture(movie.stage, target.width, target.height, view, stageArea_)) return;
    picture_ = &target;
    antiAliased_ = options.quality == Quality::High;
    viewScale_ = view.a;
    masksInUse_ = 0;
    maskStack_.clear();
    const size_t pixels = static_cast<size_t>(target.width) * target.height;
    if (emptyMask_.size() != pixels) emptyMask_.assign(pixels, 0);
    DrawList(root, view, ColorTransform{}, nullptr, nullptr, 0);
    picture_ = nullptr;
}

void FrameRenderer::DrawList(const TimelineState& list, const Matrix& toDevice,
                             const ColorTransform& colors, const uint8_t* clip, uint8_t* maskOut,
                             int nesting) {
    if (nesting > kMaxNesting) return;
    const size_t base = maskStack_.size();
    for (const auto& [depth, object] : list.objects) {
        while (maskStack_.size() > base && maskStack_.back().clipDepth < depth) {
            Release(maskStack_.back());
            maskStack_.pop_back();
        }
        const uint8_t* inForce = maskStack_.size() > base ? maskStack_.back().coverage : clip;
        if (object.character == nullptr) continue;
        const Matrix objectToDevice = Multiply(toDevice, object.matrix);
        if (object.clipDepth > 0) {
            // A mask within a mask's own content has nothing to draw into; one whose range
            // ends at its own depth masks nothing.
            if (maskOut != nullptr || object.clipDepth <= depth) continue;
            maskStack_.push_back(BuildMask(object, objectToDevice, inForce, nesting));
            continue;
        }
        if (!object.visible) continue;
        DrawObject(object, objectToDevice, Compose(colors, object.colorTransform), inForce, maskOut,
                   nesting);
    }
    while (maskStack_.size() > base) {
        Release(maskStack_.back());
        maskStack_.pop_back();
    }
}

void FrameRenderer::DrawObject(const DisplayObject& object, const Matrix& toDevice,
                               const ColorTransform& colors, const uint8_t* clip, uint8_t* maskOut,
                               int nesting) {
    if (const auto* shape = std::get_if<Shape>(object.character)) {
        DrawTarget target;
        target.width = picture_->width;
        target.height = picture_->height;
        target.antiAliased = antiAliased_;
        target.clipX0 = stageArea_[0];
        target.clipY0 = stageArea_[1];
        target.clipX1 = stageArea_[2];
        target.clipY1 = stageArea_[3];
        target.picture = picture_;
        target.maskOut = maskOut;
        target.clip = clip;
        drawer_.Draw(*shape, toDevice, colors, viewScale_, target);
    } else if (object.sprite) {
        DrawList(*object.sprite, toDevice, colors, clip, maskOut, nesting + 1);
    }
}

ActiveMask FrameRenderer::BuildMask(const DisplayObject& object, const Matrix& toDevice,
                                    const uint8_t* clip, int nesting) {
    ActiveMask mask;
    mask.clipDepth = object.clipDepth;
    mask.coverage = emptyMask_.data();
    if (masksInUse_ >= kMaxMasks) return mask;
    const size_t pixels = static_cast<size_t>(picture_->width) * picture_->height;
    if (maskPool_.size() <= masksInUse_) maskPool_.emplace_back();
    std::vector<uint8_t>& buffer = maskPool_[masksInUse_++];
    buffer.assign(pixels, 0);
    // Drawn through the masks already in force, the new mask's coverage is their intersection.
    DrawObject(object, toDevice, ColorTransform{}, clip, buffer.data(), nesting);
    mask.coverage = buffer.data();
    mask.pooled = true;
    return mask;
}

void FrameRenderer::Release(const ActiveMask& mask) {
    if (mask.pooled) --masksInUse_;
}

}  // namespace

void RenderFrame(const Movie& movie, const TimelineState& root, Image& target,
                 const RenderOptions& options) {
    thread_local FrameRenderer renderer;
    renderer.Render(movie, root, target, options);
}

}  // namespace movie
