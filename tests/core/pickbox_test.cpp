/*
 * Checks picking a colour from a box with the mouse: bringing the point into the pick area,
 * reading the colour there, and drawing and removing the ring that marks the pick. Points and
 * colours are tested from a table; the other tests drive a PickBox through press and release and
 * compare its pixels with an untouched box. A press takes the old ring away, and a release draws a
 * new one and returns the pick.
 */
#include "core/color/pickbox.h"

#include "rows.h"

#include <gtest/gtest.h>

#include <set>
#include <utility>
#include <vector>

namespace vexlor {
namespace {

constexpr ColorValue kWhite = 0xFFFFFF;

struct PointCase {
    const char* name;
    VEXLOR_NAMED_ROW(PointCase)
    double x;
    double y;
    PickPoint clamped;
    ColorValue color;
};

class ColorUnderPointTable : public testing::TestWithParam<PointCase> {};

TEST_P(ColorUnderPointTable, ClampsThenReadsTheBox) {
    const PointCase& c = GetParam();
    const PickPoint p = clampToPickArea(c.x, c.y);
    EXPECT_EQ(p, c.clamped);
    EXPECT_EQ(colorUnderPoint(p), c.color);
    // release gets the raw coordinates instead of p, so this also shows that it does its own
    // clamping.
    EXPECT_EQ(colorToHexCode(PickBox{}.release(c.x, c.y).color), colorToHexCode(c.color));
}

// Clamping holds both coordinates within 0 to 255 and drops fractions: -40 becomes 0, 300 becomes
// 255 and 200.9 becomes 200. A y of 254 or 255 is a valid point all the same, but has no colour of
// the image.
INSTANTIATE_TEST_SUITE_P(
    Points, ColorUnderPointTable,
    testing::Values(PointCase{"TopLeft", 0, 0, {0, 0}, 0},
                    PointCase{"BottomLeftOfTheGreyStrip", 0, 253, {0, 253}, kWhite},
                    PointCase{"TopRight", 255, 0, {255, 0}, toColorValue(Rgb{255, 0, 0})},
                    PointCase{"LeftOfAndAbove", -40, -3, {0, 0}, 0},
                    // The hidden last row of the image and everything below read as red 1.
                    PointCase{"HiddenLastRow", 100, 254, {100, 254}, kOutsidePickArea},
                    PointCase{"BelowTheBox", 10, 900, {10, 255}, kOutsidePickArea},
                    // Right of the box is the image's last column, not the background column.
                    PointCase{"RightOfTheBox", 300, 127, {255, 127}, toColorValue(Rgb{0, 255, 255})},
                    PointCase{"FractionsFallInTheirPixel", 200.9, 127.6, {200, 127}, toColorValue(Rgb{0, 200, 200})}),
    testing_support::RowName{});

TEST(PickBox, ShowsTheImageAndABackgroundColumn) {
    const PickBox box;
    const ColorBox& image = colorBoxImage();
    for (int y = 0; y < kPickAreaHeight; ++y) {
        for (int x = 0; x < kColorBoxWidth; ++x)
            ASSERT_EQ(box.pixel(x, y), toColorValue(image.at(x, y))) << x << ',' << y;
        // The index kColorBoxWidth is one past the image's last column, so the surface is read
        // there but the image must not be.
        ASSERT_EQ(box.pixel(kColorBoxWidth, y), kPickAreaBackground) << y;
    }
}

// The pixels that differ between two surfaces.
std::set<std::pair<int, int>> changed(const PickBox& a, const PickBox& b) {
    std::set<std::pair<int, int>> points;
    for (int y = 0; y < kPickAreaHeight; ++y)
        for (int x = 0; x < kPickAreaWidth; ++x)
            if (a.pixel(x, y) != b.pixel(x, y))
                points.insert({x, y});
    return points;
}

TEST(PickBox, ReleaseDrawsAWhiteRingAroundThePick) {
    const PickBox pristine;
    PickBox box;
    box.press(120, 60);
    const PickBox::Pick pick = box.release(120, 60);
    EXPECT_EQ(pick.color, colorUnderPoint({120, 60}));
    EXPECT_EQ(box.marker(), (PickPoint{120, 60}));
    const auto ring = changed(pristine, box);
    // Only pixels that changed are counted. Over a white part of the image some of the white ring
    // would not show up as a change, and the count would fall below 16.
    EXPECT_EQ(ring.size(), 16U);
    for (const auto& [x, y] : ring) {
        EXPECT_EQ(box.pixel(x, y), kWhite);
        // The squared distance saves a root: an offset of 3,1 gives 10 and passes, while 1,1 gives
        // 2 and fails.
        const int d2 = (x - 120) * (x - 120) + (y - 60) * (y - 60);
        EXPECT_TRUE(d2 >= 7 && d2 <= 13) << x << ',' << y;
    }
    // The centre stays as it was, so the pick can still be seen.
    EXPECT_EQ(box.pixel(120, 60), pristine.pixel(120, 60));
}

TEST(PickBox, PressRestoresTheBoxPixelForPixel) {
    const PickBox pristine;
    // Corners and edges, where part of the marker square lies outside the drawing area.
    const std::vector<std::pair<double, double>> points{{0, 0},     {3, 40},    {255, 0},   {255, 253},
                                                        {256, 100}, {128, 300}, {-20, -20}, {128, 127}};
    // One box serves all the points, so each press must undo the ring left by the release of the
    // point before, even one cut off at an edge. The press after the loop does this for the last
    // point.
    PickBox box;
    for (const auto& [x, y] : points) {
        box.press(x, y);
        EXPECT_TRUE(changed(pristine, box).empty()) << "press at " << x << ',' << y;
        box.release(x, y);
        EXPECT_FALSE(changed(pristine, box).empty()) << "release at " << x << ',' << y;
    }
    box.press(50, 50);
    EXPECT_TRUE(changed(pristine, box).empty());
}

TEST(PickBox, ThePickIsTheReleasePoint) {
    PickBox box;
    EXPECT_EQ(box.press(255, 0), toColorValue(Rgb{255, 0, 0}));
    // The press was on red, but the pick is taken from the release: 10,600 is clamped to 10,255,
    // which lies outside the image's colours.
    const PickBox::Pick pick = box.release(10, 600);
    EXPECT_EQ(pick.point, (PickPoint{10, 255}));
    EXPECT_EQ(pick.color, kOutsidePickArea);
    EXPECT_EQ(box.marker(), (PickPoint{10, 255}));
}

TEST(PickBox, TwoButtonsLeaveNoRingBehind) {
    const PickBox pristine;
    PickBox box;
    box.press(40, 40);
    box.press(40, 40);
    box.release(40, 40);
    // This release has no press before it. The ring at 40,40 must still be gone by the last press,
    // or its pixels would turn up in changed().
    box.release(90, 90);
    box.press(10, 10);
    EXPECT_TRUE(changed(pristine, box).empty());
}

TEST(PickBox, TheOpeningPressDrawsNothing) {
    const PickBox pristine;
    PickBox box;
    EXPECT_EQ(box.press(0, 0), 0U);
    // The marker already counts as shown after a press, though no pixel changes until a release.
    EXPECT_TRUE(box.markerShown());
    EXPECT_EQ(box.marker(), (PickPoint{0, 0}));
    EXPECT_TRUE(changed(pristine, box).empty());
}

} // namespace
} // namespace vexlor
