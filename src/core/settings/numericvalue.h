#pragma once

#include <cstdint>
#include <string_view>

namespace vexlor {

// The number written at the start of a text, ignoring what follows: leading blanks, a sign,
// digits and a decimal part. A text without a leading number gives 0.
double numericValue(std::string_view text);

// Rounded to the nearest integer, halves to the even neighbour, held within 16 bits.
std::int16_t roundToInt16(double value);

} // namespace vexlor
