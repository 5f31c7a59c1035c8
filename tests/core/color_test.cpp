/*
 * Checks the colour conversions and the colour box, both against literal values and against
 * properties that hold over whole ranges. In the box a row fixes the hue, a column from 16 on
 * fixes the luminance, and columns 0 to 15 hold a grey taken from the row, so the box tests build
 * on the hslToRgb ones. Tables pin exact numbers at band edges and rounding points, and loops
 * catch a break between them. A packed colour has red in its lowest byte, whereas both text forms
 * write red first.
 */
#include "core/color/color.h"

#include "rows.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <ostream>
#include <string>

namespace vexlor {

// Readable failure output for pixel comparisons.
void PrintTo(const Rgb& c, std::ostream* os) {
    *os << '(' << int{c.r} << ", " << int{c.g} << ", " << int{c.b} << ')';
}

namespace {

// --- hslToRgb -----------------------------------------------------------------------------

struct HslCase {
    const char* name;
    VEXLOR_NAMED_ROW(HslCase)
    int hue;
    int saturation;
    int luminance;
    Rgb expected;
};

class HslToRgbTable : public ::testing::TestWithParam<HslCase> {};

// The conversion has two results, the pixel behind the pointer and the packed return value, and
// both must agree with the row. Orange, {255, 128, 0}, packs to 255 + 256 * 128 = 33023.
TEST_P(HslToRgbTable, GivesComponentsAndPackedValue) {
    const HslCase& c = GetParam();
    Rgb out{7, 7, 7}; // must be overwritten, black included
    const ColorValue value = hslToRgb(static_cast<std::int16_t>(c.hue), c.saturation, c.luminance, &out);
    EXPECT_EQ(out, c.expected);
    EXPECT_EQ(value, ColorValue{c.expected.r} + 256u * c.expected.g + 65536u * c.expected.b);
    EXPECT_EQ(hslToRgb(static_cast<std::int16_t>(c.hue), c.saturation, c.luminance), value);
}

// One sector of the circle is 255 hues wide and moves one component, so 255 is yellow and 256
// already takes red down to 254. Six sectors end at 1530, which is red again, and 1531 is black,
// not clamped. The smallest component is luminance * (255 - saturation) / 255: for luminance 200
// and saturation 100 that is 121.57, and the row expects 122.
INSTANTIATE_TEST_SUITE_P(
    Values, HslToRgbTable,
    ::testing::Values(
        HslCase{"Red", 0, 255, 255, {255, 0, 0}}, HslCase{"Orange", 128, 255, 255, {255, 128, 0}},
        HslCase{"Yellow", 255, 255, 255, {255, 255, 0}}, HslCase{"AfterYellow", 256, 255, 255, {254, 255, 0}},
        HslCase{"Green", 510, 255, 255, {0, 255, 0}}, HslCase{"AfterGreen", 511, 255, 255, {0, 255, 1}},
        HslCase{"Cyan", 765, 255, 255, {0, 255, 255}}, HslCase{"Blue", 1020, 255, 255, {0, 0, 255}},
        HslCase{"Magenta", 1275, 255, 255, {255, 0, 255}}, HslCase{"FullTurnIsRed", 1530, 255, 255, {255, 0, 0}},
        HslCase{"HalfSaturated", 100, 128, 255, {255, 177, 127}},
        HslCase{"CyanToBlueDim", 900, 200, 100, {22, 59, 100}}, HslCase{"RiseRoundsUp", 300, 255, 128, {105, 128, 0}},
        HslCase{"SmallestRoundsUp", 0, 100, 200, {200, 122, 122}},
        HslCase{"UnsaturatedIsGrey", 700, 0, 200, {200, 200, 200}},
        HslCase{"AboveFullTurnIsBlack", 1531, 255, 255, {0, 0, 0}},
        HslCase{"NegativeHueIsBlack", -1, 255, 255, {0, 0, 0}},
        HslCase{"LowestHueIsBlack", -32768, 255, 255, {0, 0, 0}},
        HslCase{"HighestHueIsBlack", 32767, 255, 255, {0, 0, 0}},
        HslCase{"SaturationAboveRangeClamped", 128, 1000, 255, {255, 128, 0}},
        HslCase{"SaturationBelowRangeClamped", 128, -40, 90, {90, 90, 90}},
        HslCase{"LuminanceAboveRangeClamped", 765, 255, 300, {0, 255, 255}},
        HslCase{"LuminanceBelowRangeClamped", 765, 255, -3, {0, 0, 0}}),
    testing_support::RowName{});

TEST(HslToRgb, FullColorCircleIsContinuous) {
    // At full saturation and luminance every hue has one component 255 and one 0, and
    // neighbouring hues differ by at most one step per component: a sector mixed up shows.
    Rgb prev;
    hslToRgb(0, 255, 255, &prev);
    for (int h = 0; h <= kHueFullTurn; ++h) {
        Rgb c;
        hslToRgb(static_cast<std::int16_t>(h), 255, 255, &c);
        EXPECT_EQ(std::max({c.r, c.g, c.b}), 255) << "hue " << h;
        EXPECT_EQ(std::min({c.r, c.g, c.b}), 0) << "hue " << h;
        // The three differences are summed, so between neighbours one component at most may move,
        // and by one step. The operands are promoted to int, so a falling component gives abs a
        // negative difference instead of wrapping.
        EXPECT_LE(std::abs(c.r - prev.r) + std::abs(c.g - prev.g) + std::abs(c.b - prev.b), 1) << "hue " << h;
        prev = c;
    }
}

TEST(HslToRgb, NoSaturationIsGreyAndNoLuminanceIsBlack) {
    for (int h = 0; h <= kHueFullTurn; h += 17) {
        for (int l = 0; l <= 255; l += 15) {
            Rgb c;
            hslToRgb(static_cast<std::int16_t>(h), 0, l, &c);
            const auto level = static_cast<std::uint8_t>(l);
            ASSERT_EQ(c, (Rgb{level, level, level})) << "hue " << h << " luminance " << l;
        }
        for (int s = 0; s <= 255; s += 15)
            ASSERT_EQ(hslToRgb(static_cast<std::int16_t>(h), s, 0), 0u) << "hue " << h << " saturation " << s;
    }
}

TEST(HslToRgb, LuminanceIsTheLargestComponent) {
    for (int h = 0; h <= kHueFullTurn; h += 7) {
        for (int s = 0; s <= 255; s += 51) {
            for (int l = 0; l <= 255; l += 3) {
                Rgb c;
                hslToRgb(static_cast<std::int16_t>(h), s, l, &c);
                ASSERT_EQ(std::max({c.r, c.g, c.b}), l) << h << ' ' << s << ' ' << l;
            }
        }
    }
}

// --- text forms -------------------------------------------------------------------------

struct HtmlCase {
    const char* name;
    VEXLOR_NAMED_ROW(HtmlCase)
    Rgb color;
    const char* expected;
};

class Rgb2HtmlColorTable : public ::testing::TestWithParam<HtmlCase> {};

TEST_P(Rgb2HtmlColorTable, WritesCaretAndRedGreenBlue) {
    const Rgb c = GetParam().color;
    EXPECT_EQ(rgbToHtmlColor(c.r, c.g, c.b), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Values, Rgb2HtmlColorTable,
    ::testing::Values(HtmlCase{"Black", {0, 0, 0}, "^000000"}, HtmlCase{"White", {255, 255, 255}, "^FFFFFF"},
                      HtmlCase{"BlueBelowSixteen", {255, 0, 16}, "^FF0010"},
                      HtmlCase{"RedBelowSixteen", {10, 171, 205}, "^0AABCD"},
                      HtmlCase{"SingleDigits", {1, 2, 15}, "^01020F"}),
    testing_support::RowName{});

struct HexCase {
    const char* name;
    VEXLOR_NAMED_ROW(HexCase)
    ColorValue value;
    const char* expected;
};

class ColorToHexCodeTable : public ::testing::TestWithParam<HexCase> {};

// The packed value is read from its low end. In 0xAB102030 the lowest byte 0x30 is red, then 0x20
// green and 0x10 blue, which gives 302010; the top byte AB has no effect.
TEST_P(ColorToHexCodeTable, WritesRedFirst) {
    EXPECT_EQ(colorToHexCode(GetParam().value), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Values, ColorToHexCodeTable,
    ::testing::Values(HexCase{"Black", 0, "000000"}, HexCase{"ValueOneIsDarkRed", 1, "010000"},
                      HexCase{"RedInLowestByte", 0x0000FF, "FF0000"}, HexCase{"BlueInThirdByte", 0xFF0000, "0000FF"},
                      HexCase{"GreenAndBlue", toColorValue(Rgb{0, 128, 255}), "0080FF"},
                      HexCase{"RedBelowSixteen", toColorValue(Rgb{10, 0, 0}), "0A0000"},
                      HexCase{"TopByteIgnored", 0xAB102030, "302010"}),
    testing_support::RowName{});

// --- colour box ---------------------------------------------------------------------------

// Rows of the colour box go by their number, in the printout and in the test name alike.
template <class Case>
std::string rowNumber(const Case& c) {
    // GoogleTest takes letters, digits and underscores in a parameter name and wants names unique,
    // so a table needs distinct rows that aren't negative. Row -1 has a test of its own.
    return "Row" + std::to_string(c.row);
}

struct RowHueCase {
    int row;
    int hue;
    friend void PrintTo(const RowHueCase& c, std::ostream* os) { *os << rowNumber(c); }
};

class ColorBoxRowHueTable : public ::testing::TestWithParam<RowHueCase> {};

TEST_P(ColorBoxRowHueTable, FollowsTheBands) {
    EXPECT_EQ(colorBoxRowHue(GetParam().row), GetParam().hue);
}

// The rows sit in pairs at the band edges: rows 42 to 84 run from hue 255 to 509, and row 85
// starts the next band at 510. Inside a band the hues follow a rounded straight line: from 0 at
// row 0 to 254 at row 41, row 3 lies at 18.6 and gives 19.
INSTANTIATE_TEST_SUITE_P(
    Rows, ColorBoxRowHueTable,
    ::testing::Values(RowHueCase{0, 0}, RowHueCase{1, 6}, RowHueCase{2, 12}, RowHueCase{3, 19}, RowHueCase{41, 254},
                      RowHueCase{42, 255}, RowHueCase{43, 261}, RowHueCase{84, 509}, RowHueCase{85, 510},
                      RowHueCase{126, 764}, RowHueCase{127, 765}, RowHueCase{169, 1019}, RowHueCase{170, 1020},
                      RowHueCase{211, 1274}, RowHueCase{212, 1275}, RowHueCase{254, 1529}),
    [](const auto& info) { return rowNumber(info.param); });

// Clamping, not wrapping: row -1 takes the values of row 0, and a row one past the end takes 1529
// and 255, those of row 254.
TEST(ColorBox, RowsOutsideTheBoxTakeTheEdgeRow) {
    EXPECT_EQ(colorBoxRowHue(-1), 0);
    EXPECT_EQ(colorBoxRowHue(kColorBoxHeight), 1529);
    EXPECT_EQ(colorBoxGreyLevel(-1), 0);
    EXPECT_EQ(colorBoxGreyLevel(kColorBoxHeight), 255);
}

TEST(ColorBox, RowHueRisesEveryRow) {
    for (int y = 1; y < kColorBoxHeight; ++y)
        EXPECT_GT(colorBoxRowHue(y), colorBoxRowHue(y - 1)) << "row " << y;
}

struct GreyCase {
    int row;
    int level;
    friend void PrintTo(const GreyCase& c, std::ostream* os) { *os << rowNumber(c); }
};

class ColorBoxGreyTable : public ::testing::TestWithParam<GreyCase> {};

TEST_P(ColorBoxGreyTable, PassesThroughFixedPoints) {
    EXPECT_EQ(colorBoxGreyLevel(GetParam().row), GetParam().level);
}

// The ramp is black up to row 66, reaches 128 at row 136 and 255 at row 188, so its upper part is
// steeper: 127 levels in 52 rows against 128 levels in 70.
INSTANTIATE_TEST_SUITE_P(
    Rows, ColorBoxGreyTable,
    ::testing::Values(GreyCase{0, 0}, GreyCase{66, 0}, GreyCase{67, 2}, GreyCase{80, 26}, GreyCase{100, 62},
                      GreyCase{127, 112}, GreyCase{136, 128}, GreyCase{137, 131}, GreyCase{150, 163},
                      GreyCase{170, 211}, GreyCase{187, 253}, GreyCase{188, 255}, GreyCase{254, 255}),
    [](const auto& info) { return rowNumber(info.param); });

TEST(ColorBox, GreyRampIsMonotonicAndRisesStrictlyInTheMiddle) {
    for (int y = 1; y < kColorBoxHeight; ++y) {
        EXPECT_GE(colorBoxGreyLevel(y), colorBoxGreyLevel(y - 1)) << "row " << y;
        // Outside these rows the level may stand still, as it does at both ends. The first step,
        // from 0 at row 66 to 2 at row 67, is pinned by the table instead.
        if (y >= 68 && y <= 188) {
            EXPECT_GT(colorBoxGreyLevel(y), colorBoxGreyLevel(y - 1)) << "row " << y;
        }
    }
}

// Row 127 has hue 765, cyan, and column 200 sets luminance 200, hence {0, 200, 200}. Columns 15
// and 16 lie on the two sides of the border between grey strip and colours.
TEST(ColorBox, PixelsAtKnownPoints) {
    const ColorBox& box = colorBoxImage();
    EXPECT_EQ(box.at(255, 0), (Rgb{255, 0, 0}));
    EXPECT_EQ(box.at(200, 127), (Rgb{0, 200, 200}));
    EXPECT_EQ(box.at(16, 0), (Rgb{16, 0, 0}));
    EXPECT_EQ(box.at(255, kColorBoxHeight - 1), (Rgb{255, 0, 1}));
    EXPECT_EQ(box.at(0, 0), (Rgb{0, 0, 0}));
    EXPECT_EQ(box.at(15, kColorBoxHeight - 1), (Rgb{255, 255, 255}));
}

TEST(ColorBox, ColorAreaHasNoGreyAndLuminanceFollowsTheColumn) {
    const ColorBox& box = colorBoxImage();
    for (int y = 0; y < kColorBoxHeight; ++y) {
        // From column 16 on the largest component is at least 16, so a smallest component of 0
        // already rules out grey; the separate check names that case in the failure.
        for (int x = 16; x < kColorBoxWidth; ++x) {
            const Rgb c = box.at(x, y);
            ASSERT_FALSE(c.r == c.g && c.g == c.b) << "grey at " << x << ',' << y;
            ASSERT_EQ(std::max({c.r, c.g, c.b}), x) << "at " << x << ',' << y;
            ASSERT_EQ(std::min({c.r, c.g, c.b}), 0) << "not fully saturated at " << x << ',' << y;
        }
    }
}

// The last row ends at hue 1529, not 1530, so its brightest pixel is {255, 0, 1} and pure red
// isn't repeated at the bottom.
TEST(ColorBox, PureRedOnlyInTopRow) {
    const ColorBox& box = colorBoxImage();
    for (int y = 1; y < kColorBoxHeight; ++y)
        EXPECT_NE(box.at(255, y), (Rgb{255, 0, 0})) << "row " << y;
}

TEST(ColorBox, GreyStripIsTheRowGreyInAllSixteenColumns) {
    const ColorBox& box = colorBoxImage();
    for (int y = 0; y < kColorBoxHeight; ++y) {
        const std::uint8_t g = colorBoxGreyLevel(y);
        for (int x = 0; x < 16; ++x)
            ASSERT_EQ(box.at(x, y), (Rgb{g, g, g})) << "at " << x << ',' << y;
    }
}

} // namespace
} // namespace vexlor
