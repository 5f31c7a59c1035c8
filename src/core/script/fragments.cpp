/*
 * Finds quotes by their 1-based positions, decides which fragment classes a step may stop at,
 * searches bytes with ASCII case folded, and converts columns to and from quote-separated pieces.
 * The quote scans share one convention: 0 means none, and a position doubles as the index just
 * past its quote. The functions keep no state between calls; only the occurrence search does,
 * remembering its next candidates.
 */
#include "fragments.h"

#include <algorithm>

namespace vexlor {

namespace {

constexpr char kQuote = '"';

constexpr unsigned char foldAscii(unsigned char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<unsigned char>(c + ('a' - 'A')) : c;
}

std::int32_t toPosition(std::size_t index) {
    return index == std::string_view::npos ? 0 : static_cast<std::int32_t>(index + 1);
}

} // namespace

std::int32_t firstQuoteAfter(std::string_view text, std::int32_t pos) {
    if (pos < 0 || static_cast<std::size_t>(pos) >= text.size())
        return 0;
    // Position `pos` is also the index after that quote, so the quote itself is skipped: in
    // `a"b"`, 2 searches from index 2 and gives 4.
    return toPosition(text.find(kQuote, static_cast<std::size_t>(pos)));
}

std::int32_t lastQuoteBefore(std::string_view text, std::int32_t pos) {
    if (pos == 0)
        return toPosition(text.rfind(kQuote));
    // Nothing stands before position 1, and subtracting 2 below would wrap to a huge index.
    if (pos <= 1)
        return 0;
    return toPosition(text.rfind(kQuote, static_cast<std::size_t>(pos) - 2));
}

std::int32_t lastQuoteAtOrBefore(std::string_view text, std::int32_t pos) {
    if (pos <= 0 || text.empty())
        return 0;
    return toPosition(text.rfind(kQuote, static_cast<std::size_t>(pos) - 1));
}

bool isReachable(FragmentClass c, bool menuOption, int navMode, int modifierMask, bool hasText, bool hasCode) {
    const bool codeOnly = hasCode && !hasText;
    switch (c) {
    case FragmentClass::Message: return true;
    // The mask must equal Shift exactly, so Shift with Ctrl does not widen the reach.
    case FragmentClass::Title: return navMode >= kNavModeTitles || modifierMask == kShiftMask || codeOnly;
    case FragmentClass::CodeString:
        return navMode == kNavModeCode || (navMode == kNavModePlayer && menuOption) || modifierMask == kCtrlMask
            || codeOnly;
    default: return false;
    }
}

std::size_t findAsciiNoCase(std::string_view haystack, std::string_view needle, std::size_t from) {
    if (needle.empty())
        return from <= haystack.size() ? from : std::string_view::npos;
    return AsciiNoCaseOccurrences(haystack, needle, from).next();
}

AsciiNoCaseOccurrences::AsciiNoCaseOccurrences(std::string_view haystack, std::string_view needle, std::size_t from)
    : m_haystack(haystack), m_needle(needle) {
    // Both candidates stay npos, so `next` reports the end at once; the subtraction below also
    // needs a needle no longer than the haystack.
    if (needle.empty() || needle.size() > haystack.size())
        return;
    const auto first = foldAscii(static_cast<unsigned char>(needle.front()));
    m_letter = first >= 'a' && first <= 'z';
    m_lower = static_cast<char>(first);
    m_upper = static_cast<char>(m_letter ? first - ('a' - 'A') : first);
    // Only starts that leave room for the whole needle: 10 bytes and a needle of 3 give starts 0
    // to 7, which keeps `i + k` in range.
    m_starts = haystack.substr(0, haystack.size() - needle.size() + 1);
    m_nextLower = m_starts.find(m_lower, from);
    m_nextUpper = m_letter ? m_starts.find(m_upper, from) : std::string_view::npos;
}

std::size_t AsciiNoCaseOccurrences::next() {
    while (true) {
        const std::size_t i = std::min(m_nextLower, m_nextUpper);
        if (i == std::string_view::npos)
            return std::string_view::npos;
        // Moving on before the comparison lets the next call resume at `i + 1`, so "aa" is found
        // in "aaa" at 0 and 1.
        if (i == m_nextLower)
            m_nextLower = m_starts.find(m_lower, i + 1);
        if (i == m_nextUpper)
            m_nextUpper = m_starts.find(m_upper, i + 1);
        std::size_t k = 1;
        while (k < m_needle.size()
               && foldAscii(static_cast<unsigned char>(m_haystack[i + k]))
                      == foldAscii(static_cast<unsigned char>(m_needle[k])))
            ++k;
        if (k == m_needle.size())
            return i;
    }
}

bool isAscii(std::string_view text) {
    for (const char c : text) {
        if (static_cast<unsigned char>(c) >= 0x80)
            return false;
    }
    return true;
}

PiecePlace piecePlaceIn(std::string_view line, std::size_t column) {
    column = std::min(column, line.size());
    PiecePlace place;
    std::size_t pieceStart = 0;
    // A quote at `column` itself still ends the piece before it.
    for (std::size_t quote = line.find('"'); quote != std::string_view::npos && quote < column;
         quote = line.find('"', quote + 1)) {
        ++place.piece;
        pieceStart = quote + 1;
    }
    place.offset = column - pieceStart;
    return place;
}

std::size_t columnOf(std::string_view line, const PiecePlace& place) {
    std::size_t pieceStart = 0;
    for (std::size_t k = 0; k < place.piece; ++k) {
        const std::size_t quote = line.find('"', pieceStart);
        if (quote == std::string_view::npos)
            return line.size();
        pieceStart = quote + 1;
    }
    // A piece that became shorter clamps to its closing quote: piece 1, offset 1 in `mes "";`
    // gives column 5, not 6.
    const std::size_t pieceEnd = std::min(line.find('"', pieceStart), line.size());
    return std::min(pieceStart + place.offset, pieceEnd);
}

} // namespace vexlor
