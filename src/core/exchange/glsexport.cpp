#include "core/exchange/glsexport.h"

#include "core/exchange/exchangepass.h"

#include <charconv>

namespace vexlor {

std::string exportGls(std::string_view viewText, const CommandLists& lists, std::size_t* recordCount) {
    std::string out;
    // Messages are a fraction of a script; this saves most of the regrowth.
    out.reserve(viewText.size() / 4);
    ExchangePass pass(lists);
    std::size_t counter = 0;
    const auto write = [&](std::string_view, std::string_view text) {
        ++counter;
        char digits[24];
        const auto [end, ec] = std::to_chars(digits, digits + sizeof digits, counter);
        (void)ec;
        out.append(digits, end);
        out.push_back(':');
        out.append(text);
        out.append(kLineBreak);
        return true;
    };
    std::size_t start = 0;
    for (;;) {
        const auto end = viewText.find(kLineBreak, start);
        const std::string_view line = viewText.substr(start, end == std::string_view::npos ? end : end - start);
        pass.walk(splitComment(line).proper, write);
        if (end == std::string_view::npos)
            break;
        start = end + kLineBreak.size();
    }
    if (recordCount)
        *recordCount = counter;
    return out;
}

} // namespace vexlor
