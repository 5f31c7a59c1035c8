#pragma once

#include "core/script/fragments.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

namespace vexlor {

// The scans that move from one string literal to another. Positions are those of
// fragments.h: 1-based byte positions of quotes in the view's UTF-8 text, 0 for none.
// What only the view knows (the class of a character) comes in through callbacks.

// Asked of the quote at `position`: true when the character after it is of a class that the
// question wants. The walks wrap through 0 and ask it of 0 as well: the view answers with the
// class of the text's first byte, which no literal ever holds. The step and the search take
// any callable of this shape; they run once per quote, so they are templates, not calls
// through a std::function.
using QuoteTest = std::function<bool(std::int32_t position)>;
// contains(haystack, needle), equal(candidate, title): the text comparison of the caller.
using TextTest = std::function<bool(std::string_view, std::string_view)>;

struct StepResult {
    bool found = false;
    // The quote that opens the fragment found; the start when none was.
    std::int32_t opening = 0;
    // The last position asked about, -1 when none was; where the caret goes when nothing
    // is current and nothing was found.
    std::int32_t examined = -1;
};

// From the quote `startQuote` (0: from either end) to the next quote, forward or backward, whose
// following character is `reachable`, wrapping around the text once. A full circle that
// finds nothing leaves `startQuote` where it was. The quote at the very end of the text is
// passed over: no character follows it. A start that is no quote (a stale one) also ends
// after one circle; a negative one finds nothing.
template <typename Reachable>
StepResult stepFragment(std::string_view text, std::int32_t startQuote, bool forward, Reachable&& reachable);

struct SearchResult {
    bool found = false;
    // The opening quote of the literal found; the start when none was.
    std::int32_t opening = 0;
    // Its closing quote, 0 when none was found.
    std::int32_t closing = 0;
    // What to select: the literal's text, a title's without its brackets.
    std::size_t start = 0;
    std::size_t length = 0;
};

// The next reachable literal after `startQuote` in the given direction whose text `contains`
// `needle`, a title searched without its brackets (`isTitle` is asked only of a bracketed
// literal). The search does not wrap: forward it ends at the end of the text, backward at
// its start, and from 0 backward it finds nothing. A literal left open runs to the end of
// the text. The whole text is not looked at first: a caller that wants a quick miss does so.
template <typename Reachable, typename IsTitle, typename Contains>
SearchResult searchFragments(std::string_view text, std::int32_t startQuote, bool forward, std::string_view needle,
                             Reachable&& reachable, IsTitle&& isTitle, Contains&& contains);

// The same search as searchFragments with ASCII letter case folded, made from the needle's
// occurrences instead of a walk over every quote: one scan of the text for the needle, each
// occurrence checked against the literal around it. For a needle that ASCII folding finds
// wherever the caller's comparison would (the caller decides); an empty needle is for
// searchFragments.
template <typename Reachable, typename IsTitle>
SearchResult searchFragmentOccurrences(std::string_view text, std::int32_t startQuote, bool forward,
                                       std::string_view needle, Reachable&& reachable, IsTitle&& isTitle);

// Where `"[title]"` occurs: the title text between the brackets.
struct TitleMatch {
    std::size_t textStart = 0;
    std::size_t textLength = 0;
    bool found = false;
    explicit operator bool() const { return found; }
};

// The first `"[` + title + `]"` at or after byte `from` whose title is `equal` to `title`.
// Quotes are not paired up: a closing quote followed by "[" reads as an opening one.
TitleMatch findQuotedTitle(std::string_view text, std::string_view title, std::size_t from, const TextTest& equal);
// Every such occurrence, in order, each looked for after the closing quote of the one before:
// the occurrences as they stand before any of them is replaced.
std::vector<TitleMatch> findQuotedTitles(std::string_view text, std::string_view title, const TextTest& equal);

namespace scan_detail {

inline std::int32_t nextQuote(std::string_view text, std::int32_t pos, bool forward) {
    return forward ? firstQuoteAfter(text, pos) : lastQuoteBefore(text, pos);
}

// Whether a step from `previous` to `next` went past `start` without landing on it, 0 standing
// for the end of the text going forward and for its start going backward. Only a start that is
// no quote can be passed; without this a walk from there would circle for ever.
inline bool passedStart(bool forward, std::int32_t previous, std::int32_t next, std::int32_t start) {
    if (forward)
        return previous < start && (next > start || next == 0);
    return (previous > start || previous == 0) && next < start;
}

} // namespace scan_detail

template <typename Reachable>
StepResult stepFragment(std::string_view text, std::int32_t startQuote, bool forward, Reachable&& reachable) {
    StepResult result{false, startQuote, -1};
    if (startQuote < 0)
        return result;
    const std::int32_t start = startQuote;
    std::int32_t at = start;
    while (true) {
        const std::int32_t previous = at;
        at = scan_detail::nextQuote(text, at, forward);
        if (at == previous || at == start || scan_detail::passedStart(forward, previous, at, start))
            return result;
        result.examined = at;
        // A quote that ends the text has no character after it to ask about.
        if (static_cast<std::size_t>(at) < text.size() && reachable(at)) {
            result.found = true;
            result.opening = at;
            return result;
        }
    }
}

template <typename Reachable, typename IsTitle, typename Contains>
SearchResult searchFragments(std::string_view text, std::int32_t startQuote, bool forward, std::string_view needle,
                             Reachable&& reachable, IsTitle&& isTitle, Contains&& contains) {
    SearchResult result;
    result.opening = startQuote;
    const std::int32_t start = startQuote;
    std::int32_t at = start;
    while (true) {
        // Back at 0 the walk would wrap, and a search does not. The stop below ends it there
        // already, unless the start lies past every quote.
        if (at == 0 && at != start)
            return result;
        at = scan_detail::nextQuote(text, at, forward);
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
            result.opening = at;
            result.closing = closing;
            result.start = selectFrom;
            result.length = literal.size();
            return result;
        }
    }
}

template <typename Reachable, typename IsTitle>
SearchResult searchFragmentOccurrences(std::string_view text, std::int32_t startQuote, bool forward,
                                       std::string_view needle, Reachable&& reachable, IsTitle&& isTitle) {
    SearchResult found;
    found.opening = startQuote;
    if (needle.empty() || (!forward && startQuote <= 0))
        return found;
    // Forward, the first literal that opens after startQuote; backward, the last that opens before it.
    const std::size_t from = forward ? static_cast<std::size_t>(std::max(startQuote, 0)) : 0;
    AsciiNoCaseOccurrences occurrences(text, needle, from);
    for (std::size_t hit = occurrences.next(); hit != std::string_view::npos; hit = occurrences.next()) {
        // The quote before the occurrence opens the literal it stands in, if any does.
        const std::size_t opening = hit == 0 ? std::string_view::npos : text.rfind('"', hit - 1);
        if (opening == std::string_view::npos)
            continue;
        const auto at = static_cast<std::int32_t>(opening + 1);
        if (forward ? at <= startQuote : at >= startQuote) {
            if (forward)
                continue;
            break;
        }
        if (!reachable(at))
            continue;
        const std::size_t close = text.find('"', opening + 1);
        std::size_t start = opening + 1;
        std::size_t length = (close == std::string_view::npos ? text.size() : close) - start;
        // A title is searched without its brackets.
        if (isBracketed(text.substr(start, length)) && isTitle(at)) {
            ++start;
            length -= 2;
        }
        if (hit < start || hit + needle.size() > start + length)
            continue;
        found.found = true;
        found.opening = at;
        found.closing = close == std::string_view::npos ? 0 : static_cast<std::int32_t>(close + 1);
        found.start = start;
        found.length = length;
        if (forward)
            return found;
    }
    return found;
}

} // namespace vexlor
