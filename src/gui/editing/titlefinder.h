#pragma once

#include <cstddef>
#include <string_view>

namespace vexlor {

// Where `"[title]"` occurs: the title text between the brackets.
struct TitleMatch {
    std::size_t textStart = 0;
    std::size_t textLength = 0;
    bool found = false;
    explicit operator bool() const { return found; }
};

// The first `"[` + title + `]"` at or after byte `from`, the title compared without regard to
// letter case (also beyond ASCII).
TitleMatch findQuotedTitle(std::string_view text, std::string_view title, std::size_t from);

// Whether `needle` occurs in `haystack`, without regard to letter case.
bool containsNoCase(std::string_view haystack, std::string_view needle);
// The byte offset of the first such occurrence, or npos.
std::size_t indexOfNoCase(std::string_view haystack, std::string_view needle);

} // namespace vexlor
