#pragma once

#include "core/check/translationcheck.h"
#include "core/exchange/poimport.h"
#include "core/script/grammar.h"

#include <cstddef>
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

// The checks of every text a player reads in `translated` (a view text, every line followed by
// CR LF), and of the names the script uses, each against its source in `original` when there is
// one: lines pair as `po export --translated` pairs them, and the literals of a paired line in
// order. Then the checks that need the whole script: compare-consistency, title-consistency and
// color-leak, which need the original. Findings come in the order of the script.
std::vector<ScriptFinding> checkScript(std::string_view translated, const std::string_view* original,
                                       const CommandLists& lists, const CheckOptions& options,
                                       const EncodedSize& encodedSize = {});

// A literal the checks of one text read: a text a player reads, or a name the script uses.
struct CheckedLiteral {
    std::size_t line = 0;  // 1-based
    std::string_view text; // into the view text
    LiteralContext context;
    std::size_t textStart = 0; // where `text` starts in the view text, the byte after its opening quote
};
std::vector<CheckedLiteral> checkedLiteralsOf(std::string_view viewText, const CommandLists& lists);

// The checks of the translations a PO file gives the texts of `viewText`, the script it was made
// from, as `po import` would take them (no fuzzy entry but one only an NPC's rename made fuzzy):
// each against its msgid, in the literal's place in the script, with the checks the entry's
// `#, ignore-<id>` flags name left out. `fileName` is the first context, as the export names it.
std::vector<ScriptFinding> checkPoTranslations(std::string_view viewText, std::string_view fileName,
                                               const std::vector<PoTranslation>& catalog, const CommandLists& lists,
                                               const CheckOptions& options, const EncodedSize& encodedSize = {});

// Whether concat-space is on by default for a script in `codePage`: off for the code pages of
// languages that write no blanks between words.
bool concatSpaceByDefault(std::string_view codePage);

} // namespace vexlor
