#pragma once

#include "core/exchange/poentries.h"
#include "core/merge/linealign.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace vexlor {

// What a script translated in place gives one PO entry.
struct PairedTranslation {
    std::string text; // empty: untranslated
    // The script translates the entry in more than one way; `text` is the most frequent.
    bool fuzzy = false;
    // The other ways, each with the 1-based lines of the original it stands on.
    std::vector<std::pair<std::string, std::vector<std::size_t>>> others;
    bool operator==(const PairedTranslation&) const = default;
};

// The PO view of a script with the translations another version of it gives.
struct TranslatedPo {
    std::vector<PoEntry> entries;
    std::vector<PairedTranslation> translations; // one per entry
    std::size_t paired = 0;                      // entries that have a translation
    std::size_t untranslated = 0;                // entries that have none
};

// The entries of `original`, translated from `translated`, the same script translated in place:
// lines whose code and NPC or function are the same are aligned as a diff aligns them, and on an aligned line the
// messages pair in order. An empty translated text translates nothing, nor, unless
// `identical` keeps them, does one that reads as its source: a text left as it was is work still
// to do, not a translation. Where one entry is translated in several ways, the most frequent
// wins (the first met on a tie) and it is fuzzy.
// The lines of `translated` that translate lines of `original`, (original, translated), 0-based and
// in order: lines whose code and NPC or function are the same, aligned as a diff aligns them. On
// such a pair the literals stand in the same code, so they pair in order.
std::vector<std::pair<std::size_t, std::size_t>> pairedPoLines(const std::vector<PoLine>& original,
                                                               const std::vector<PoLine>& translated);

enum class IdenticalTexts : std::uint8_t { Untranslated, Kept };
TranslatedPo translatedPoEntriesOf(const std::vector<PoLine>& original, const std::vector<PoLine>& translated,
                                   IdenticalTexts identical = IdenticalTexts::Untranslated);

} // namespace vexlor
