#pragma once

#include "core/script/classifier.h"
#include "core/script/grammar.h"
#include "core/script/literalroles.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vexlor {

// What a text of the PO view is to a player, as bits: one text can be several at once.
enum PoTextKind : std::uint8_t {
    kPoMessage = 1,
    // A "[Name]" literal; every literal of its NPC that reads the same is renamed with it.
    kPoTitle = 2,
    // A literal anywhere inside a menu command's call, whatever class the grammar gives it.
    kPoMenuOption = 4,
};

// One text a player reads as a PO entry: the messages of the GLS export, the titles and the menu
// options, but not a name the script passes to a call. Each text stands as it is between its
// quotes (colour codes are markup the translator keeps), keyed by the NPC or function it belongs
// to, so that a translation does not depend on the order of the texts.
struct PoEntry {
    std::string context;
    std::string text;
    std::vector<std::size_t> lines;       // 1-based, one per occurrence
    std::vector<std::string> scriptLines; // each distinct line holding it, trimmed
    std::uint8_t kinds = kPoMessage;      // PoTextKind bits of its occurrences
    bool operator==(const PoEntry&) const = default;
};

// What a literal of the classifier's pieces is to the PO view, by its span and role; none for a
// literal a player does not read, or a name the script uses.
std::optional<PoTextKind> poTextKindOf(const FragmentSpan& span, LiteralRole role, std::string_view literal);

// The name a header line gives its NPC or function: the third tab-separated field of the line's
// text before any "//" when it has at least three fields and the second is "script"; none otherwise.
std::optional<std::string_view> scriptHeaderName(std::string_view line);

// A script as the PO view reads it: its view text, where the grammar decides, and, when the PO
// keeps the file's own code page, the file's own lines, whose bytes the texts and names are then
// taken from (the n-th literal of a line between its n-th and next quote).
struct PoSource {
    std::string_view viewText;
    std::vector<std::string_view> fileLines; // none: the view text's own lines
};

// One line of a script for the PO view: its text, the NPC or function it belongs to, and the
// contents of the literals it has for the PO in order, empty ones included, with the kind of
// each; all views into the source.
struct PoLine {
    std::string_view text;
    std::string_view context;
    std::vector<std::string_view> messages;
    std::vector<PoTextKind> kinds; // one per message
};

// The lines of a script; none when its file lines do not line up with its view (another count of
// lines, or of quotes on a line). `fileName` must outlive the result: it is the first context.
std::optional<std::vector<PoLine>> poLinesOf(const PoSource& source, const CommandLists& lists,
                                             std::string_view fileName);

// The entries of those lines, in the order of their first occurrence. `entryOfMessage`, when
// given, gets the index of the entry of every message of every line, in order (kNoEntry for an empty one).
inline constexpr std::size_t kNoEntry = static_cast<std::size_t>(-1);
std::vector<PoEntry> poEntriesOf(const std::vector<PoLine>& lines, std::vector<std::size_t>* entryOfMessage = nullptr);

// The entries of a script, in the order of their first occurrence. `viewText` is the script as
// the view holds it, every line followed by CR LF; `fileName` is the context before the first
// header. The same text twice in one context is one entry. Empty texts are left out: there is
// nothing in them to translate, and an empty msgid is the PO header's.
std::vector<PoEntry> poEntriesOf(std::string_view viewText, const CommandLists& lists, std::string_view fileName);

// One place a text of the PO stands: its context and text (views into `viewText` or `fileName`), where
// its text starts in the view text, and its 1-based line.
struct PoOccurrence {
    std::string_view context;
    std::string_view text;
    std::size_t offset = 0;
    std::size_t line = 0;
    bool operator==(const PoOccurrence&) const = default;
};

// Every occurrence of the texts poEntriesOf lists, in the order of the script.
std::vector<PoOccurrence> poOccurrencesOf(std::string_view viewText, const CommandLists& lists,
                                          std::string_view fileName);

} // namespace vexlor
