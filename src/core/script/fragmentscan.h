#pragma once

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
// class of the text's first byte, which no literal ever holds.
using QuoteTest = std::function<bool(std::int32_t position)>;
// contains(haystack, needle), equal(candidate, title): the text comparison of the caller.
using TextTest = std::function<bool(std::string_view, std::string_view)>;

struct StepResult {
    bool found = false;
    // The quote that opens the fragment found; the start when none was.
    std::int32_t Ini = 0;
    // The last position asked about, -1 when none was; where the caret goes when nothing
    // is current and nothing was found.
    std::int32_t examined = -1;
};

// From the quote `Ini` (0: from either end) to the next quote, forward or backward, whose
// following character is `reachable`, wrapping around the text once. A full circle that
// finds nothing leaves `Ini` where it was. The quote at the very end of the text is
// passed over: no character follows it. A start that is no quote (a stale one) also ends
// after one circle; a negative one finds nothing.
StepResult stepFragment(std::string_view text, std::int32_t Ini, bool forward, const QuoteTest& reachable);

struct SearchResult {
    bool found = false;
    // The opening quote of the literal found; the start when none was.
    std::int32_t xIni = 0;
    // Its closing quote, 0 when none was found.
    std::int32_t closing = 0;
    // What to select: the literal's text, a title's without its brackets.
    std::size_t start = 0;
    std::size_t length = 0;
};

// The next reachable literal after `xIni` in the given direction whose text `contains`
// `needle`, a title searched without its brackets (`isTitle` is asked only of a bracketed
// literal). The search does not wrap: forward it ends at the end of the text, backward at
// its start, and from 0 backward it finds nothing. A literal left open runs to the end of
// the text. The whole text is not looked at first: a caller that wants a quick miss does so.
SearchResult searchFragments(std::string_view text, std::int32_t xIni, bool forward, std::string_view needle,
                             const QuoteTest& reachable, const QuoteTest& isTitle, const TextTest& contains);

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

} // namespace vexlor
