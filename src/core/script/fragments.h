#pragma once

#include "core/script/grammar.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace vexlor {

// Positions count the bytes of the view's text from 1; 0 stands for none. The quote at
// position p is followed by caret offset p, so a found position is directly a caret offset.
// The scans below take and give the `value` of a OneBasedQuotePosition.

// Where a quote stands, counted from 1: the quote at byte offset q of the view text is at
// position q + 1, and 0 stands for none. The count from 1 is kept because it makes a position
// two offsets at once: the quote's own (quoteOffset) and
// that of the first byte after it (textOffset), where a literal's text and the caret after the
// quote begin. Every other position and offset in the program counts from 0; the name says
// that this one does not, so that it is never taken for a byte offset.
struct OneBasedQuotePosition {
    std::int32_t value = 0;

    // The 0-based byte offset of the quote itself.
    constexpr std::int32_t quoteOffset() const { return value - 1; }
    // The 0-based byte offset of the byte after the quote: a literal's first byte, or its closing quote.
    constexpr std::int32_t textOffset() const { return value; }
    friend constexpr bool operator==(OneBasedQuotePosition, OneBasedQuotePosition) = default;
};

// The first quote after position `pos` (from the start when `pos` is 0), or 0.
std::int32_t firstQuoteAfter(std::string_view text, std::int32_t pos);
// The last quote before position `pos`, or 0; from 0 it is the last quote of the whole text,
// so a backward walk wraps around.
std::int32_t lastQuoteBefore(std::string_view text, std::int32_t pos);
// The last quote at or before position `pos`, or 0.
std::int32_t lastQuoteAtOrBefore(std::string_view text, std::int32_t pos);

// A text that begins with "[" and ends with "]": a title, shown and searched without them.
inline bool isBracketed(std::string_view text) {
    return text.size() >= 2 && text.front() == '[' && text.back() == ']';
}

// A place in a line that an edit of the line's literals does not move: the quote-separated
// piece it lies in and how far into it. Edits keep every quote, so the piece is there after one.
struct PiecePlace {
    std::size_t piece = 0;
    std::size_t offset = 0;
};
PiecePlace piecePlaceIn(std::string_view line, std::size_t column);
// The column of `place` in `line`, no further than the end of its piece.
std::size_t columnOf(std::string_view line, const PiecePlace& place);

// Modifier mask of a key: Shift 1, Ctrl 2, Alt 4.
inline constexpr int kShiftMask = 1;
inline constexpr int kCtrlMask = 2;
inline constexpr int kAltMask = 4;

// The navigation modes, as the setting "NavMode" stores them: messages; and titles; and code
// strings; everything players read (messages, titles and the menu options among the code strings).
inline constexpr int kNavModeMessages = 0;
inline constexpr int kNavModeTitles = 1;
inline constexpr int kNavModeCode = 2;
inline constexpr int kNavModePlayer = 3;

// Whether a step may stop at a fragment of class `c`, `menuOption` when it is a code string
// that a player reads as a menu option. A script with code strings but no messages widens the
// reach to titles and code strings in every mode.
bool isReachable(FragmentClass c, bool menuOption, int navMode, int modifierMask, bool hasText, bool hasCode);

// Byte search folding ASCII letters only; npos when absent.
std::size_t findAsciiNoCase(std::string_view haystack, std::string_view needle, std::size_t from = 0);

// The occurrences of a non-empty needle one after another, as findAsciiNoCase finds them, in
// one pass: the next candidate for the first byte in each case is remembered between calls,
// so a rare capital is not looked for again from every occurrence of the small letter.
class AsciiNoCaseOccurrences {
public:
    AsciiNoCaseOccurrences(std::string_view haystack, std::string_view needle, std::size_t from);
    // The next occurrence (overlapping ones included), npos after the last.
    std::size_t next();

private:
    std::string_view m_haystack;
    std::string_view m_needle;
    std::string_view m_starts;
    char m_lower = 0;
    char m_upper = 0;
    bool m_letter = false;
    std::size_t m_nextLower = std::string_view::npos;
    std::size_t m_nextUpper = std::string_view::npos;
};
bool isAscii(std::string_view text);

} // namespace vexlor
