#pragma once

#include "core/script/grammar.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vexlor {

// The three lists the grammar looks command words up in (the allowed, the special, and mes and
// menu), answered for a word in one look-up: a pass asks about every command it meets.
class CommandFlags {
public:
    static constexpr std::uint8_t kAllowed = 1;
    static constexpr std::uint8_t kSpecial = 2;
    static constexpr std::uint8_t kMesMenu = 4;

    explicit CommandFlags(const CommandLists& lists);

    // The lists that hold `word`, as isListed decides for each.
    std::uint8_t of(std::string_view word) const;

private:
    struct Entry {
        std::string folded;
        std::uint8_t flags = 0;
    };
    // Entries are kept by length, the longest ones together in the last bucket.
    static constexpr std::size_t kLengthBuckets = 32;

    void add(const ListedWords& words, std::uint8_t flag);
    static std::size_t bucketOf(std::size_t length) { return std::min(length, kLengthBuckets - 1); }

    const CommandLists& m_lists;
    std::vector<Entry> m_entries;
    std::array<std::uint32_t, kLengthBuckets + 1> m_bucketStart{};
};

} // namespace vexlor
