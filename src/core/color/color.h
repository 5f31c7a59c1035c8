#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace vexlor {

// A colour value in the packed layout 0x00BBGGRR: red in the lowest byte.
using ColorValue = std::uint32_t;

struct Rgb {
    std::uint8_t r = 0;
    std::uint8_t g = 0;
    std::uint8_t b = 0;
    friend bool operator==(const Rgb&, const Rgb&) = default;
};

constexpr ColorValue toColorValue(Rgb c) {
    return ColorValue{c.r} | (ColorValue{c.g} << 8) | (ColorValue{c.b} << 16);
}
constexpr Rgb toRgb(ColorValue v) {
    return Rgb{static_cast<std::uint8_t>(v & 0xFF), static_cast<std::uint8_t>((v >> 8) & 0xFF),
               static_cast<std::uint8_t>((v >> 16) & 0xFF)};
}

inline constexpr int kHueFullTurn = 1530;

// Hue 0–1530 (a full turn), saturation and luminance 0–255; luminance is the largest
// component. A hue outside the circle gives black.
ColorValue hslToRgb(std::int16_t hue, std::int32_t saturation, std::int32_t luminance, Rgb* components = nullptr);

// "^RRGGBB", the in-message colour code.
std::string rgbToHtmlColor(std::uint8_t r, std::uint8_t g, std::uint8_t b);
// "RRGGBB" of a colour value.
std::string colorToHexCode(ColorValue color);

inline constexpr int kColorBoxWidth = 256;
inline constexpr int kColorBoxHeight = 255;

// Hue of a row of the colour box (six bands of 42/43 rows); a row outside the box takes its
// nearest edge row.
std::int16_t colorBoxRowHue(int row);
// Grey level of a row of the grey strip: black at the top, white at the bottom.
std::uint8_t colorBoxGreyLevel(int row);

struct ColorBox {
    // Row-major, kColorBoxWidth × kColorBoxHeight.
    std::array<Rgb, static_cast<std::size_t>(kColorBoxWidth) * kColorBoxHeight> pixels{};
    Rgb at(int x, int y) const { return pixels[static_cast<std::size_t>(y) * kColorBoxWidth + x]; }
};

// The fixed raster the picker shows; built once.
const ColorBox& colorBoxImage();

} // namespace vexlor
