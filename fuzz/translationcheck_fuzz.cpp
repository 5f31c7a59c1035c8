// checkTranslation over arbitrary texts and contexts: it never crashes, every finding lies inside
// the translation and carries a known id and a message, and an excluded id is never reported.
//
// Input: a byte of context flags, a byte of options, a byte for the translation's size in its
// code page, then the source, the translation and the NPC's name, separated by NUL bytes.

#include "fuzzcheck.h"

#include "core/check/translationcheck.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

using namespace vexlor;

namespace {

constexpr std::array<std::string_view, 10> kIds = {
    "menu-options", "color-broken", "format",         "escape", "markup",
    "code-name",    "concat-space", "npctalk-length", "length", "title-consistency",
};

std::string_view takePart(std::string_view& input) {
    const std::size_t end = std::min(input.find('\0'), input.size());
    const std::string_view part = input.substr(0, end);
    input.remove_prefix(std::min(end + 1, input.size()));
    return part;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 3)
        return 0;
    const std::uint8_t flags = data[0];
    const std::uint8_t optionBits = data[1];
    const std::size_t translationBytes = std::size_t{data[2]} * 2;
    std::string_view input = vexlor::fuzz::asText(data + 3, size - 3);
    const std::string source{takePart(input)};
    const std::string translation{takePart(input)};
    const std::string_view npcName = takePart(input);

    LiteralContext context;
    context.menuOption = flags & 0x01;
    context.formatArgument = flags & 0x02;
    context.codeName = flags & 0x04;
    context.title = flags & 0x08;
    context.npcTalk = flags & 0x10;
    context.joinedBefore = flags & 0x20;
    context.joinedAfter = flags & 0x40;
    context.npcName = npcName;
    const bool hasSource = !(flags & 0x80);

    CheckOptions options;
    options.concatSpace = optionBits & 0x01;
    options.length = optionBits & 0x02;
    const std::size_t excludedIndex = optionBits >> 4;
    if (excludedIndex < kIds.size())
        options.excluded.emplace_back(kIds[excludedIndex]);

    const auto findings =
        checkTranslation(hasSource ? &source : nullptr, translation, context, options, translationBytes);
    for (const auto& f : findings) {
        FUZZ_CHECK(std::find(kIds.begin(), kIds.end(), f.id) != kIds.end());
        FUZZ_CHECK(checkEnabled(f.id, options));
        FUZZ_CHECK(!f.message.empty());
        FUZZ_CHECK(f.start <= translation.size() && f.length <= translation.size() - f.start);
        if (!hasSource)
            FUZZ_CHECK(f.id != "length" && f.id != "code-name" && f.id != "menu-options" && f.id != "markup");
    }
    // Nothing the translation breaks on its own is reported when it is its own source, except a
    // trailing backslash, a lone '%' and npctalk's limit, which a copy shares with its source.
    if (hasSource && source == translation) {
        for (const auto& f : findings)
            FUZZ_CHECK(f.id == "escape" || f.id == "format" || f.id == "npctalk-length");
    }
    return 0;
}
