#include "exchange/viewtext.h"

#include "script/grammar.h"

namespace vexlor {

std::string viewTextOf(std::string_view source) {
    const std::vector<std::string_view> lines = splitLines(source);
    std::string out;
    out.reserve(source.size() + lines.size() * kLineBreak.size());
    for (const std::string_view line : lines) {
        out.append(line);
        out.append(kLineBreak);
    }
    return out;
}

} // namespace vexlor
