#include "fragmentindex.h"

#include <algorithm>

namespace vexlor {

namespace {

int kindOf(FragmentClass c) {
    switch (c) {
    case FragmentClass::Message: return 0;
    case FragmentClass::Title: return 1;
    case FragmentClass::CodeString: return 2;
    default: return c == withMenuOptionMark(FragmentClass::CodeString) ? 3 : -1;
    }
}

} // namespace

FragmentIndex::FragmentIndex(std::string_view text, const std::vector<FragmentClass>& classes) {
    std::int32_t line = 0;
    std::int32_t quote = 0;
    std::size_t counted = 0; // line breaks are counted up to here
    // From quote to quote; the line breaks between two are counted in one sweep.
    for (std::size_t i = text.find('"'); i != std::string_view::npos; i = text.find('"', i + 1)) {
        const std::string_view between = text.substr(counted, i - counted);
        if (const auto breaks = std::count(between.begin(), between.end(), '\n'); breaks > 0) {
            line += static_cast<std::int32_t>(breaks);
            quote = 0;
        }
        counted = i;
        // Only an opening quote is followed by a fragment's class; "" is followed by its
        // closing quote, and a step never reaches it either.
        if (i + 1 < text.size() && i + 1 < classes.size()) {
            if (const int kind = kindOf(classes[i + 1]); kind >= 0)
                m_places[kind].push_back(FragmentPlace{line, quote});
        }
        ++quote;
    }
}

FragmentPlace placeOf(std::string_view text, std::size_t lineStart, std::int32_t line, std::size_t quoteOffset) {
    const auto from = text.begin() + static_cast<std::ptrdiff_t>(std::min(lineStart, text.size()));
    const auto to = text.begin() + static_cast<std::ptrdiff_t>(std::min(quoteOffset, text.size()));
    return FragmentPlace{line, static_cast<std::int32_t>(std::count(from, std::max(from, to), '"'))};
}

} // namespace vexlor
