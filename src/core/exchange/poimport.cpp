#include "exchange/poimport.h"

#include "exchange/poentries.h"

#include <algorithm>
#include <functional>
#include <string>
#include <unordered_map>
#include <unordered_set>

namespace vexlor {

namespace {

struct TextHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
};

template <typename Value>
using TextMap = std::unordered_map<std::string, Value, TextHash, std::equal_to<>>;

// What a script's message gets from its catalog entry, decided once per entry.
enum class Use : std::uint8_t { Unseen, Take, Untranslated, FuzzySkipped };

} // namespace

PoImportPlan planPoImport(std::string_view viewText, const CommandLists& lists, std::string_view fileName,
                          const std::vector<PoTranslation>& catalog, bool takeFuzzy) {
    PoImportPlan plan;
    // Context, then text: contexts change seldom, so most look-ups are one hash of the text.
    TextMap<TextMap<std::size_t>> index;
    std::size_t live = 0;
    for (std::size_t i = 0; i < catalog.size(); ++i) {
        const PoTranslation& entry = catalog[i];
        if (entry.obsolete)
            continue;
        ++live;
        if (entry.context)
            index[*entry.context].try_emplace(entry.text, i);
    }
    // The script's messages the catalog lacks, each counted once; views into the script.
    std::unordered_map<std::string_view, std::unordered_set<std::string_view>> missing;

    std::vector<Use> uses(catalog.size(), Use::Unseen);
    std::vector<std::size_t> textOf(catalog.size(), 0);
    std::size_t seen = 0;
    std::string_view lastContext;
    const TextMap<std::size_t>* texts = nullptr;
    bool looked = false;
    for (const PoOccurrence& occurrence : poOccurrencesOf(viewText, lists, fileName)) {
        if (!looked || occurrence.context != lastContext) {
            const auto found = index.find(occurrence.context);
            texts = found == index.end() ? nullptr : &found->second;
            lastContext = occurrence.context;
            looked = true;
        }
        const auto found = texts ? texts->find(occurrence.text) : TextMap<std::size_t>::const_iterator{};
        if (!texts || found == texts->end()) {
            missing[occurrence.context].insert(occurrence.text);
            continue;
        }
        const std::size_t i = found->second;
        const PoTranslation& entry = catalog[i];
        if (uses[i] == Use::Unseen) {
            ++seen;
            if (entry.translation.empty())
                uses[i] = Use::Untranslated;
            else if (entry.fuzzy && !takeFuzzy)
                uses[i] = Use::FuzzySkipped;
            else if (entry.translation.find_first_of("\r\n") != std::string::npos) {
                plan.outcome = PoImportOutcome::LineBreak;
                plan.failedEntry = i;
                plan.scriptLine = occurrence.line;
                plan.replacements.clear();
                plan.entryOf.clear();
                plan.texts.clear();
                return plan;
            } else {
                uses[i] = Use::Take;
                textOf[i] = plan.texts.size();
                std::string text = entry.translation;
                std::replace(text.begin(), text.end(), '"', '\'');
                plan.texts.push_back(std::move(text));
            }
        }
        if (uses[i] == Use::Take) {
            plan.replacements.push_back(LiteralReplacement{occurrence.offset, occurrence.text.size(), {}});
            plan.entryOf.push_back(i);
        }
    }
    // The texts are all made: their views stay valid now.
    for (std::size_t r = 0; r < plan.replacements.size(); ++r)
        plan.replacements[r].text = plan.texts[textOf[plan.entryOf[r]]];
    for (const Use use : uses) {
        plan.translated += use == Use::Take;
        plan.untranslated += use == Use::Untranslated;
        plan.fuzzySkipped += use == Use::FuzzySkipped;
    }
    for (const auto& [context, textsMissing] : missing)
        plan.untranslated += textsMissing.size();
    plan.obsolete = live - seen;
    return plan;
}

} // namespace vexlor
