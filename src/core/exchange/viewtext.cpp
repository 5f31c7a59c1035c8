#include "exchange/viewtext.h"

#include "script/grammar.h"

#include <algorithm>

namespace vexlor {

std::string viewTextOf(std::string_view source) {
    std::string out;
    out.reserve(source.size() + source.size() / 16 + kLineBreak.size());
    const auto isBreak = [](char c) { return c == '\r' || c == '\n'; };
    auto at = source.begin();
    while (at != source.end()) {
        const auto end = std::find_if(at, source.end(), isBreak);
        out.append(at, end);
        out.append(kLineBreak);
        if (end == source.end())
            break;
        at = end + 1;
        if (*end == '\r' && at != source.end() && *at == '\n')
            ++at;
    }
    return out;
}

} // namespace vexlor
