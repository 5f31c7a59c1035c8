#include "script/commandflags.h"

namespace vexlor {

namespace {

char foldAscii(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

} // namespace

CommandFlags::CommandFlags(const CommandLists& lists) : m_lists(lists) {
    add(lists.allowed(), kAllowed);
    add(lists.special(), kSpecial);
    add(kMesMenuCommands, kMesMenu);
    std::stable_sort(m_entries.begin(), m_entries.end(), [](const Entry& a, const Entry& b) {
        return bucketOf(a.folded.size()) < bucketOf(b.folded.size());
    });
    std::size_t e = 0;
    for (std::size_t bucket = 0; bucket <= kLengthBuckets; ++bucket) {
        while (e < m_entries.size() && bucketOf(m_entries[e].folded.size()) < bucket)
            ++e;
        m_bucketStart[bucket] = static_cast<std::uint32_t>(e);
    }
}

void CommandFlags::add(std::string_view list, std::uint8_t flag) {
    // Every entry between two commas, the empty one of ",," included, as ListedWords takes them.
    for (std::size_t at = list.find(','); at != std::string_view::npos;) {
        const std::size_t next = list.find(',', at + 1);
        if (next == std::string_view::npos)
            break;
        std::string folded{list.substr(at + 1, next - at - 1)};
        for (char& c : folded)
            c = foldAscii(c);
        const auto same = std::find_if(m_entries.begin(), m_entries.end(),
                                       [&](const Entry& e) { return e.folded == folded; });
        if (same != m_entries.end())
            same->flags |= flag;
        else
            m_entries.push_back(Entry{std::move(folded), flag});
        at = next;
    }
}

std::uint8_t CommandFlags::of(std::string_view word) const {
    const std::size_t bucket = bucketOf(word.size());
    for (std::size_t e = m_bucketStart[bucket]; e < m_bucketStart[bucket + 1]; ++e) {
        const std::string& folded = m_entries[e].folded;
        if (folded.size() != word.size())
            continue;
        std::size_t k = 0;
        while (k < word.size() && folded[k] == foldAscii(word[k]))
            ++k;
        if (k == word.size())
            return m_entries[e].flags;
    }
    // No entry holds a comma, so only a word with one can still be listed, across entries.
    if (std::find(word.begin(), word.end(), ',') == word.end())
        return 0;
    return (IsListed(word, m_lists.allowed()) ? kAllowed : 0) | (IsListed(word, m_lists.special()) ? kSpecial : 0)
           | (IsListed(word, kMesMenuCommands) ? kMesMenu : 0);
}

} // namespace vexlor
