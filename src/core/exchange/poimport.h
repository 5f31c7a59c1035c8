#pragma once

#include "core/script/grammar.h"
#include "core/script/writeplan.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vexlor {

// One entry of a PO file, its texts in UTF-8.
struct PoTranslation {
    // None when the entry has no msgctxt: it then belongs to no NPC or function of a script.
    std::optional<std::string> context;
    std::string text;
    std::string translation;
    bool fuzzy = false;
    // Kept by msgmerge for a message that is gone ("#~"); never used.
    bool obsolete = false;
    // The 1-based line of the PO file where the entry stands; 0 when unknown.
    std::size_t poLine = 0;
    // Fuzzy only because its context changed: msgmerge --previous found the same text under
    // another NPC's name, as a rename upstream gives it. Taken as translated.
    bool renamedContext = false;
    // The checks its "#, ignore-<id>" flags silence, by id.
    std::vector<std::string> ignoredChecks = {};
    bool operator==(const PoTranslation&) const = default;
};

// An entry's msgctxt and msgid as they read in another charset than the catalog's.
struct PoKeyReading {
    std::size_t entry = 0;
    std::optional<std::string> context;
    std::string text;
    bool operator==(const PoKeyReading&) const = default;
};

enum class PoImportOutcome : std::uint8_t {
    Planned,
    // A translation to use holds a line break, which would split its script line.
    LineBreak,
    // A translation to use holds another control character than a tab (a NUL included), which
    // has no place in a script line.
    ControlCharacter,
    // A translation to use would end in a run of backslashes of another parity than the text it
    // replaces, so the server would read the closing quote differently.
    TrailingBackslash,
};

struct PoImportPlan {
    PoImportOutcome outcome = PoImportOutcome::Planned;
    // The literals to replace, in the order of the script; their texts point into the catalog's
    // translations, or into `texts` for those that held a '"'.
    std::vector<LiteralReplacement> replacements;
    // For each replacement, the index of its entry in the catalog.
    std::vector<std::size_t> entryOf;
    // The translations whose '"' became '\'', as they go into the script; a deque, so that the
    // views into them stay valid as it grows and when the plan is moved.
    std::deque<std::string> texts;
    // Script lines (1-based) where a translation puts a "//": the line is cut there, and reads as
    // an invalid line with an odd number of quotes.
    std::vector<std::size_t> unbalancedLines;
    // Messages of the script (distinct texts in their context), as a PO file counts them.
    std::size_t translated = 0;
    std::size_t untranslated = 0;
    std::size_t fuzzySkipped = 0;
    // Those whose entry the caller left out (the checks refused its translation).
    std::size_t leftOut = 0;
    // Of the translated, those taken from an entry whose NPC was renamed.
    std::size_t fromRenamed = 0;
    // Entries of the PO file, not marked obsolete ("#~"), that the script does not have.
    std::size_t notInScript = 0;
    // On failure: the catalog entry refused and a script line that needed it; for a control
    // character, the first one.
    std::size_t failedEntry = 0;
    std::size_t scriptLine = 0;
    char controlCharacter = '\0';

    bool ok() const { return outcome == PoImportOutcome::Planned; }
};

// Plans putting the translations of `catalog` into the script: every message whose context and
// text have a non-empty translation that is not fuzzy (or is, with `takeFuzzy`, or is only for a
// renamed NPC, `renamedContext`) takes it at each of its occurrences, every '"' of it turned into '\'', unless
// `leftOut` marks its entry (by index). A translation to take that holds a line
// break or another control character than a tab, or whose trailing backslashes do not match its
// text's (trailingBackslashesMatch), is refused. `viewText` is the script as the view holds it, every line followed by
// CR LF; `fileName` is the context before the first header. The first of two entries with the same context and text
// counts. The plan points into `catalog`, which must outlive it, and into its own `texts`: a copy's replacements still
// point into the original's.
PoImportPlan planPoImport(std::string_view viewText, const CommandLists& lists, std::string_view fileName,
                          const std::vector<PoTranslation>& catalog, bool takeFuzzy,
                          const std::vector<bool>& leftOut = {});

// The messages of scripts, each by its context and text, as a PO file keys them.
using PoMessageKeys = std::set<std::pair<std::string, std::string>>;
// Adds those of one script, its view text and file name as for planPoImport.
void addPoMessageKeys(std::string_view viewText, const CommandLists& lists, std::string_view fileName,
                      PoMessageKeys& keys);

// Whether the catalog was read in the wrong charset: `readings` give entries' msgctxt and msgid
// as they read in another one, where that differs. True when some entry the scripts do not have
// is there as it reads that way, and so is every other such entry that reads differently.
bool matchesOnlyAsReadOtherwise(const PoMessageKeys& messages, const std::vector<PoTranslation>& catalog,
                                const std::vector<PoKeyReading>& readings);

} // namespace vexlor
