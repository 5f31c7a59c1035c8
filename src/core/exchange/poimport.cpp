#include "poimport.h"

#include "core/exchange/poentries.h"
#include "core/script/literaltext.h"

#include <algorithm>
#include <functional>
#include <string>
#include <unordered_set>
#include <utility>

namespace vexlor {

namespace {

// A message's context and text; views into the catalog or the script, which outlive the look-ups.
using Key = std::pair<std::string_view, std::string_view>;

struct KeyHash {
    std::size_t operator()(const Key& key) const {
        const std::size_t context = std::hash<std::string_view>{}(key.first);
        return context
             ^ (std::hash<std::string_view>{}(key.second) + 0x9e3779b97f4a7c15ULL + (context << 6) + (context >> 2));
    }
};

// The catalog's entries by context and text, in one open-addressed table: a large script looks
// up every message, and a table of nodes would miss the cache on each. The first entry of a key counts.
class EntryIndex {
public:
    static constexpr std::size_t kNone = static_cast<std::size_t>(-1);

    explicit EntryIndex(const std::vector<PoTranslation>& catalog) : m_catalog(catalog) {
        std::size_t size = 16;
        while (size < 2 * catalog.size())
            size *= 2;
        m_slots.assign(size, Slot{});
        for (std::size_t i = 0; i < catalog.size(); ++i) {
            const PoTranslation& entry = catalog[i];
            if (entry.obsolete || !entry.context)
                continue;
            const std::size_t hash = KeyHash{}(Key{*entry.context, entry.text});
            Slot* slot = probe(hash, *entry.context, entry.text);
            if (slot->entry == kNone)
                *slot = Slot{hash, i};
        }
    }

    std::size_t find(std::string_view context, std::string_view text) const {
        return probe(KeyHash{}(Key{context, text}), context, text)->entry;
    }

private:
    struct Slot {
        std::size_t hash = 0;
        std::size_t entry = kNone;
    };

    // The slot of the key, or the empty one where it would go.
    Slot* probe(std::size_t hash, std::string_view context, std::string_view text) const {
        const std::size_t mask = m_slots.size() - 1;
        for (std::size_t at = hash & mask;; at = (at + 1) & mask) {
            Slot& slot = m_slots[at];
            if (slot.entry == kNone)
                return &slot;
            const PoTranslation& entry = m_catalog[slot.entry];
            if (slot.hash == hash && entry.text == text && *entry.context == context)
                return &slot;
        }
    }

    const std::vector<PoTranslation>& m_catalog;
    mutable std::vector<Slot> m_slots;
};

// What a script's message gets from its catalog entry, decided once per entry.
enum class Use : std::uint8_t { Unseen, Take, Untranslated, FuzzySkipped, LeftOut };

} // namespace

PoImportPlan planPoImport(std::string_view viewText, const CommandLists& lists, std::string_view fileName,
                          const std::vector<PoTranslation>& catalog, bool takeFuzzy, const std::vector<bool>& leftOut) {
    PoImportPlan plan;
    const EntryIndex index(catalog);
    const auto live = static_cast<std::size_t>(
        std::count_if(catalog.begin(), catalog.end(), [](const PoTranslation& entry) { return !entry.obsolete; }));
    // The script's messages the catalog lacks, each counted once.
    std::unordered_set<Key, KeyHash> missing;

    std::vector<Use> uses(catalog.size(), Use::Unseen);
    // The text each taken entry puts in: its translation, or a copy where a '"' became a '\''.
    std::vector<std::string_view> chosen(catalog.size());
    std::size_t seen = 0;
    for (const PoOccurrence& occurrence : poOccurrencesOf(viewText, lists, fileName)) {
        const std::size_t i = index.find(occurrence.context, occurrence.text);
        if (i == EntryIndex::kNone) {
            missing.insert(Key{occurrence.context, occurrence.text});
            continue;
        }
        const PoTranslation& entry = catalog[i];
        if (uses[i] == Use::Unseen) {
            ++seen;
            if (entry.translation.empty()) {
                uses[i] = Use::Untranslated;
            } else if (entry.fuzzy && !entry.renamedContext && !takeFuzzy) {
                uses[i] = Use::FuzzySkipped;
            } else if (i < leftOut.size() && leftOut[i]) {
                uses[i] = Use::LeftOut;
            } else if (entry.translation.find_first_of("\r\n") != std::string::npos) {
                PoImportPlan refused;
                refused.outcome = PoImportOutcome::LineBreak;
                refused.failedEntry = i;
                refused.scriptLine = occurrence.line;
                return refused;
            } else if (const auto control =
                           std::find_if(entry.translation.begin(), entry.translation.end(),
                                        [](char c) { return static_cast<unsigned char>(c) < 0x20 && c != '\t'; });
                       control != entry.translation.end()) {
                PoImportPlan refused;
                refused.outcome = PoImportOutcome::ControlCharacter;
                refused.failedEntry = i;
                refused.scriptLine = occurrence.line;
                refused.controlCharacter = *control;
                return refused;
            } else {
                uses[i] = Use::Take;
                chosen[i] = entry.translation;
                if (entry.translation.find('"') != std::string::npos) {
                    std::string text = entry.translation;
                    std::replace(text.begin(), text.end(), '"', '\'');
                    chosen[i] = plan.texts.emplace_back(std::move(text));
                }
                // The entry's text is the literal as it stands at every place it takes.
                if (!trailingBackslashesMatch(occurrence.text, chosen[i])) {
                    PoImportPlan refused;
                    refused.outcome = PoImportOutcome::TrailingBackslash;
                    refused.failedEntry = i;
                    refused.scriptLine = occurrence.line;
                    return refused;
                }
            }
        }
        if (uses[i] == Use::Take) {
            // The grammar cuts a line at its first "//", even between quotes: the rest of a line
            // whose message takes one reads as a comment, and the quote before it as unpaired.
            if (chosen[i].find("//") != std::string_view::npos
                && (plan.unbalancedLines.empty() || plan.unbalancedLines.back() != occurrence.line))
                plan.unbalancedLines.push_back(occurrence.line);
            plan.replacements.push_back(LiteralReplacement{occurrence.offset, occurrence.text.size(), chosen[i]});
            plan.entryOf.push_back(i);
        }
    }
    for (const Use use : uses) {
        plan.translated += use == Use::Take;
        plan.untranslated += use == Use::Untranslated;
        plan.fuzzySkipped += use == Use::FuzzySkipped;
        plan.leftOut += use == Use::LeftOut;
    }
    for (std::size_t i = 0; i < uses.size(); ++i)
        plan.fromRenamed += uses[i] == Use::Take && catalog[i].renamedContext;
    plan.untranslated += missing.size();
    plan.notInScript = live - seen;
    return plan;
}

void addPoMessageKeys(std::string_view viewText, const CommandLists& lists, std::string_view fileName,
                      PoMessageKeys& keys) {
    for (const PoOccurrence& occurrence : poOccurrencesOf(viewText, lists, fileName))
        keys.emplace(occurrence.context, occurrence.text);
}

bool matchesOnlyAsReadOtherwise(const PoMessageKeys& messages, const std::vector<PoTranslation>& catalog,
                                const std::vector<PoKeyReading>& readings) {
    bool found = false;
    for (const PoKeyReading& reading : readings) {
        const PoTranslation& entry = catalog.at(reading.entry);
        // An entry the scripts have, or one without a context, which no script has: it tells nothing.
        if (entry.obsolete || !entry.context || messages.contains({*entry.context, entry.text}))
            continue;
        if (!reading.context || !messages.contains({*reading.context, reading.text}))
            return false;
        found = true;
    }
    return found;
}

} // namespace vexlor
