#pragma once

#include "core/script/classbuffer.h"
#include "core/script/grammar.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace vexlor {

// Where a fragment stands: its line and which quote of the line opens it, both from 0. Edits
// change neither the lines nor their quotes, so this names the same fragment for as long as the
// script is open, whatever was written into it.
struct FragmentPlace {
    std::int32_t line = 0;
    std::int32_t quote = 0;
    friend bool operator<(const FragmentPlace& a, const FragmentPlace& b) {
        return a.line != b.line ? a.line < b.line : a.quote < b.quote;
    }
    friend bool operator==(const FragmentPlace&, const FragmentPlace&) = default;
};

// Every message, title, code string and menu option of a loaded script, in order, made once at load.
class FragmentIndex {
public:
    FragmentIndex() = default;
    // `text` is the view text (every line followed by CR LF), `classes` one class per byte, a
    // menu option's with its mark.
    FragmentIndex(std::string_view text, const std::vector<FragmentClass>& classes);

    struct Count {
        std::size_t ordinal = 0; // how many counted fragments stand at or before the place
        std::size_t total = 0;
    };
    // Among the messages, titles and code strings that `counted` accepts (by class, a menu
    // option's with its mark): how many stand at or before `place`, and how many there are. No
    // walk over the script.
    template <typename Counted>
    Count count(const FragmentPlace& place, Counted&& counted) const {
        Count result;
        for (std::size_t k = 0; k < kKinds; ++k) {
            if (!counted(kKindClass[k]))
                continue;
            const std::vector<FragmentPlace>& places = m_places[k];
            result.total += places.size();
            result.ordinal +=
                static_cast<std::size_t>(std::upper_bound(places.begin(), places.end(), place) - places.begin());
        }
        return result;
    }
    std::size_t size() const {
        std::size_t n = 0;
        for (const std::vector<FragmentPlace>& places : m_places)
            n += places.size();
        return n;
    }

private:
    static constexpr std::size_t kKinds = 4;
    static constexpr FragmentClass kKindClass[kKinds] = {FragmentClass::Message, FragmentClass::Title,
                                                         FragmentClass::CodeString,
                                                         withMenuOptionMark(FragmentClass::CodeString)};
    // In order of place, one list a class.
    std::array<std::vector<FragmentPlace>, kKinds> m_places;
};

// The place of the quote at byte `quoteOffset` of a view text whose line `line` starts at byte
// `lineStart`.
FragmentPlace placeOf(std::string_view text, std::size_t lineStart, std::int32_t line, std::size_t quoteOffset);

} // namespace vexlor
