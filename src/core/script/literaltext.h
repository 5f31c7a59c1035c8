#pragma once

#include <string_view>

namespace vexlor {

// Whether `newText` may take the place of `oldText` between a literal's quotes: the run of
// backslashes each ends in must be odd in both or even in both. The server reads a quote after
// an odd run as escaped, so a changed parity moves where the literal ends and breaks the line.
bool trailingBackslashesMatch(std::string_view oldText, std::string_view newText);

// Whether a text ends in an odd run of backslashes, the last of which escapes the quote after it.
bool endsInOddBackslashRun(std::string_view text);

} // namespace vexlor
