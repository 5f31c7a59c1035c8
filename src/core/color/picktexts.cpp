/*
 * Prepares the picker's preview line and the text that goes back into the editor. Colour codes are
 * stripped first, so that lengths count only visible text, and cuts fall on UTF-8 character
 * starts. The noSelection flag set while building the preview later decides whether the sample
 * text is left out of the result.
 */
#include "picktexts.h"

#include "core/color/color.h"
#include "core/script/colorcodes.h"

#include <cstddef>

namespace vexlor {

namespace {

constexpr std::size_t kPreviewCharacters = 60;

// UTF-8 bytes of the form 10xxxxxx continue a character; the other bytes are counted as starts.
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
        // Stopping only at a start byte keeps multi-byte characters whole: in "éa", index 1 gives
        // offset 2.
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
    // The comparison also keeps total - count from wrapping below zero.
    return total <= count ? std::string(text) : std::string(text.substr(characterOffset(text, total - count)));
}

} // namespace

PickTexts pickTexts(std::string_view before, std::string_view selected, std::string_view after) {
    PickTexts t{removeColor(before), removeColor(selected), removeColor(after), false};
    const std::size_t length = characterCount(t.textSelected);
    if (length == 0) {
        t = PickTexts{std::string(kSampleBefore), std::string(kSampleSelected), std::string(kSampleAfter), true};
        return t;
    }
    // Each side gets half of what the selection leaves of the line.
    const std::size_t half = length >= kPreviewCharacters ? 0 : (kPreviewCharacters - length) / 2;
    // A selection of 21 characters leaves 39, so each side gets 19, or a lone side 38. From 59
    // characters on, half is 0 and both sides are dropped.
    if (half == 0) {
        t.textBefore.clear();
        t.textAfter.clear();
    } else if (!t.textBefore.empty() && !t.textAfter.empty()) {
        t.textBefore = lastCharacters(t.textBefore, half);
        t.textAfter = firstCharacters(t.textAfter, half);
    } else if (!t.textBefore.empty()) {
        t.textBefore = lastCharacters(t.textBefore, 2 * half);
    } else if (!t.textAfter.empty()) {
        t.textAfter = firstCharacters(t.textAfter, 2 * half);
    }
    return t;
}

std::optional<std::string> confirmedText(const PickTexts& texts, std::string_view hexCode) {
    if (hexCode.empty())
        return std::nullopt;
    std::string code = "^" + std::string(hexCode);
    if (texts.noSelection)
        return code;
    // The selection goes back without its old codes, and the closing code sets black for what
    // follows: "abc" with FF0000 gives "^FF0000abc^000000".
    return code + texts.textSelected + rgbToHtmlColor(0, 0, 0);
}

} // namespace vexlor
