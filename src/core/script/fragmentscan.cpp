#include "fragmentscan.h"

#include "core/script/fragments.h"

namespace vexlor {

TitleMatch findQuotedTitle(std::string_view text, std::string_view title, std::size_t from, const TextTest& equal) {
    constexpr std::string_view kOpen = "\"[";
    for (std::size_t at = text.find(kOpen, from); at != std::string_view::npos; at = text.find(kOpen, at + 1)) {
        // A title holds no quote, so its closing quote is the next one.
        const std::size_t close = text.find('"', at + 2);
        if (close == std::string_view::npos)
            break;
        if (close < at + 3 || text[close - 1] != ']')
            continue;
        const std::size_t start = at + 2;
        const std::size_t length = close - 1 - start;
        if (equal(text.substr(start, length), title))
            return TitleMatch{start, length, true};
    }
    return {};
}

std::vector<TitleMatch> findQuotedTitles(std::string_view text, std::string_view title, const TextTest& equal) {
    std::vector<TitleMatch> matches;
    // After the closing quote: "]" ends the title and the quote follows it.
    for (TitleMatch m = findQuotedTitle(text, title, 0, equal); m;
         m = findQuotedTitle(text, title, m.textStart + m.textLength + 2, equal))
        matches.push_back(m);
    return matches;
}

} // namespace vexlor
