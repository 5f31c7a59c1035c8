#pragma once

#include <string>
#include <string_view>

namespace vexlor {

// The text as a player reads it: every "^" followed by six of "0-9A-H" (any case) removed,
// in one left-to-right scan.
std::string removeColor(std::string_view text);

} // namespace vexlor
