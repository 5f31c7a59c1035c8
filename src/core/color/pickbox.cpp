/*
 * Keeps a copy of the colour box with a ring drawn at the last pick, but reads picked colours from
 * the unmarked image, so the ring never tints a pick. A press takes the ring away and notes the
 * new place; the release saves the pixels there, draws the ring and returns the pick. Erasing and
 * saving both work around the current marker position, so the old ring must go before that
 * position changes.
 */
#include "pickbox.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <utility>

namespace vexlor {

namespace {

// Rounds down rather than towards zero: -0.5 belongs to pixel -1, where a plain cast would give
// pixel 0.
int pixelCoordinate(double v) {
    // Far outside any window; keeps the conversion defined for any input.
    return static_cast<int>(std::floor(std::clamp(v, -1.0e6, 1.0e6)));
}

// One octant of a one-pixel circle of radius 3, by the midpoint rule; the rest by symmetry.
constexpr std::array<std::pair<int, int>, 3> kCircleOctant{{{0, 3}, {1, 3}, {2, 2}}};

} // namespace

PickPoint pixelAt(double x, double y) {
    return {pixelCoordinate(x), pixelCoordinate(y)};
}

PickPoint clampToPickArea(double x, double y) {
    const PickPoint p = pixelAt(x, y);
    return {std::clamp(p.x, 0, kPickMax), std::clamp(p.y, 0, kPickMax)};
}

ColorValue colorUnderPoint(PickPoint point) {
    // A clamped y can still be 254 or 255, below the last row 253, and ends here. A clamped x
    // stops at 255, so only an unclamped point reaches the background column.
    if (point.x < 0 || point.y < 0 || point.y >= kPickAreaHeight)
        return kOutsidePickArea;
    if (point.x >= kColorBoxWidth)
        return kPickAreaBackground;
    return toColorValue(colorBoxImage().at(point.x, point.y));
}

PickBox::PickBox() : m_pixels(static_cast<std::size_t>(kPickAreaWidth) * kPickAreaHeight, kPickAreaBackground) {
    const ColorBox& box = colorBoxImage();
    for (int y = 0; y < kPickAreaHeight; ++y)
        for (int x = 0; x < kColorBoxWidth; ++x)
            m_pixels[static_cast<std::size_t>(y) * kPickAreaWidth + x] = toColorValue(box.at(x, y));
}

bool PickBox::inArea(int x, int y) {
    return x >= 0 && y >= 0 && x < kPickAreaWidth && y < kPickAreaHeight;
}

// Unchecked: the caller keeps x within 0–256 and y within 0–253.
ColorValue PickBox::pixel(int x, int y) const {
    return m_pixels[static_cast<std::size_t>(y) * kPickAreaWidth + x];
}

ColorValue PickBox::press(double x, double y) {
    if (m_markerShown)
        eraseMarker();
    const PickPoint p = pixelAt(x, y);
    m_markerX = p.x;
    m_markerY = p.y;
    sampleMarkerBackground();
    m_markerShown = true;
    return colorUnderPoint(clampToPickArea(x, y));
}

PickBox::Pick PickBox::release(double x, double y) {
    // A release without a press in between (two buttons held) finds its own circle on the box.
    eraseMarker();
    const PickPoint p = clampToPickArea(x, y);
    m_markerX = p.x;
    m_markerY = p.y;
    const ColorValue color = colorUnderPoint(p);
    // Has to run before paintMarker, or the saved square would hold the white ring and the next
    // erase would put it back.
    sampleMarkerBackground();
    paintMarker(p.x, p.y);
    return {p, color};
}

// The visitor gets references to both pixels and so decides which way to copy. With the marker at
// x 2, columns -3 to -1 are skipped, in saving and erasing alike.
template <typename Visit>
void PickBox::forEachMarkerPoint(Visit visit) {
    // Only the points of the square that lie in the drawing area.
    for (int i = 0; i < kMarkerSide; ++i)
        for (int j = 0; j < kMarkerSide; ++j) {
            const int x = m_markerX - kMarkerHalf + j;
            const int y = m_markerY - kMarkerHalf + i;
            if (inArea(x, y))
                visit(m_pixels[static_cast<std::size_t>(y) * kPickAreaWidth + x],
                      m_markerBackground[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)]);
        }
}

void PickBox::eraseMarker() {
    if (!m_markerPainted)
        return;
    forEachMarkerPoint([](ColorValue& pixel, ColorValue saved) { pixel = saved; });
    m_markerPainted = false;
}

void PickBox::sampleMarkerBackground() {
    if (m_markerShown)
        forEachMarkerPoint([](ColorValue pixel, ColorValue& saved) { saved = pixel; });
}

// Swapping and mirroring the three octant points gives 16 distinct pixels; repeated writes store
// the same white. The ring reaches 3 pixels from its centre, within the 5 that the saved square
// covers.
void PickBox::paintMarker(int centreX, int centreY) {
    constexpr ColorValue white = toColorValue(Rgb{255, 255, 255});
    for (const auto& [a, b] : kCircleOctant)
        for (const auto& [dx, dy] : {std::pair{a, b}, std::pair{b, a}})
            for (const int sx : {-1, 1})
                for (const int sy : {-1, 1}) {
                    const int x = centreX + sx * dx;
                    const int y = centreY + sy * dy;
                    if (inArea(x, y))
                        m_pixels[static_cast<std::size_t>(y) * kPickAreaWidth + x] = white;
                }
    m_markerPainted = true;
}

} // namespace vexlor
