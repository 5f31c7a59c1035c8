#pragma once

#include "core/color/color.h"

#include <array>
#include <cstdint>
#include <vector>

namespace vexlor {

// The picker's drawing area: the colour box from its top-left corner, one column wider (plain
// background) and one row shorter than the image.
inline constexpr int kPickAreaWidth = kColorBoxWidth + 1;
inline constexpr int kPickAreaHeight = kColorBoxHeight - 1;
inline constexpr ColorValue kPickAreaBackground = toColorValue(Rgb{224, 224, 224});
// What a point below the drawing area reads as: red 1, so that it is never taken for black.
inline constexpr ColorValue kOutsidePickArea = 1;
// Points are clamped to this range on each axis before anything reads them.
inline constexpr int kPickMax = 255;

struct PickPoint {
    int x = 0;
    int y = 0;
    friend bool operator==(const PickPoint&, const PickPoint&) = default;
};

// The pixel that holds a pointer position.
PickPoint pixelAt(double x, double y);
// The pixel at a pointer position, each coordinate clamped to 0–255.
PickPoint clampToPickArea(double x, double y);
// The colour of the box at a clamped point; rows below the drawing area read as kOutsidePickArea.
ColorValue colorUnderPoint(PickPoint point);

// The drawing area as the user sees it: the box with the marker of the last pick on it. The
// marker's 11 × 11 background is saved before it is drawn and put back before the next press.
class PickBox {
public:
    struct Pick {
        PickPoint point;
        ColorValue color = 0;
    };

    PickBox();

    // Row-major, kPickAreaWidth × kPickAreaHeight.
    const std::vector<ColorValue>& pixels() const { return m_pixels; }
    ColorValue pixel(int x, int y) const;

    // A button goes down: the old marker goes away. Returns the swatch colour.
    ColorValue press(double x, double y);
    // The button comes up: the colour under the clamped point is the pick, and the marker is
    // drawn there.
    Pick release(double x, double y);

    bool markerShown() const { return m_markerShown; }
    PickPoint marker() const { return {m_markerX, m_markerY}; }

    static constexpr int kMarkerHalf = 5;
    static constexpr int kMarkerSide = 2 * kMarkerHalf + 1;
    static constexpr int kMarkerRadius = 3;

private:
    static bool inArea(int x, int y);
    // Calls visit(box pixel, saved pixel) for each point of the marker square.
    template <typename Visit>
    void forEachMarkerPoint(Visit visit);
    void eraseMarker();
    void sampleMarkerBackground();
    void paintMarker(int centreX, int centreY);

    std::vector<ColorValue> m_pixels;
    bool m_markerShown = false;
    // Whether the circle is on the box now; a second button's press or release must not erase
    // or sample twice.
    bool m_markerPainted = false;
    int m_markerX = 0;
    int m_markerY = 0;
    // Indexed [row offset][column offset].
    std::array<std::array<ColorValue, kMarkerSide>, kMarkerSide> m_markerBackground{};
};

} // namespace vexlor
