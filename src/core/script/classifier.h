#pragma once

#include "core/script/grammar.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vexlor {

// One quoted piece of a line that the grammar cut into literals (not those of comments or of
// invalid lines).
struct FragmentSpan {
    std::uint32_t start = 0;                           // offset in the view text of the byte after the opening quote
    std::uint32_t length = 0;                          // bytes up to the closing quote (0 for "")
    FragmentClass fragmentClass = FragmentClass::Code; // Message, Title, CodeString, or Code ("[" or "]")
    friend bool operator==(const FragmentSpan&, const FragmentSpan&) = default;
};

struct ClassifiedText {
    std::vector<FragmentClass> classes;  // one per byte of the view text
    std::vector<FragmentSpan> fragments; // every quoted piece, in order
    PassResults results;
};

// The view text of a decoded script: its lines as splitLines cuts them, each followed by CR LF.
// When every line already ends in CR LF (the usual case) the source itself is returned, moved,
// without a copy.
std::string viewTextOf(std::string source);

// The line grammar, in one pass over a view text (every line followed by CR LF, no other CR or
// LF): the class of every byte and what the pass found, with the quoted pieces beside them. The
// tests hold it to a line-by-line reference. A text that breaks that form is still read without
// harm: a line ends at each LF, a CR just before it belongs to the break, and a last line without
// one has no break. Throws std::length_error for a text whose offsets do not fit the spans' 32 bits.
// `Skipped` leaves the pieces out, for a caller that needs only the classes: on a large script
// they are a good part of the pass's memory. `Alone` leaves the classes out (`classes` stays
// empty), for a caller that needs only where the literals are.
enum class SpanChoice : std::uint8_t { Collected, Skipped, Alone };
ClassifiedText classifyViewText(std::string_view viewText, const CommandLists& lists,
                                SpanChoice spans = SpanChoice::Collected);

} // namespace vexlor
