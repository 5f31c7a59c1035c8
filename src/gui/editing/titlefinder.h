#pragma once

#include <cstddef>
#include <string_view>

namespace vexlor {

// Whether two texts are equal without regard to letter case (also beyond ASCII).
bool equalNoCase(std::string_view a, std::string_view b);

// Whether `needle` occurs in `haystack`, without regard to letter case.
bool containsNoCase(std::string_view haystack, std::string_view needle);
// The byte offset of the first such occurrence, or npos.
std::size_t indexOfNoCase(std::string_view haystack, std::string_view needle);

} // namespace vexlor
