#pragma once

#include "core/check/translationcheck.h"
#include "core/script/grammar.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

namespace vexlor {

// A finding of the checks on one literal of a translated script.
struct ScriptFinding {
    std::size_t line = 0;      // 1-based, in the translated script
    CheckFinding finding;      // start and length inside the literal's text
    std::size_t textStart = 0; // the literal's text in the view text: the byte after its opening quote
    bool operator==(const ScriptFinding&) const = default;
};

// The size of a text in the script's code page, in bytes; 0 when it is unknown.
using EncodedSize = std::function<std::size_t(std::string_view)>;

// How the lines of a translated script pair with the original's.
enum class LinePairing : std::uint8_t {
    // As `po export --translated` pairs them: for a script translated by hand, whose lines moved.
    AsExport,
    // Line n with line n: for a script whose literals alone were replaced, as an import does.
    SameLines,
};

// The checks of every text a player reads in `translated` (a view text, every line followed by
// CR LF), and of the names the script uses, each against its source in `original` when there is
// one: lines pair as `pairing` says, and the literals of a paired line in order where both have
// as many. Then the checks that need the whole script: compare-consistency, title-consistency and
// color-leak, which need the original. Findings come in the order of the script.
std::vector<ScriptFinding> checkScript(
    std::string_view translated, const std::string_view* original, const CommandLists& lists,
    const CheckOptions& options, const EncodedSize& encodedSize = {}, LinePairing pairing = LinePairing::AsExport);

// A literal the checks of one text read: a text a player reads, or a name the script uses.
struct CheckedLiteral {
    std::size_t line = 0;  // 1-based
    std::string_view text; // into the view text
    LiteralContext context;
    std::size_t textStart = 0; // where `text` starts in the view text, the byte after its opening quote
};
std::vector<CheckedLiteral> checkedLiteralsOf(std::string_view viewText, const CommandLists& lists);

// Whether concat-space is on by default for a script in `codePage`: off for the code pages of
// languages that write no blanks between words.
bool concatSpaceByDefault(std::string_view codePage);

} // namespace vexlor
