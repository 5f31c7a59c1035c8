#pragma once

#include <cstddef>
#include <string_view>

namespace vexlor {

// Whether two texts are equal without regard to letter case (also beyond ASCII).
bool equalNoCase(std::string_view a, std::string_view b);

// Whether `needle` occurs in `haystack`, without regard to letter case.
bool containsNoCase(std::string_view haystack, std::string_view needle);
// Whether folding ASCII letters alone finds `needle` in `text` wherever containsNoCase would:
// a needle of ASCII only, in a text without the two letters that fold to ASCII ones (the
// Kelvin sign to k, the long s to s) where the needle has a k or an s.
bool foldsAsAscii(std::string_view text, std::string_view needle);
// The byte offset of the first such occurrence, or npos.
std::size_t indexOfNoCase(std::string_view haystack, std::string_view needle);

} // namespace vexlor
