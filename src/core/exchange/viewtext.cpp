/*
 * Joins the lines that splitLines finds, closing each with kLineBreak.
 */
#include "exchange/viewtext.h"

#include "script/grammar.h"


namespace vexlor {

std::string viewTextOf(std::string_view source) {
    std::string out;
    // One spare byte per 16; shorter lines only cost a reallocation.
    out.reserve(source.size() + source.size() / 16 + kLineBreak.size());
    for (const std::string_view line : splitLines(source)) {
        out.append(line);
        out.append(kLineBreak);
    }
    return out;
}

} // namespace vexlor
