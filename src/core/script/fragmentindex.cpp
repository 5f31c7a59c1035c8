#include "script/fragmentindex.h"

#include <algorithm>

namespace vexlor {

namespace {

int kindOf(FragmentClass c) {
    switch (c) {
    case FragmentClass::Message: return 0;
    case FragmentClass::Title: return 1;
    case FragmentClass::CodeString: return 2;
    default: return -1;
    }
}

} // namespace

FragmentIndex::FragmentIndex(std::string_view text, const std::vector<FragmentClass>& classes) {
    std::int32_t line = 0;
    std::int32_t quote = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\n') {
            ++line;
            quote = 0;
        } else if (c == '"') {
            // Only an opening quote is followed by a fragment's class; "" is followed by its
            // closing quote, and a step never reaches it either.
            if (i + 1 < text.size() && i + 1 < classes.size()) {
                if (const int kind = kindOf(classes[i + 1]); kind >= 0)
                    m_places[kind].push_back(FragmentPlace{line, quote});
            }
            ++quote;
        }
    }
}

FragmentPlace placeOf(std::string_view text, std::size_t lineStart, std::int32_t line, std::size_t quoteOffset) {
    const auto from = text.begin() + static_cast<std::ptrdiff_t>(std::min(lineStart, text.size()));
    const auto to = text.begin() + static_cast<std::ptrdiff_t>(std::min(quoteOffset, text.size()));
    return FragmentPlace{line, static_cast<std::int32_t>(std::count(from, std::max(from, to), '"'))};
}

} // namespace vexlor
