/*
 * Numbers the script's message texts in walk order and writes each as one record, using the same
 * pass as the import so that both agree on which literals count.
 */
#include "glsexport.h"

#include "core/exchange/exchangepass.h"

#include <charconv>

namespace vexlor {

std::string exportGls(std::string_view viewText, const CommandLists& lists, std::size_t* recordCount) {
    std::string out;
    // Messages are a fraction of a script; this saves most of the regrowth.
    out.reserve(viewText.size() / 4);
    ExchangePass pass(viewText, lists);
    std::size_t counter = 0;
    pass.walkTo(viewText.size(), [&](std::string_view, std::string_view text) {
        ++counter;
        // A 64-bit counter has at most 20 digits, so to_chars cannot run out of room and its error
        // code can be ignored.
        char digits[24];
        const auto [end, ec] = std::to_chars(digits, digits + sizeof digits, counter);
        (void)ec;
        out.append(digits, end);
        out.push_back(':');
        out.append(text);
        out.append(kLineBreak);
        return true;
    });
    if (recordCount)
        *recordCount = counter;
    return out;
}

} // namespace vexlor
