// Masks through RenderFrame: what of a mask's shape cuts the picture.

#include <gtest/gtest.h>

#include "render_fixtures.h"

namespace movie {
namespace {

using namespace render_fixtures;

LineStyle Pen(double pixels) {
    LineStyle pen;
    pen.width = static_cast<uint16_t>(Tw(pixels));
    pen.color = kBlack;
    return pen;
}

// A mask's outlines show nothing through, at either quality, whether the outline borders the
// mask's fill or stands alone; its fill still masks as before.
TEST(RenderMask, OutlinesOfAMaskShowNothingThrough) {
    for (const Quality quality : {Quality::Low, Quality::High}) {
        SCOPED_TRACE(quality == Quality::Low ? "low" : "high");
        Scene scene(60, 40);
        Shape outlined = Box(10, 10, 30, 30, kBlack);
        outlined.lines.push_back(Pen(8));
        outlined.groups[0].lineEnd = 1;
        for (Edge& e : outlined.edges) e.line = 1;
        // A lone stroked line across the right half, with no fill on either side.
        Shape strokeOnly;
        strokeOnly.lines.push_back(Pen(8));
        strokeOnly.groups.push_back({0, 1});
        AddPolygon(strokeOnly, {{40, 20}, {58, 20}}, 0, 0, 1);
        strokeOnly.edges.pop_back();  // keep the one segment, not the way back

        scene.Place(1, scene.Add(outlined)).clipDepth = 2;
        scene.Place(2, scene.Add(Box(0, 0, 60, 40, kRed)));
        scene.Place(3, scene.Add(strokeOnly)).clipDepth = 4;
        scene.Place(4, scene.Add(Box(0, 0, 60, 40, kGreen)));
        const Image image = scene.Render(60, 40, quality);

        EXPECT_EQ(At(image, 20, 20), kRed);   // the fill masks
        EXPECT_EQ(At(image, 11, 20), kRed);   // just inside the fill, under the outline
        EXPECT_EQ(At(image, 8, 20), kWhite);  // under the outline, outside the fill
        EXPECT_EQ(At(image, 20, 7), kWhite);
        EXPECT_EQ(At(image, 50, 20), kWhite);  // under the lone line
        EXPECT_EQ(At(image, 50, 5), kWhite);
    }
}

// One character used both as a mask and, above what it masks, as an ordinary object: the
// object keeps its outline.
TEST(RenderMask, TheSameShapeDrawnPlainKeepsItsOutline) {
    Scene scene(40, 40);
    Shape outlined = Box(10, 10, 30, 30, kBlue);
    outlined.lines.push_back(Pen(8));
    outlined.groups[0].lineEnd = 1;
    for (Edge& e : outlined.edges) e.line = 1;
    const Character* shape = scene.Add(outlined);
    scene.Place(1, shape).clipDepth = 2;
    scene.Place(2, scene.Add(Box(0, 0, 40, 40, kRed)));
    scene.Place(3, shape);
    const Image image = scene.Render(40, 40);
    EXPECT_EQ(At(image, 20, 20), kBlue);
    EXPECT_EQ(At(image, 8, 20), kBlack);
    EXPECT_EQ(At(image, 3, 20), kWhite);
}

// Where a mask's edge half covers a pixel, what it masks is faded as one picture: the top
// object's colour over what is behind the masked objects, not a blend with the objects it hides.
TEST(RenderMask, APartlyCoveredPixelFadesTheMaskedPictureAsAWhole) {
    Scene scene(20, 20);
    scene.Place(1, scene.Add(Box(0, 0, 10.5, 20, kBlack))).clipDepth = 3;
    scene.Place(2, scene.Add(Box(0, 0, 20, 20, kGreen)));
    scene.Place(3, scene.Add(Box(0, 0, 20, 20, kRed)));
    scene.Place(4, scene.Add(Box(0, 15, 20, 20, kBlue)));  // beyond the mask's range
    const Image image = scene.Render(20, 20, Quality::High);
    EXPECT_EQ(At(image, 5, 5), kRed);
    const Rgba edge = At(image, 10, 5);
    EXPECT_EQ(edge.r, 255);
    EXPECT_NEAR(edge.g, 128, 3);
    EXPECT_NEAR(edge.b, 128, 3);
    EXPECT_EQ(At(image, 12, 5), kWhite);
    EXPECT_EQ(At(image, 10, 17), kBlue);
}

}  // namespace
}  // namespace movie
