#include "color.h"

#include <algorithm>

namespace vexlor {

namespace {

// nearest(num / 255) for num >= 0; the fraction is k/255, never one half.
constexpr int nearestBy255(int num) {
    return (num + 127) / 255;
}

constexpr char kHexDigits[] = "0123456789ABCDEF";

void appendHexByte(std::string& out, unsigned value) {
    out += kHexDigits[(value >> 4) & 0xF];
    out += kHexDigits[value & 0xF];
}

} // namespace

ColorValue hslToRgb(std::int16_t hue, std::int32_t saturation, std::int32_t luminance, Rgb* components) {
    const int h = hue;
    Rgb c;
    if (h >= 0 && h <= kHueFullTurn) {
        // Out-of-range inputs are clamped: letting them through would wrap the bytes into
        // unrelated colours.
        const int l = std::clamp(luminance, 0, 255);
        const int s = std::clamp(saturation, 0, 255);
        const int m = nearestBy255((255 - s) * l);
        const int d = l - m;
        const auto rise = [d](int t) { return nearestBy255(d * t); };
        int r = 0;
        int g = 0;
        int b = 0;
        if (h <= 255) {
            r = l, g = m + rise(h), b = m;
        } else if (h <= 510) {
            r = l - rise(h - 255), g = l, b = m;
        } else if (h <= 765) {
            r = m, g = l, b = m + rise(h - 510);
        } else if (h <= 1020) {
            r = m, g = l - rise(h - 765), b = l;
        } else if (h <= 1275) {
            r = m + rise(h - 1020), g = m, b = l;
        } else {
            r = l, g = m, b = l - rise(h - 1275);
        }
        c = Rgb{static_cast<std::uint8_t>(r), static_cast<std::uint8_t>(g), static_cast<std::uint8_t>(b)};
    }
    if (components)
        *components = c;
    return toColorValue(c);
}

std::string rgbToHtmlColor(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    std::string out;
    out.reserve(7);
    out += '^';
    appendHexByte(out, r);
    appendHexByte(out, g);
    appendHexByte(out, b);
    return out;
}

std::string colorToHexCode(ColorValue color) {
    // Red first in the text, although the value keeps red in its lowest byte.
    const Rgb c = toRgb(color);
    std::string out;
    out.reserve(6);
    appendHexByte(out, c.r);
    appendHexByte(out, c.g);
    appendHexByte(out, c.b);
    return out;
}

} // namespace vexlor
