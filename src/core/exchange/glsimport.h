#pragma once

#include "core/script/grammar.h"
#include "core/script/writeplan.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vexlor {

// The record lines of a GLS text. CR LF, LF and CR all end a line, so a file edited anywhere
// reads the same; when the text ends with a break, the last element is the empty remainder after
// it. Never empty: "" is one empty record line.
std::vector<std::string_view> splitRecordLines(std::string_view glsText);

// Everything after the first ":" of a record line, unchanged; none when the line has no ":".
std::optional<std::string_view> recordText(std::string_view recordLine);

enum class MergeOutcome : std::uint8_t {
    Merged,
    // A literal needed a record line that has no ":".
    BadRecord,
    // A literal needed a record after the last line of a GLS text that does not end with a break.
    MissingRecord,
    // The GLS text is empty, but the script has messages for it.
    EmptyGls,
    // A record text would end in a run of backslashes of another parity than the literal it
    // replaces, so the server would read the closing quote differently.
    TrailingBackslash,
};

// Where one record went.
struct MergedRecord {
    std::size_t glsLine = 0;    // 1-based line of the GLS text
    std::size_t scriptLine = 0; // 1-based script line whose literal it replaced
    // The literal's contents in the view text, and the record text put there: a view into the
    // GLS text, valid while it is, or into the result's `texts` for a record that held a '"'.
    std::size_t viewOffset = 0;
    std::size_t viewLength = 0;
    std::string_view text;
};

struct MergeResult {
    MergeOutcome outcome = MergeOutcome::Merged;
    // The merged script, lines joined by CR LF; empty unless merged.
    std::string text;
    // Every record used, in order.
    std::vector<MergedRecord> records;
    // The record texts whose '"' became '\'', as they went into the script; a deque, so that the
    // views into them stay valid as it grows and when the result is moved (not copied).
    std::deque<std::string> texts;
    // How many '"' of the records used became '\''.
    std::size_t quotesTurned = 0;
    // Script lines (1-based) where a record puts a "//": the grammar cuts the line there, and it
    // reads as an invalid line with an odd number of quotes.
    std::vector<std::size_t> unbalancedLines;
    // On failure: the GLS line that was bad (BadRecord, TrailingBackslash) or the last one,
    // already used (MissingRecord), and the script line that needed it (for EmptyGls, the first
    // script line with a message); both 1-based.
    std::size_t glsLine = 0;
    std::size_t scriptLine = 0;

    bool ok() const { return outcome == MergeOutcome::Merged; }
};

// Merges the records of `glsText` into the script: every literal that exportGls writes gets, in
// order, the text of the next record line, every '"' of it turned into '\'' (a quote would end
// the literal); the number before the colon is not read. A record whose text would change the
// parity of the literal's trailing backslashes is refused. Lines are
// taken while both script lines and records remain, so surplus records are ignored and the rest
// of a script whose records ran out at the end of a line stays as it was. A last record line
// counts whether or not a break ends it. An empty GLS text
// merges only into a script without messages, as its export gives one. `viewText` is the
// script as the view holds it, every line followed by CR LF.
MergeResult mergeGls(std::string_view viewText, std::string_view glsText, const CommandLists& lists);

// The literals a merge replaced, for writing the script back with everything else as it was read.
std::vector<LiteralReplacement> literalReplacements(const MergeResult& merged);

} // namespace vexlor
