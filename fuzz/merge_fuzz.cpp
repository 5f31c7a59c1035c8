// Merging three versions of a script: whatever they hold, the merge ends, and where one side left
// the base as it was, the result is the other side's lines (the translation's own bytes, or
// upstream's lines with the translation's line breaks).
//
// Input: the base, the translation and the upstream version, apart at the first two NUL bytes.

#include "fuzzcheck.h"

#include "core/merge/scriptmerge.h"
#include "core/script/classifier.h"
#include "core/script/literalroles.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

using namespace vexlor;
using namespace vexlor::fuzz;

namespace {

struct Side {
    std::string view;
    ClassifiedText classified;
    std::vector<std::uint32_t> menuOptions;
    std::vector<MergeLine> lines;
    std::vector<MergeLiteral> literals;
};

std::unique_ptr<Side> sideOf(std::string_view bytes, const CommandLists& lists) {
    auto side = std::make_unique<Side>();
    side->view = viewTextOf(std::string(bytes));
    side->classified = classifyViewText(side->view, lists);
    side->menuOptions = menuOptionStarts(side->view, lists);
    auto lines = mergeLinesOf(bytes, side->view, side->classified, side->menuOptions);
    // The bytes are the view text's own: they always line up.
    FUZZ_CHECK(lines.has_value());
    side->lines = std::move(lines->lines);
    side->literals = std::move(lines->literals);
    return side;
}

// The lines of a text without their breaks.
std::vector<std::string_view> linesOf(const std::vector<MergeLine>& lines) {
    std::vector<std::string_view> out;
    for (const MergeLine& line : lines)
        out.push_back(line.bytes);
    return out;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, std::size_t size) {
    std::string_view input = asText(data, size);
    const CommandLists lists = takeCommandLists(input);
    const std::size_t first = input.find('\0');
    if (first == std::string_view::npos)
        return 0;
    const std::size_t second = input.find('\0', first + 1);
    if (second == std::string_view::npos)
        return 0;
    const std::string_view baseBytes = input.substr(0, first);
    const std::string_view oursBytes = input.substr(first + 1, second - first - 1);
    const std::string_view theirsBytes = input.substr(second + 1);
    const auto base = sideOf(baseBytes, lists);
    const auto ours = sideOf(oursBytes, lists);
    const auto theirs = sideOf(theirsBytes, lists);

    const ScriptMerge merge = mergeScripts(base->lines, ours->lines, theirs->lines);
    FUZZ_CHECK(merge.bytes == mergeScripts(base->lines, ours->lines, theirs->lines).bytes);
    const auto result = sideOf(merge.bytes, lists);
    for (const ReviewItem& item : merge.review)
        FUZZ_CHECK(item.line >= 1 && item.line <= result->lines.size() + 1);
    for (const ConflictBlock& block : merge.conflicts)
        FUZZ_CHECK(block.line >= 1 && block.line + block.oursLines + block.theirsLines + 2 <= result->lines.size());

    if (linesOf(theirs->lines) == linesOf(base->lines) || linesOf(theirs->lines) == linesOf(ours->lines)) {
        FUZZ_CHECK(merge.bytes == oursBytes);
        FUZZ_CHECK(merge.conflicts.empty());
    }
    if (linesOf(ours->lines) == linesOf(base->lines) && !ours->lines.empty()) {
        FUZZ_CHECK(merge.conflicts.empty());
        FUZZ_CHECK(linesOf(result->lines) == linesOf(theirs->lines));
    }
    return 0;
}
