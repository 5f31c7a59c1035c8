#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

namespace vexlor {

struct LongLine {
    std::size_t line = 0;   // from 1
    std::size_t length = 0; // bytes, without the line break
};

// The first line of `text` longer than `limit` bytes; lines end at LF, a CR before it not counted.
std::optional<LongLine> firstLineLongerThan(std::string_view text, std::size_t limit);

} // namespace vexlor
