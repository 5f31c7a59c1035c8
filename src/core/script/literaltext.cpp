/*
 * Compares how two texts end by counting their trailing backslashes.
 */
#include "literaltext.h"

namespace vexlor {

bool endsInOddBackslashRun(std::string_view text) {
    const std::size_t last = text.find_last_not_of('\\');
    // Text made only of backslashes is all run; empty text has run 0, which is even.
    const std::size_t run = last == std::string_view::npos ? text.size() : text.size() - last - 1;
    return run % 2 == 1;
}

bool trailingBackslashesMatch(std::string_view oldText, std::string_view newText) {
    return endsInOddBackslashRun(oldText) == endsInOddBackslashRun(newText);
}

} // namespace vexlor
