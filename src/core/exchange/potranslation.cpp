#include "potranslation.h"

#include <cstddef>
#include <functional>
#include <string_view>
#include <vector>

namespace vexlor {

namespace {

// A translation met for an entry. An entry's are chained in the order met, and most entries
// have one, so nothing is allocated for each.
struct Candidate {
    std::string_view text;
    std::size_t count = 0;
    std::size_t next = kNoEntry;
    std::size_t firstLine = 0;
    std::vector<std::size_t> moreLines;
};

// Calls onPiece with the code before, between and after the line's message literals.
template <typename OnPiece>
void forEachCodePiece(const PoLine& line, OnPiece&& onPiece) {
    std::size_t from = 0;
    for (const std::string_view literal : line.messages) {
        const auto start = static_cast<std::size_t>(literal.data() - line.text.data());
        onPiece(line.text.substr(from, start - from));
        from = start + literal.size();
    }
    onPiece(line.text.substr(from));
}

// Two lines whose messages pair: the same NPC or function, the same code around as many messages.
bool alike(const PoLine& a, const PoLine& b) {
    if (a.context != b.context || a.messages.size() != b.messages.size())
        return false;
    std::size_t fromA = 0;
    std::size_t fromB = 0;
    for (std::size_t k = 0; k < a.messages.size(); ++k) {
        const auto startA = static_cast<std::size_t>(a.messages[k].data() - a.text.data());
        const auto startB = static_cast<std::size_t>(b.messages[k].data() - b.text.data());
        if (a.text.substr(fromA, startA - fromA) != b.text.substr(fromB, startB - fromB))
            return false;
        fromA = startA + a.messages[k].size();
        fromB = startB + b.messages[k].size();
    }
    return a.text.substr(fromA) == b.text.substr(fromB);
}

} // namespace

std::vector<std::pair<std::size_t, std::size_t>> pairedPoLines(const std::vector<PoLine>& original,
                                                               const std::vector<PoLine>& translated) {
    // Lines compare by a hash of their NPC or function and their code (message lines look alike
    // everywhere, and one must not pair with another NPC's); an aligned pair whose lines are not
    // alike after all is dropped, so a collision costs a pairing, never a wrong one.
    const auto hashed = [](const std::vector<PoLine>& lines) {
        std::vector<std::size_t> hashes;
        hashes.reserve(lines.size());
        for (const PoLine& line : lines) {
            std::size_t h = std::hash<std::string_view>{}(line.context);
            forEachCodePiece(line, [&h](std::string_view piece) {
                h = (h ^ std::hash<std::string_view>{}(piece)) * 0x100000001B3u + piece.size();
            });
            hashes.push_back(h);
        }
        return hashes;
    };
    std::vector<std::pair<std::size_t, std::size_t>> pairs = alignLines(hashed(original), hashed(translated));
    std::erase_if(pairs, [&](const auto& pair) { return !alike(original[pair.first], translated[pair.second]); });
    return pairs;
}

TranslatedPo translatedPoEntriesOf(const std::vector<PoLine>& original, const std::vector<PoLine>& translated,
                                   IdenticalTexts identical) {
    TranslatedPo result;
    std::vector<std::size_t> entryOfMessage;
    result.entries = poEntriesOf(original, &entryOfMessage);
    // Where each original line's messages start in entryOfMessage.
    std::vector<std::size_t> firstMessage(original.size() + 1, 0);
    for (std::size_t i = 0; i < original.size(); ++i)
        firstMessage[i + 1] = firstMessage[i] + original[i].messages.size();

    std::vector<Candidate> candidates;
    std::vector<std::size_t> firstCandidate(result.entries.size(), kNoEntry);
    for (const auto& [i, j] : pairedPoLines(original, translated)) {
        const PoLine& from = original[i];
        const PoLine& to = translated[j];
        for (std::size_t k = 0; k < from.messages.size(); ++k) {
            const std::size_t entry = entryOfMessage[firstMessage[i] + k];
            const std::string_view text = to.messages[k];
            if (entry == kNoEntry || text.empty()
                || (identical == IdenticalTexts::Untranslated && text == from.messages[k]))
                continue;
            std::size_t* link = &firstCandidate[entry];
            while (*link != kNoEntry && candidates[*link].text != text)
                link = &candidates[*link].next;
            std::size_t found = *link;
            if (found == kNoEntry) {
                // Linked before the push, which may move the candidate `link` points into.
                found = *link = candidates.size();
                candidates.push_back(Candidate{text, 0, kNoEntry, i + 1, {}});
            }
            Candidate& met = candidates[found];
            ++met.count;
            const std::size_t last = met.moreLines.empty() ? met.firstLine : met.moreLines.back();
            if (last != i + 1)
                met.moreLines.push_back(i + 1);
        }
    }

    result.translations.resize(result.entries.size());
    for (std::size_t e = 0; e < result.entries.size(); ++e) {
        if (firstCandidate[e] == kNoEntry) {
            ++result.untranslated;
            continue;
        }
        ++result.paired;
        // The first of the most frequent.
        std::size_t winner = firstCandidate[e];
        for (std::size_t c = winner; c != kNoEntry; c = candidates[c].next)
            if (candidates[c].count > candidates[winner].count)
                winner = c;
        PairedTranslation& translation = result.translations[e];
        translation.text = candidates[winner].text;
        for (std::size_t c = firstCandidate[e]; c != kNoEntry; c = candidates[c].next) {
            if (c == winner)
                continue;
            translation.fuzzy = true;
            std::vector<std::size_t> lines{candidates[c].firstLine};
            lines.insert(lines.end(), candidates[c].moreLines.begin(), candidates[c].moreLines.end());
            translation.others.emplace_back(std::string{candidates[c].text}, std::move(lines));
        }
    }
    return result;
}

} // namespace vexlor
