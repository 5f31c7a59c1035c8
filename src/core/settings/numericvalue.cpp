#include "numericvalue.h"

#include <cmath>
#include <limits>

namespace vexlor {

double numericValue(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t'))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    double value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
        value = value * 10 + (text[i] - '0');
    if (i < text.size() && text[i] == '.') {
        double scale = 0.1;
        for (++i; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i, scale /= 10)
            value += (text[i] - '0') * scale;
    }
    return negative ? -value : value;
}

std::int16_t roundToInt16(double value) {
    // A huge stored number must not overflow the mode; it simply names no mode.
    constexpr double lo = std::numeric_limits<std::int16_t>::min();
    constexpr double hi = std::numeric_limits<std::int16_t>::max();
    const double rounded = std::nearbyint(value); // the default rounding mode: halves to even
    if (std::isnan(rounded))
        return 0;
    return static_cast<std::int16_t>(rounded < lo ? lo : (rounded > hi ? hi : rounded));
}

} // namespace vexlor
