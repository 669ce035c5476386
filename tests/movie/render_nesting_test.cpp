// Display lists nested far past what the renderer follows, by each of its ways down (plain
// sprites, masks, layers for blend modes and filters): the levels past the limit are left out,
// the rest of the picture is drawn.

#include <gtest/gtest.h>

#include <vector>

#include "movie/filter/filters.h"
#include "render_fixtures.h"

namespace movie {
namespace {

using namespace render_fixtures;

enum class Way { kSprite, kMask, kBlend, kFilter };

TEST(RenderNesting, ListsNestedPastTheLimitDrawTheirShallowLevels) {
    const auto filters = WriteFilters({BlurFilter{2, 2, 1}});
    for (const Way way : {Way::kSprite, Way::kMask, Way::kBlend, Way::kFilter}) {
        SCOPED_TRACE(static_cast<int>(way));
        Scene scene(40, 40);
        scene.Place(0, scene.Add(Box(0, 0, 40, 40, kWhite)));
        scene.Place(9, scene.Add(Box(0, 0, 10, 10, kRed)));
        const Character* cover = scene.Add(Box(0, 0, 40, 40, kWhite));
        const Character* sprite = scene.Add(Sprite{});
        TimelineState* list = &scene.root;
        for (int level = 0; level < 1000; ++level) {
            if (way == Way::kMask) {
                // Each level is masked by a shape over the whole stage.
                DisplayObject& mask = scene.Place(1, cover, list);
                mask.clipDepth = 3;
            }
            DisplayObject& next = scene.Place(2, sprite, list);
            if (way == Way::kBlend) next.blendMode = 3;  // multiply
            if (way == Way::kFilter) next.filters = &filters;
            list = next.sprite.get();
        }
        // Out of reach at the bottom: never drawn.
        scene.Place(1, scene.Add(Box(20, 20, 30, 30, kGreen)), list);
        const Image image = scene.Render(40, 40);
        EXPECT_EQ(At(image, 5, 5), kRed);
        EXPECT_EQ(At(image, 25, 25), kWhite);
    }
}

}  // namespace
}  // namespace movie
