/*
 * Compares and searches UTF-8 text without regard to letter case, with a cheap ASCII pass where
 * that settles the answer and case-insensitive QString operations elsewhere.
 */
#include "titlefinder.h"

#include "common/codepage.h"

#include "core/script/fragments.h"

#include <QString>

namespace vexlor {

bool equalNoCase(std::string_view a, std::string_view b) {
    if (isAscii(a) && isAscii(b))
        return a.size() == b.size() && findAsciiNoCase(a, b) == 0;
    // Byte lengths decide nothing here: the Kelvin sign takes three bytes and still equals a
    // one-byte k.
    return fromUtf8(a).compare(fromUtf8(b), Qt::CaseInsensitive) == 0;
}

std::size_t indexOfNoCase(std::string_view haystack, std::string_view needle) {
    if (isAscii(needle)) {
        // ASCII folding finds every match where the text is ASCII too.
        const std::size_t at = findAsciiNoCase(haystack, needle);
        if (at != std::string_view::npos || isAscii(haystack))
            return at;
    }
    const QString hay = fromUtf8(haystack);
    const qsizetype at = hay.indexOf(fromUtf8(needle), 0, Qt::CaseInsensitive);
    if (at < 0)
        return std::string_view::npos;
    // QString counts UTF-16 units but the result is in bytes: in "é" followed by a Kelvin sign, k
    // is found at unit 1 and 2 is returned.
    return static_cast<std::size_t>(hay.left(at).toUtf8().size());
}

bool containsNoCase(std::string_view haystack, std::string_view needle) {
    return indexOfNoCase(haystack, needle) != std::string_view::npos;
}

bool foldsAsAscii(std::string_view text, std::string_view needle) {
    if (!isAscii(needle))
        return false;
    if (needle.find_first_of("kKsS") == std::string_view::npos)
        return true;
    // Either letter gives false, whichever of k and s the needle has; find() then just takes its
    // literal-by-literal search.
    return text.find("\xE2\x84\xAA") == std::string_view::npos && text.find("\xC5\xBF") == std::string_view::npos;
}

} // namespace vexlor
