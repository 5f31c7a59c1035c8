#include "colorcodes.h"

namespace vexlor {

namespace {

constexpr std::size_t kCodeDigits = 6;

// "0-9A-H" in either case. ASCII only, so a UTF-8 byte never matches.
constexpr bool isCodeChar(char c) {
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'H') || (c >= 'a' && c <= 'h');
}

} // namespace

bool startsColorCode(std::string_view text, std::size_t caret) {
    if (text.size() - caret - 1 < kCodeDigits)
        return false;
    for (std::size_t i = caret + 1; i <= caret + kCodeDigits; ++i) {
        if (!isCodeChar(text[i]))
            return false;
    }
    return true;
}

std::string removeColor(std::string_view text) {
    // Everything after the scan position is still the untouched input, so skipping a code in
    // the input is the same as deleting it and rechecking at the caret's position; a kept caret
    // is copied and never looked at again.
    std::string out;
    out.reserve(text.size());
    std::size_t from = 0;
    for (auto caret = text.find('^'); caret != std::string_view::npos; caret = text.find('^', from)) {
        if (startsColorCode(text, caret)) {
            out.append(text.substr(from, caret - from));
            from = caret + 1 + kCodeDigits;
        } else {
            out.append(text.substr(from, caret + 1 - from));
            from = caret + 1;
        }
    }
    out.append(text.substr(from));
    return out;
}

} // namespace vexlor
