#include "script/fragmentscan.h"

#include "script/fragments.h"

namespace vexlor {

namespace {

std::int32_t nextQuote(std::string_view text, std::int32_t pos, bool forward) {
    return forward ? firstQuoteAfter(text, pos) : lastQuoteBefore(text, pos);
}

// Whether a step from `previous` to `next` went past `start` without landing on it, 0 standing
// for the end of the text going forward and for its start going backward. Only a start that is
// no quote can be passed; without this a walk from there would circle for ever.
bool passedStart(bool forward, std::int32_t previous, std::int32_t next, std::int32_t start) {
    if (forward)
        return previous < start && (next > start || next == 0);
    return (previous > start || previous == 0) && next < start;
}

} // namespace

StepResult stepFragment(std::string_view text, std::int32_t Ini, bool forward, const QuoteTest& reachable) {
    StepResult result{false, Ini, -1};
    if (Ini < 0)
        return result;
    const std::int32_t start = Ini;
    std::int32_t at = start;
    while (true) {
        const std::int32_t previous = at;
        at = nextQuote(text, at, forward);
        if (at == previous || at == start || passedStart(forward, previous, at, start))
            return result;
        result.examined = at;
        // A quote that ends the text has no character after it to ask about.
        if (static_cast<std::size_t>(at) < text.size() && reachable(at)) {
            result.found = true;
            result.Ini = at;
            return result;
        }
    }
}

SearchResult searchFragments(std::string_view text, std::int32_t xIni, bool forward, std::string_view needle,
                             const QuoteTest& reachable, const QuoteTest& isTitle, const TextTest& contains) {
    SearchResult result;
    result.xIni = xIni;
    const std::int32_t start = xIni;
    std::int32_t at = start;
    while (true) {
        // Back at 0 the walk would wrap, and a search does not. The stop below ends it there
        // already, unless the start lies past every quote.
        if (at == 0 && at != start)
            return result;
        at = nextQuote(text, at, forward);
        if (forward ? at <= start : at >= start)
            return result;
        if (static_cast<std::size_t>(at) >= text.size() || !reachable(at))
            continue;
        const std::int32_t closing = firstQuoteAfter(text, at);
        const auto from = static_cast<std::size_t>(at);
        // A literal left open runs to the end of the text.
        const std::size_t end = closing > 0 ? static_cast<std::size_t>(closing) - 1 : text.size();
        std::string_view literal = text.substr(from, end - from);
        std::size_t selectFrom = from;
        // A title is searched without its brackets.
        if (isBracketed(literal) && isTitle(at)) {
            literal = literal.substr(1, literal.size() - 2);
            ++selectFrom;
        }
        if (contains(literal, needle)) {
            result.found = true;
            result.xIni = at;
            result.closing = closing;
            result.start = selectFrom;
            result.length = literal.size();
            return result;
        }
    }
}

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
