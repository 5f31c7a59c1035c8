#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace vexlor {

// The text as a player reads it: every "^" followed by six of "0-9A-H" (any case) removed,
// in one left-to-right scan.
std::string removeColor(std::string_view text);

// Whether the "^" at `caret` starts a colour code: six of "0-9A-H" (any case) follow it.
bool startsColorCode(std::string_view text, std::size_t caret);

} // namespace vexlor
