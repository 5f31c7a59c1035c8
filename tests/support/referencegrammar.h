#pragma once

// The line grammar one line at a time, as it was first written: the reference that the
// differential test, the fuzzers and the benchmarks hold the classifier to. No program links it;
// the grammar the programs run is the classifier's.

#include "core/script/grammar.h"
#include "core/script/pieces.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vexlor {

// Context carried from one string literal to the next and from line to line.
struct GrammarState {
    std::string command;
    std::string prevCommand;
    std::int32_t stringIndex = 0;
};

std::string skipBlanks(std::string_view text);
std::string stripCode(std::string_view text, bool stripSemicolons);

// Code part before a string literal (index `partIndex` among the quote-separated parts).
void applyCodePart(std::string_view part, std::size_t partIndex, GrammarState& state, const CommandLists& lists);
// Code after the last quote of a line: a trailing ";" ends the statement.
void applyTail(std::string_view tail, GrammarState& state);

// Cuts one line (without its terminator) into pieces, appending them to `out`, and advances
// the state and the pass results. The pieces concatenate back to the line plus a line break.
void parseLine(std::string_view line, GrammarState& state, PassResults& results, const CommandLists& lists,
               std::vector<Piece>& out);

// A whole script as the view shows it: every line followed by CR LF, one class per byte.
struct RenderedScript {
    std::string text;
    std::vector<FragmentClass> classes;
    PassResults results;
};

// Runs parseLine over the lines of `source` (split as a text reader splits them).
RenderedScript renderScript(std::string_view source, const CommandLists& lists);

} // namespace vexlor
