#include "glsimport.h"

#include "core/exchange/exchangepass.h"
#include "core/script/literaltext.h"

#include <algorithm>

namespace vexlor {

std::vector<std::string_view> splitRecordLines(std::string_view glsText) {
    std::vector<std::string_view> lines;
    const auto isBreak = [](char c) { return c == '\r' || c == '\n'; };
    auto at = glsText.begin();
    for (;;) {
        const auto end = std::find_if(at, glsText.end(), isBreak);
        lines.emplace_back(at, end);
        if (end == glsText.end())
            return lines;
        at = end + 1;
        if (*end == '\r' && at != glsText.end() && *at == '\n')
            ++at;
    }
}

std::optional<std::string_view> recordText(std::string_view recordLine) {
    const auto colon = recordLine.find(':');
    if (colon == std::string_view::npos)
        return std::nullopt;
    return recordLine.substr(colon + 1);
}

namespace {

// The first script line (1-based) with a literal that takes a record; 0 when there is none.
std::size_t firstLineWithRecord(std::string_view viewText, const CommandLists& lists) {
    ExchangePass pass(viewText, lists);
    std::size_t lineNumber = 0;
    std::size_t start = 0;
    for (;;) {
        const auto end = viewText.find(kLineBreak, start);
        ++lineNumber;
        if (!pass.walkTo(std::min(end, viewText.size()), [](std::string_view, std::string_view) { return false; }))
            return lineNumber;
        if (end == std::string_view::npos)
            return 0;
        start = end + kLineBreak.size();
    }
}

} // namespace

MergeResult mergeGls(std::string_view viewText, std::string_view glsText, const CommandLists& lists) {
    MergeResult result;
    // An emptied file is far likelier than a translation without a single record.
    if (glsText.empty()) {
        if (const std::size_t line = firstLineWithRecord(viewText, lists); line != 0) {
            result.outcome = MergeOutcome::EmptyGls;
            result.glsLine = 1;
            result.scriptLine = line;
            return result;
        }
    }
    const std::vector<std::string_view> records = splitRecordLines(glsText);
    // The empty remainder after a final break is no record. A last record without a break is a
    // record like any other: a translator's editor may not end the file with one.
    const bool endsWithBreak = !glsText.empty() && (glsText.back() == '\n' || glsText.back() == '\r');
    const std::size_t lastRecord = endsWithBreak ? records.size() - 1 : records.size();

    std::string out;
    out.reserve(viewText.size() + glsText.size());
    ExchangePass pass(viewText, lists);
    // viewText up to `copied` is already in `out`, with its replacements.
    std::size_t copied = 0;
    std::size_t g = 0;
    std::size_t lineNumber = 0;
    std::size_t start = 0;
    // The condition is tested between lines only: a line once begun takes all the records it needs.
    // The last line, the empty remainder after the final break, is never taken.
    while (g < lastRecord) {
        const auto end = viewText.find(kLineBreak, start);
        if (end == std::string_view::npos)
            break;
        ++lineNumber;
        bool cut = false;
        const bool ok = pass.walkTo(end, [&](std::string_view literal, std::string_view) {
            if (g >= records.size()) {
                result.outcome = MergeOutcome::MissingRecord;
                result.glsLine = records.size();
                return false;
            }
            const std::optional<std::string_view> record = recordText(records[g]);
            if (!record) {
                result.outcome = MergeOutcome::BadRecord;
                result.glsLine = g + 1;
                return false;
            }
            std::string_view text = *record;
            const auto quotes = static_cast<std::size_t>(std::count(text.begin(), text.end(), '"'));
            if (quotes != 0) {
                std::string turned{text};
                std::replace(turned.begin(), turned.end(), '"', '\'');
                text = result.texts.emplace_back(std::move(turned));
            }
            if (!trailingBackslashesMatch(literal, text)) {
                result.outcome = MergeOutcome::TrailingBackslash;
                result.glsLine = g + 1;
                return false;
            }
            result.quotesTurned += quotes;
            // The grammar cuts a line at its first "//", even between quotes: the rest of the
            // line reads as a comment, and the quote before it as unpaired.
            cut = cut || text.find("//") != std::string_view::npos;
            const auto at = static_cast<std::size_t>(literal.data() - viewText.data());
            out.append(viewText.substr(copied, at - copied));
            out.append(text);
            copied = at + literal.size();
            result.records.push_back(MergedRecord{g + 1, lineNumber, at, literal.size(), text});
            ++g;
            return true;
        });
        if (!ok) {
            result.scriptLine = lineNumber;
            result.records.clear();
            result.texts.clear();
            result.quotesTurned = 0;
            result.unbalancedLines.clear();
            return result;
        }
        if (cut)
            result.unbalancedLines.push_back(lineNumber);
        start = end + kLineBreak.size();
    }
    out.append(viewText.substr(copied));
    result.text = std::move(out);
    return result;
}

std::vector<LiteralReplacement> literalReplacements(const MergeResult& merged) {
    std::vector<LiteralReplacement> replacements;
    replacements.reserve(merged.records.size());
    for (const MergedRecord& record : merged.records)
        replacements.push_back(LiteralReplacement{record.viewOffset, record.viewLength, record.text});
    return replacements;
}

} // namespace vexlor
