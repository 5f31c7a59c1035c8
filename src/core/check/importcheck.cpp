/*
 * Plans a PO import, checks the script it would make, and repeats both without the translations
 * found in error until a round refuses nothing new. The flags of the entries left out and the
 * errors that caused it are carried from round to round; the plan, the translated text and the
 * other findings are made afresh each time.
 */
#include "importcheck.h"

#include <algorithm>
#include <utility>

namespace vexlor {

namespace {

// The entry whose translation stands at `textStart` of the script the plan makes, kNoEntry for none.
class EntryAt {
public:
    explicit EntryAt(const PoImportPlan& plan) : m_plan(plan) {
        // Turns offsets in the old text into offsets in the new one, which needs the replacements
        // in ascending order. If 5 bytes at offset 10 become 8, the shift is 3, and a replacement
        // at offset 30 starts at 33.
        m_starts.reserve(plan.replacements.size());
        std::ptrdiff_t shift = 0;
        for (const LiteralReplacement& replacement : plan.replacements) {
            m_starts.push_back(static_cast<std::size_t>(static_cast<std::ptrdiff_t>(replacement.offset) + shift));
            shift += static_cast<std::ptrdiff_t>(replacement.text.size())
                   - static_cast<std::ptrdiff_t>(replacement.length);
        }
    }

    std::size_t operator()(std::size_t textStart) const {
        const auto at = std::lower_bound(m_starts.begin(), m_starts.end(), textStart);
        // Only an exact start counts: a text the import did not replace belongs to no entry.
        if (at == m_starts.end() || *at != textStart)
            return ImportFinding::kNoEntry;
        return m_plan.entryOf[static_cast<std::size_t>(at - m_starts.begin())];
    }

private:
    const PoImportPlan& m_plan;
    std::vector<std::size_t> m_starts;
};

bool ignores(const PoTranslation& entry, const std::string& id) {
    return std::find(entry.ignoredChecks.begin(), entry.ignoredChecks.end(), id) != entry.ignoredChecks.end();
}

} // namespace

CheckedPoImport checkedPoImport(std::string_view viewText, const CommandLists& lists, std::string_view fileName,
                                const std::vector<PoTranslation>& catalog, bool takeFuzzy, const CheckOptions& options,
                                const EncodedSize& encodedSize) {
    CheckedPoImport checked;
    // One flag per catalog entry, only ever set, which is what makes planPoImport skip more in
    // each round.
    std::vector<bool> leftOut(catalog.size(), false);
    std::vector<ImportFinding> refusals;
    // Leaving a translation out puts its source back, which can only make copies of a compared
    // text disagree anew; each round leaves at least one more out, so the rounds end.
    for (;;) {
        checked.plan = planPoImport(viewText, lists, fileName, catalog, takeFuzzy, leftOut);
        if (!checked.plan.ok()) {
            checked.translated.clear();
            checked.findings.clear();
            return checked;
        }
        checked.translated = withReplacements(viewText, checked.plan.replacements);
        // Built anew each round, as its starts hold only for the plan just made.
        const EntryAt entryAt(checked.plan);
        std::vector<ImportFinding> findings;
        bool refusedMore = false;
        for (ScriptFinding& found :
             checkScript(checked.translated, &viewText, lists, options, encodedSize, LinePairing::SameLines)) {
            const std::size_t entry = entryAt(found.textStart);
            if (entry != ImportFinding::kNoEntry && ignores(catalog[entry], found.finding.id))
                continue;
            ImportFinding finding{std::move(found), entry, false};
            if (entry != ImportFinding::kNoEntry && finding.found.finding.severity == CheckSeverity::Error) {
                finding.leftOut = true;
                // A translation may have several errors; each is reported, but only the first asks
                // for another round.
                if (!leftOut[entry]) {
                    leftOut[entry] = true;
                    refusedMore = true;
                }
                refusals.push_back(std::move(finding));
                continue;
            }
            findings.push_back(std::move(finding));
        }
        // Findings of a round that refused more are dropped, since the script they describe is
        // about to be replaced; only the refusals are kept.
        if (!refusedMore) {
            findings.insert(findings.end(), std::make_move_iterator(refusals.begin()),
                            std::make_move_iterator(refusals.end()));
            // Being stable, the sort keeps the final script's findings ahead of the refusals on
            // the same line.
            std::stable_sort(findings.begin(), findings.end(), [](const ImportFinding& a, const ImportFinding& b) {
                return a.found.line < b.found.line;
            });
            checked.findings = std::move(findings);
            return checked;
        }
    }
}

} // namespace vexlor
