/*
 * Tells which command lists hold a word, as flag bits, whatever its ASCII case. The constructor
 * merges the lists into one table grouped by word length, and a lookup compares only the entries
 * of one group. A word with a comma that matches none is looked up in the lists themselves.
 */
#include "commandflags.h"

namespace vexlor {

namespace {

char foldAscii(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

} // namespace

CommandFlags::CommandFlags(const CommandLists& lists) : m_lists(lists) {
    add(lists.allowedWords(), kAllowed);
    add(lists.specialWords(), kSpecial);
    add(ListedWords(kMesMenuCommands), kMesMenu);
    std::stable_sort(m_entries.begin(), m_entries.end(), [](const Entry& a, const Entry& b) {
        return bucketOf(a.folded.size()) < bucketOf(b.folded.size());
    });
    std::size_t e = 0;
    for (std::size_t bucket = 0; bucket <= kLengthBuckets; ++bucket) {
        while (e < m_entries.size() && bucketOf(m_entries[e].folded.size()) < bucket)
            ++e;
        // Entries in buckets 3, 3 and 5 give start 0 up to bucket 3, 2 for 4 and 5, then 3, so
        // bucket 4 is empty.
        m_bucketStart[bucket] = static_cast<std::uint32_t>(e);
    }
}

// A word in several lists gets one entry with all its flags, so a lookup can stop at the first
// match.
void CommandFlags::add(const ListedWords& words, std::uint8_t flag) {
    for (const std::string& folded : words.words()) {
        const auto same =
            std::find_if(m_entries.begin(), m_entries.end(), [&](const Entry& e) { return e.folded == folded; });
        if (same != m_entries.end())
            same->flags |= flag;
        else
            m_entries.push_back(Entry{folded, flag});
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
    return (isListed(word, m_lists.allowed()) ? kAllowed : 0) | (isListed(word, m_lists.special()) ? kSpecial : 0)
         | (isListed(word, kMesMenuCommands) ? kMesMenu : 0);
}

} // namespace vexlor
