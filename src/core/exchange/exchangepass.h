#pragma once

#include "core/script/colorcodes.h"
#include "core/script/grammar.h"

#include <algorithm>
#include <cstddef>
#include <string>
#include <string_view>

namespace vexlor {

// The pass that GLS export and import share. It follows the line grammar, except that a string
// literal stands for a record when its command is allowed (but not as the first argument of a
// special command) and its text without colour codes neither begins with "[" nor ends with "]".
class ExchangePass final {
public:
    explicit ExchangePass(const CommandLists& lists) : m_lists(lists) {}

    // Walks one line proper (its comment already cut off). For every literal that stands for a
    // record, calls onRecord(literal, text): the literal's contents as a view into `proper`, and
    // that text without its colour codes. Stops, returning false, as soon as onRecord does.
    // Lines without quotes and lines with an odd number of them leave the state as it was.
    template <typename OnRecord>
    bool walk(std::string_view proper, OnRecord&& onRecord) {
        const auto quotes = static_cast<std::size_t>(std::count(proper.begin(), proper.end(), '"'));
        if (quotes == 0 || quotes % 2 != 0)
            return true;
        std::size_t start = 0;
        for (std::size_t i = 0; i <= quotes; ++i) {
            const auto end = (i < quotes) ? proper.find('"', start) : proper.size();
            const std::string_view part = proper.substr(start, end - start);
            start = end + 1;
            if (i == quotes) {
                applyTail(part, m_state);
            } else if (i % 2 == 0) {
                applyCodePart(part, i, m_state, m_lists);
            } else {
                ++m_state.StringIndex;
                if (!m_lists.isAllowed(m_state.Command)
                    || (m_state.StringIndex == 1 && m_lists.isSpecial(m_state.Command)))
                    continue;
                // Most messages carry no colour code; they need no copy.
                std::string_view text = part;
                if (part.find('^') != std::string_view::npos) {
                    m_stripped = removeColor(part);
                    text = m_stripped;
                }
                if (!text.empty() && (text.front() == '[' || text.back() == ']'))
                    continue;
                if (!onRecord(part, text))
                    return false;
            }
        }
        return true;
    }

private:
    const CommandLists& m_lists;
    GrammarState m_state;
    std::string m_stripped;
};

} // namespace vexlor
