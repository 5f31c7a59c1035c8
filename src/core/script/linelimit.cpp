/*
 * Walks the text once and stops at the first line over the limit, so empty text gives nothing.
 */
#include "linelimit.h"

namespace vexlor {

std::optional<LongLine> firstLineLongerThan(std::string_view text, std::size_t limit) {
    std::size_t line = 1;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        const bool last = end == std::string_view::npos;
        if (last)
            end = text.size();
        std::size_t length = end - start;
        // A CR that ends the last line, with no LF after it, counts towards its length.
        if (!last && length > 0 && text[end - 1] == '\r')
            --length;
        if (length > limit)
            return LongLine{line, length};
        if (last)
            break;
        start = end + 1;
        ++line;
    }
    return std::nullopt;
}

} // namespace vexlor
