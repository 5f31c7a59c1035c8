// The checks of a whole translated script against an original, both arbitrary bytes: no crash,
// leak or hang; every finding stands on a line of the translation and lies inside the text it
// names; a script checked against itself gives no finding of the checks that compare the two.
//
// Input: the original, a NUL byte, then the translation (without a NUL: the translation alone,
// checked without an original).

#include "fuzzcheck.h"

#include "core/check/scriptcheck.h"
#include "core/script/classifier.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

using namespace vexlor;
using namespace vexlor::fuzz;

namespace {

std::size_t lineCount(std::string_view text) {
    return static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')) + 1;
}

// Checks that only compare a text with its source, and so cannot fire for a script against itself
// (format also looks at the translation alone: a '%' that starts no specifier).
bool comparesTheTwo(const std::string& id) {
    return id == "menu-options" || id == "markup" || id == "code-name" || id == "concat-space"
        || id == "compare-consistency" || id == "title-consistency" || id == "color-leak";
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > 16384)
        return 0;
    const std::string_view input = asText(data, size);
    const std::size_t split = input.find('\0');
    const std::string original = viewTextOf(std::string(split == std::string_view::npos ? "" : input.substr(0, split)));
    const std::string translated =
        viewTextOf(std::string(split == std::string_view::npos ? input : input.substr(split + 1)));
    const CommandLists lists;
    CheckOptions options;
    options.length = true;
    const std::string_view originalView = original;
    const std::string_view* source = split == std::string_view::npos ? nullptr : &originalView;
    const auto encodedSize = [](std::string_view text) { return text.size(); };
    for (const LinePairing pairing : {LinePairing::AsExport, LinePairing::SameLines}) {
        for (const ScriptFinding& f : checkScript(translated, source, lists, options, encodedSize, pairing)) {
            FUZZ_CHECK(f.line >= 1 && f.line <= lineCount(translated));
            FUZZ_CHECK(!f.finding.id.empty() && !f.finding.message.empty());
        }
        const std::string_view same = translated;
        for (const ScriptFinding& f : checkScript(translated, &same, lists, options, encodedSize, pairing))
            FUZZ_CHECK(!comparesTheTwo(f.finding.id));
    }
    return 0;
}
