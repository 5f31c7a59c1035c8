/*
 * Builds the picker's raster on first use and returns that same object from then on. The row alone
 * sets the hue and the grey level; past the grey strip the column is the luminance, at full
 * saturation. The row functions read only constant tables, so they work without the raster.
 */
#include "core/color/color.h"

#include <algorithm>
#include <cstddef>
#include <memory>

namespace vexlor {

namespace {

constexpr int kGreyStripWidth = 16;

// nearest(num / den) for num >= 0, den > 0; halves round up.
constexpr int nearestQuotient(int num, int den) {
    return (2 * num + den) / (2 * den);
}

struct Band {
    int firstRow;
    int rows;
};
constexpr std::array<Band, 6> kHueBands{{{0, 42}, {42, 43}, {85, 42}, {127, 43}, {170, 42}, {212, 43}}};

struct GreyPoint {
    int row;
    int level;
};
// The ramp between black (rows 0–66) and white (rows 188–254), interpolated linearly.
constexpr std::array<GreyPoint, 9> kGreyRamp{
    {{67, 2}, {80, 26}, {100, 62}, {127, 112}, {136, 128}, {150, 163}, {170, 211}, {187, 253}, {188, 255}}};

std::unique_ptr<const ColorBox> buildColorBox() {
    // On the heap: the raster is too large to pass through the stack comfortably.
    auto box = std::make_unique<ColorBox>();
    for (int y = 0; y < kColorBoxHeight; ++y) {
        const auto row = box->pixels.begin() + static_cast<std::ptrdiff_t>(y) * kColorBoxWidth;
        const std::uint8_t grey = colorBoxGreyLevel(y);
        std::fill(row, row + kGreyStripWidth, Rgb{grey, grey, grey});
        const std::int16_t hue = colorBoxRowHue(y);
        // x doubles as the luminance, so the coloured part starts at 16 and reaches 255 in the
        // last column.
        for (int x = kGreyStripWidth; x < kColorBoxWidth; ++x)
            hslToRgb(hue, 255, x, &row[x]);
    }
    return box;
}

} // namespace

std::int16_t colorBoxRowHue(int row) {
    row = std::clamp(row, 0, kColorBoxHeight - 1);
    int k = static_cast<int>(kHueBands.size()) - 1;
    while (row < kHueBands[static_cast<std::size_t>(k)].firstRow)
        --k;
    const Band band = kHueBands[static_cast<std::size_t>(k)];
    const int i = row - band.firstRow;
    // A band's last row lands on 254, one short of the next band's first hue, so none repeats at a
    // border. Row 50 is row 8 of band 1: 8 * 254 / 42 rounds to 48, giving 303.
    return static_cast<std::int16_t>(255 * k + nearestQuotient(i * 254, band.rows - 1));
}

std::uint8_t colorBoxGreyLevel(int row) {
    if (row < kGreyRamp.front().row)
        return 0;
    if (row >= kGreyRamp.back().row)
        return 255;
    // The returns above keep next off both ends, so next - 1 exists. Row 90 lies between {80, 26}
    // and {100, 62}: 26 + 10 * 36 / 20 = 44.
    auto next =
        std::upper_bound(kGreyRamp.begin(), kGreyRamp.end(), row, [](int r, const GreyPoint& p) { return r < p.row; });
    const GreyPoint hi = *next;
    const GreyPoint lo = *(next - 1);
    const int level = lo.level + nearestQuotient((row - lo.row) * (hi.level - lo.level), hi.row - lo.row);
    return static_cast<std::uint8_t>(level);
}

const ColorBox& colorBoxImage() {
    static const std::unique_ptr<const ColorBox> box = buildColorBox();
    return *box;
}

} // namespace vexlor
