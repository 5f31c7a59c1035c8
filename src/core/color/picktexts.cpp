#include "core/color/picktexts.h"

#include "core/color/color.h"
#include "core/script/colorcodes.h"

#include <cstddef>

namespace vexlor {

namespace {

constexpr std::size_t kPreviewCharacters = 60;

bool isContinuation(char c) {
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

std::size_t characterCount(std::string_view text) {
    std::size_t n = 0;
    for (const char c : text)
        n += isContinuation(c) ? 0 : 1;
    return n;
}

// The byte offset where character `index` starts (text.size() past the end).
std::size_t characterOffset(std::string_view text, std::size_t index) {
    std::size_t offset = 0;
    for (; offset < text.size(); ++offset) {
        if (isContinuation(text[offset]))
            continue;
        if (index == 0)
            break;
        --index;
    }
    return offset;
}

std::string firstCharacters(std::string_view text, std::size_t count) {
    return std::string(text.substr(0, characterOffset(text, count)));
}

std::string lastCharacters(std::string_view text, std::size_t count) {
    const std::size_t total = characterCount(text);
    return total <= count ? std::string(text) : std::string(text.substr(characterOffset(text, total - count)));
}

} // namespace

PickTexts pickTexts(std::string_view before, std::string_view selected, std::string_view after) {
    PickTexts t{RemoveColor(before), RemoveColor(selected), RemoveColor(after), false};
    const std::size_t length = characterCount(t.TextSelected);
    if (length == 0) {
        t = PickTexts{std::string(kSampleBefore), std::string(kSampleSelected), std::string(kSampleAfter), true};
        return t;
    }
    // Each side gets half of what the selection leaves of the line.
    const std::size_t half = length >= kPreviewCharacters ? 0 : (kPreviewCharacters - length) / 2;
    if (half == 0) {
        t.TextBefore.clear();
        t.TextAfter.clear();
    } else if (!t.TextBefore.empty() && !t.TextAfter.empty()) {
        t.TextBefore = lastCharacters(t.TextBefore, half);
        t.TextAfter = firstCharacters(t.TextAfter, half);
    } else if (!t.TextBefore.empty()) {
        t.TextBefore = lastCharacters(t.TextBefore, 2 * half);
    } else if (!t.TextAfter.empty()) {
        t.TextAfter = firstCharacters(t.TextAfter, 2 * half);
    }
    return t;
}

std::optional<std::string> confirmedText(const PickTexts& texts, std::string_view hexCode) {
    if (hexCode.empty())
        return std::nullopt;
    std::string code = "^" + std::string(hexCode);
    if (texts.NoSelection)
        return code;
    return code + texts.TextSelected + RGB2HTMLColor(0, 0, 0);
}

} // namespace vexlor
