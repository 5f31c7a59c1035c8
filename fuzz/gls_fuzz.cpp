// GLS export and merge over arbitrary script and record text.
//
// Input: a script, optionally followed by byte 0 and a GLS text to merge into it (command lists
// as fuzzcheck.h reads them). Every script is also exported, and its own records merged back.

#include "fuzzcheck.h"

#include "core/exchange/exchangepass.h"
#include "core/exchange/glsexport.h"
#include "core/exchange/glsimport.h"
#include "core/script/classifier.h"
#include "core/script/colorcodes.h"
#include "core/script/grammar.h"
#include "core/script/literaltext.h"

#include "referencegrammar.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

using namespace vexlor;
using vexlor::fuzz::viewsAt;

namespace {

// A literal that stands for a record: where its contents lie in the view, and on which line.
struct Span {
    std::size_t offset = 0;
    std::size_t size = 0;
    std::size_t line = 0; // 1-based
    std::string text;     // without colour codes, as the export writes it
};

std::vector<std::string_view> viewLines(std::string_view view) {
    // Every line of a view ends in CR LF; the remainder after the last is not a line.
    std::vector<std::string_view> lines;
    std::size_t start = 0;
    for (std::size_t end = view.find(kLineBreak); end != std::string_view::npos; end = view.find(kLineBreak, start)) {
        lines.push_back(view.substr(start, end - start));
        start = end + kLineBreak.size();
    }
    FUZZ_CHECK(start == view.size());
    return lines;
}

std::vector<Span> recordSpans(std::string_view view, const CommandLists& lists) {
    std::vector<Span> spans;
    ExchangePass pass(view, lists);
    std::size_t number = 0;
    for (const std::string_view line : viewLines(view)) {
        ++number;
        const auto end = static_cast<std::size_t>(line.data() + line.size() - view.data());
        pass.walkTo(end, [&](std::string_view literal, std::string_view text) {
            spans.push_back(Span{static_cast<std::size_t>(literal.data() - view.data()), literal.size(), number,
                                 std::string{text}});
            return true;
        });
    }
    return spans;
}

// The messages of the grammar pass, in order, as the view would show them.
std::vector<std::string_view> messages(std::string_view view, const CommandLists& lists) {
    std::vector<std::string_view> found;
    GrammarState state;
    PassResults results;
    std::vector<Piece> pieces;
    for (const std::string_view line : viewLines(view)) {
        pieces.clear();
        parseLine(line, state, results, lists, pieces);
        for (const Piece& p : pieces) {
            if (p.fragmentClass == FragmentClass::Message)
                found.push_back(p.text);
        }
    }
    return found;
}

bool bracketish(std::string_view text) {
    return !text.empty() && (text.front() == '[' || text.back() == ']');
}

// The records of an export: "n:text" CR LF, numbered from 1; their texts.
std::vector<std::string> parseExport(std::string_view gls, std::size_t count) {
    std::vector<std::string> texts;
    std::size_t start = 0;
    while (start < gls.size()) {
        const std::size_t end = gls.find(kLineBreak, start);
        FUZZ_CHECK(end != std::string_view::npos);
        const std::string_view line = gls.substr(start, end - start);
        const std::string prefix = std::to_string(texts.size() + 1) + ":";
        FUZZ_CHECK(line.starts_with(prefix));
        const std::string_view text = line.substr(prefix.size());
        FUZZ_CHECK(text.find_first_of("\r\n") == std::string_view::npos);
        texts.emplace_back(text);
        start = end + kLineBreak.size();
    }
    FUZZ_CHECK(texts.size() == count);
    return texts;
}

// A record text as the merge puts it in: every '"' an apostrophe.
std::string turned(std::string_view text) {
    std::string out{text};
    std::replace(out.begin(), out.end(), '"', '\'');
    return out;
}

// Whether the text may replace the span's literal as it stands in the view.
bool keepsTheEnd(std::string_view view, const Span& span, std::string_view text) {
    return trailingBackslashesMatch(view.substr(span.offset, span.size), text);
}

// The view with the first `replacements.size()` spans replaced, in order.
std::string splice(std::string_view view, const std::vector<Span>& spans,
                   const std::vector<std::string_view>& replacements) {
    std::string out;
    std::size_t copied = 0;
    for (std::size_t k = 0; k < replacements.size(); ++k) {
        out.append(view.substr(copied, spans[k].offset - copied));
        out.append(replacements[k]);
        copied = spans[k].offset + spans[k].size;
    }
    out.append(view.substr(copied));
    return out;
}

// Lines (1-based) of `text` whose line proper has an odd number of quotes, among `lines`.
std::vector<std::size_t> oddLines(std::string_view text, const std::vector<std::size_t>& lines) {
    const std::vector<std::string_view> all = viewLines(text);
    std::vector<std::size_t> odd;
    for (const std::size_t n : lines) {
        const std::string_view proper = splitComment(all[n - 1]).proper;
        if (std::count(proper.begin(), proper.end(), '"') % 2 != 0)
            odd.push_back(n);
    }
    return odd;
}

void checkRecordLines(std::string_view gls, const std::vector<std::string_view>& lines) {
    FUZZ_CHECK(!lines.empty());
    std::size_t at = 0;
    for (std::size_t k = 0; k < lines.size(); ++k) {
        FUZZ_CHECK(viewsAt(gls, at, lines[k]));
        FUZZ_CHECK(lines[k].find_first_of("\r\n") == std::string_view::npos);
        at += lines[k].size();
        if (k + 1 == lines.size())
            break;
        FUZZ_CHECK(at < gls.size());
        at += (gls[at] == '\r' && at + 1 < gls.size() && gls[at + 1] == '\n') ? 2 : 1;
    }
    FUZZ_CHECK(at == gls.size());
}

// The script's own records go back in: every one is used, each literal gets its text without
// colour codes and nothing else changes; exported again, they come out the same, save what a
// second colour-code scan still finds.
void checkOwnRoundTrip(std::string_view view, const CommandLists& lists, const std::vector<Span>& spans) {
    std::size_t count = 0;
    const std::string gls = exportGls(view, lists, &count);
    const std::vector<std::string> texts = parseExport(gls, count);
    FUZZ_CHECK(count == spans.size());

    // The export takes the grammar's messages, less those bracketed once their codes are gone.
    std::vector<std::string> fromMessages;
    for (const std::string_view m : messages(view, lists)) {
        std::string stripped = removeColor(m);
        if (!bracketish(stripped))
            fromMessages.push_back(std::move(stripped));
    }
    FUZZ_CHECK(texts == fromMessages);

    const MergeResult back = mergeGls(view, gls, lists);
    // Without its colour codes a literal may end otherwise ("a\\^000000" goes out as "a\\"): the
    // merge refuses the first such record.
    for (std::size_t k = 0; k < count; ++k) {
        if (keepsTheEnd(view, spans[k], texts[k]))
            continue;
        FUZZ_CHECK(back.outcome == MergeOutcome::TrailingBackslash);
        FUZZ_CHECK(back.glsLine == k + 1 && back.scriptLine == spans[k].line);
        FUZZ_CHECK(back.text.empty() && back.records.empty());
        return;
    }
    FUZZ_CHECK(back.ok());
    // A literal holds no quote, so neither does its record.
    FUZZ_CHECK(back.quotesTurned == 0);
    FUZZ_CHECK(back.records.size() == count);
    std::vector<std::string_view> replacements;
    std::vector<std::size_t> recordLines;
    for (std::size_t k = 0; k < count; ++k) {
        FUZZ_CHECK(back.records[k].glsLine == k + 1);
        FUZZ_CHECK(back.records[k].scriptLine == spans[k].line);
        replacements.push_back(texts[k]);
        if (recordLines.empty() || recordLines.back() != spans[k].line)
            recordLines.push_back(spans[k].line);
    }
    FUZZ_CHECK(back.text == splice(view, spans, replacements));

    // Only a "//" that a removed code brought together can unbalance a line.
    std::vector<std::size_t> cut;
    for (std::size_t k = 0; k < count; ++k) {
        if (texts[k].find("//") != std::string::npos && (cut.empty() || cut.back() != spans[k].line))
            cut.push_back(spans[k].line);
    }
    FUZZ_CHECK(back.unbalancedLines == cut);
    FUZZ_CHECK(back.unbalancedLines == oddLines(back.text, recordLines));
    if (!back.unbalancedLines.empty())
        return;

    std::size_t againCount = 0;
    const std::string again = exportGls(back.text, lists, &againCount);
    std::vector<std::string> expected;
    bool settled = true;
    for (const std::string& t : texts) {
        std::string stripped = removeColor(t);
        settled = settled && stripped == t;
        if (!bracketish(stripped))
            expected.push_back(std::move(stripped));
    }
    FUZZ_CHECK(parseExport(again, againCount) == expected);
    if (settled)
        FUZZ_CHECK(again == gls);
}

// Any GLS text: either a merge that replaced the first records' literals and nothing else, or a
// refusal that names the GLS line and the script line and changes nothing.
void checkMerge(std::string_view view, std::string_view gls, const CommandLists& lists,
                const std::vector<Span>& spans) {
    const std::vector<std::string_view> recordLines = splitRecordLines(gls);
    checkRecordLines(gls, recordLines);
    const MergeResult m = mergeGls(view, gls, lists);
    const std::size_t lineCount = viewLines(view).size();

    if (!m.ok()) {
        FUZZ_CHECK(m.text.empty() && m.records.empty());
        FUZZ_CHECK(m.scriptLine >= 1 && m.scriptLine <= lineCount);
        FUZZ_CHECK(m.glsLine >= 1 && m.glsLine <= recordLines.size());
        switch (m.outcome) {
        case MergeOutcome::EmptyGls:
            FUZZ_CHECK(gls.empty() && !spans.empty());
            FUZZ_CHECK(m.scriptLine == spans.front().line);
            break;
        case MergeOutcome::BadRecord:
        case MergeOutcome::TrailingBackslash: {
            // Every record before the bad one had its colon and kept its literal's end; the bad
            // one was needed, and has no colon or changes the end.
            const std::size_t bad = m.glsLine - 1;
            FUZZ_CHECK(bad < spans.size());
            const std::optional<std::string_view> text = recordText(recordLines[bad]);
            if (m.outcome == MergeOutcome::BadRecord)
                FUZZ_CHECK(!text);
            else
                FUZZ_CHECK(text && !keepsTheEnd(view, spans[bad], turned(*text)));
            for (std::size_t k = 0; k < bad; ++k) {
                const std::optional<std::string_view> before = recordText(recordLines[k]);
                FUZZ_CHECK(before && keepsTheEnd(view, spans[k], turned(*before)));
            }
            FUZZ_CHECK(m.scriptLine == spans[bad].line);
            break;
        }
        case MergeOutcome::MissingRecord:
            FUZZ_CHECK(m.glsLine == recordLines.size());
            FUZZ_CHECK(recordLines.size() < spans.size());
            FUZZ_CHECK(m.scriptLine == spans[recordLines.size()].line);
            FUZZ_CHECK(spans[recordLines.size()].line == spans[recordLines.size() - 1].line);
            break;
        case MergeOutcome::Merged: break;
        }
        return;
    }

    const std::size_t used = m.records.size();
    FUZZ_CHECK(used <= spans.size() && used <= recordLines.size());
    std::vector<std::string> texts;
    std::vector<std::size_t> touched;
    std::size_t quotes = 0;
    for (std::size_t k = 0; k < used; ++k) {
        FUZZ_CHECK(m.records[k].glsLine == k + 1);
        FUZZ_CHECK(m.records[k].scriptLine == spans[k].line);
        const std::optional<std::string_view> text = recordText(recordLines[k]);
        FUZZ_CHECK(text.has_value());
        quotes += static_cast<std::size_t>(std::count(text->begin(), text->end(), '"'));
        texts.push_back(turned(*text));
        FUZZ_CHECK(m.records[k].text == texts.back());
        FUZZ_CHECK(keepsTheEnd(view, spans[k], texts.back()));
        if (touched.empty() || touched.back() != spans[k].line)
            touched.push_back(spans[k].line);
    }
    FUZZ_CHECK(m.quotesTurned == quotes);
    const std::vector<std::string_view> replacements(texts.begin(), texts.end());
    // Records stop only between lines, and only when none but the last line remain.
    if (used < spans.size()) {
        FUZZ_CHECK(used + 1 >= recordLines.size());
        FUZZ_CHECK(used == 0 || spans[used].line != spans[used - 1].line);
    }
    FUZZ_CHECK(m.text == splice(view, spans, replacements));
    FUZZ_CHECK(m.unbalancedLines == oddLines(m.text, touched));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view input = vexlor::fuzz::asText(data, size);
    const CommandLists lists = vexlor::fuzz::takeCommandLists(input);
    const std::size_t nul = input.find('\0');
    const std::string_view script = input.substr(0, nul);

    const std::string view = viewTextOf(std::string{script});
    const std::vector<Span> spans = recordSpans(view, lists);
    checkOwnRoundTrip(view, lists, spans);
    if (nul != std::string_view::npos)
        checkMerge(view, input.substr(nul + 1), lists, spans);
    return 0;
}
