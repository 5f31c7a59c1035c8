// The one-pass classifier against the line-by-line pass over arbitrary bytes: the same view
// text, the same class for every byte, the same results, one span for every literal piece, and
// the same pieces cut back from those spans.
//
// Input: a script. When it starts with byte 0x01, its first line is "allowed<TAB>special", the
// two command lists of the pass, and the script follows; otherwise the default lists apply.

#include "fuzzcheck.h"

#include "core/script/classifier.h"
#include "core/script/grammar.h"
#include "core/script/literalroles.h"
#include "core/script/pieces.h"

#include "referencegrammar.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

using namespace vexlor;

namespace {

// The literal pieces of every line the grammar cut at its quotes: each piece after an odd
// number of quote marks and just before another one ("" too has its empty piece).
std::vector<FragmentSpan> literalSpans(std::string_view source, const CommandLists& lists) {
    std::vector<FragmentSpan> spans;
    GrammarState state;
    PassResults results;
    std::vector<Piece> pieces;
    std::size_t offset = 0;
    for (const std::string_view line : splitLines(source)) {
        pieces.clear();
        parseLine(line, state, results, lists, pieces);
        std::size_t quotesBefore = 0;
        for (std::size_t k = 0; k < pieces.size(); ++k) {
            const Piece& p = pieces[k];
            if (p.fragmentClass == FragmentClass::QuoteMark) {
                ++quotesBefore;
            } else if (quotesBefore % 2 == 1 && k + 1 < pieces.size()
                       && pieces[k + 1].fragmentClass == FragmentClass::QuoteMark) {
                spans.push_back(
                    {static_cast<std::uint32_t>(offset), static_cast<std::uint32_t>(p.text.size()), p.fragmentClass});
            }
            offset += p.size();
        }
    }
    return spans;
}

// The reader's pieces of every line are the line-by-line pass's.
void checkPieces(std::string_view source, std::string_view view, const ClassifiedText& classified,
                 const CommandLists& lists) {
    PieceReader reader(view, classified);
    GrammarState state;
    PassResults results;
    std::vector<Piece> expected;
    std::vector<Piece> cut;
    for (const std::string_view line : splitLines(source)) {
        expected.clear();
        cut.clear();
        parseLine(line, state, results, lists, expected);
        FUZZ_CHECK(reader.nextLine(cut));
        FUZZ_CHECK(cut == expected);
    }
    FUZZ_CHECK(!reader.nextLine(cut));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view input = vexlor::fuzz::asText(data, size);
    const CommandLists lists = vexlor::fuzz::takeCommandLists(input);

    const RenderedScript rendered = renderScript(input, lists);
    const std::string view = viewTextOf(std::string{input});
    FUZZ_CHECK(view == rendered.text);

    const ClassifiedText classified = classifyViewText(view, lists);
    FUZZ_CHECK(classified.classes == rendered.classes);
    FUZZ_CHECK(classified.results.invalidLines == rendered.results.invalidLines);
    FUZZ_CHECK(classified.results.hasText == rendered.results.hasText);
    FUZZ_CHECK(classified.results.hasCode == rendered.results.hasCode);
    FUZZ_CHECK(classified.fragments == literalSpans(input, lists));
    // Without the classes, the same spans and results.
    const ClassifiedText spansAlone = classifyViewText(view, lists, SpanChoice::Alone);
    FUZZ_CHECK(spansAlone.classes.empty() && spansAlone.fragments == classified.fragments);
    FUZZ_CHECK(spansAlone.results.invalidLines == classified.results.invalidLines);
    checkPieces(input, view, classified, lists);
    // Every literal gets a role, whatever the parentheses around it.
    const std::vector<LiteralRole> roles = literalRoles(view, classified.fragments, lists);
    FUZZ_CHECK(roles.size() == classified.fragments.size());
    // The window's scan for menu options, which skips the lines outside menu calls, finds the
    // same ones.
    std::vector<std::uint32_t> menuStarts;
    for (std::size_t i = 0; i < roles.size(); ++i) {
        if (roles[i] == LiteralRole::MenuOption)
            menuStarts.push_back(classified.fragments[i].start);
    }
    FUZZ_CHECK(menuOptionStarts(view, lists) == menuStarts);

    // Bytes that are not a view text (a lone CR or LF, no last break) are still read whole.
    const ClassifiedText raw = classifyViewText(input, lists);
    FUZZ_CHECK(raw.classes.size() == input.size());
    for (const FragmentSpan& span : raw.fragments)
        FUZZ_CHECK(span.start + span.length < input.size() && input[span.start + span.length] == '"');
    FUZZ_CHECK(literalRoles(input, raw.fragments, lists).size() == raw.fragments.size());
    return 0;
}
