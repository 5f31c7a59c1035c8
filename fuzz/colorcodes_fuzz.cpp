// removeColor over arbitrary bytes: it never grows the text, keeps every other byte in order,
// and removes exactly the codes a single left-to-right scan meets.

#include "fuzzcheck.h"

#include "core/script/colorcodes.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

using namespace vexlor;

namespace {

bool isCodeChar(char c) {
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'H') || (c >= 'a' && c <= 'h');
}

// The scan as plainly as it can be written: at a caret followed by six code characters, skip
// all seven; otherwise keep the byte and move on.
std::string plainScan(std::string_view text) {
    std::string out;
    std::size_t i = 0;
    while (i < text.size()) {
        bool code = text[i] == '^' && text.size() - i > 6;
        for (std::size_t k = 1; code && k <= 6; ++k)
            code = isCodeChar(text[i + k]);
        if (code) {
            i += 7;
        } else {
            out.push_back(text[i]);
            ++i;
        }
    }
    return out;
}

bool isSubsequence(std::string_view part, std::string_view whole) {
    std::size_t at = 0;
    for (const char c : whole) {
        if (at < part.size() && part[at] == c)
            ++at;
    }
    return at == part.size();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input = vexlor::fuzz::asText(data, size);
    const std::string out = removeColor(input);
    FUZZ_CHECK(out.size() <= input.size());
    FUZZ_CHECK((input.size() - out.size()) % 7 == 0);
    FUZZ_CHECK(isSubsequence(out, input));
    FUZZ_CHECK(out == plainScan(input));
    // A text without a caret is left alone.
    if (input.find('^') == std::string_view::npos)
        FUZZ_CHECK(out == input);
    return 0;
}
