#include "exchange/glsimport.h"

#include "exchange/exchangepass.h"

#include <algorithm>

namespace vexlor {

std::vector<std::string_view> splitRecordLines(std::string_view glsText) {
    std::vector<std::string_view> lines;
    std::size_t start = 0;
    for (;;) {
        const auto end = glsText.find_first_of("\r\n", start);
        if (end == std::string_view::npos) {
            lines.push_back(glsText.substr(start));
            return lines;
        }
        lines.push_back(glsText.substr(start, end - start));
        start = end + 1;
        if (glsText[end] == '\r' && start < glsText.size() && glsText[start] == '\n')
            ++start;
    }
}

std::optional<std::string_view> recordText(std::string_view recordLine) {
    const auto colon = recordLine.find(':');
    if (colon == std::string_view::npos)
        return std::nullopt;
    return recordLine.substr(colon + 1);
}

MergeResult mergeGls(std::string_view viewText, std::string_view glsText, const CommandLists& lists) {
    MergeResult result;
    const std::vector<std::string_view> records = splitRecordLines(glsText);
    const std::size_t lastRecord = records.size() - 1;

    std::string out;
    out.reserve(viewText.size() + glsText.size());
    ExchangePass pass(lists);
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
        const std::string_view line = viewText.substr(start, end - start);
        std::size_t lineInOut = std::string::npos;
        const bool ok = pass.walk(splitComment(line).proper, [&](std::string_view literal, std::string_view) {
            if (g > lastRecord) {
                result.outcome = MergeOutcome::MissingRecord;
                result.glsLine = records.size();
                return false;
            }
            const std::optional<std::string_view> text = recordText(records[g]);
            if (!text) {
                result.outcome = MergeOutcome::BadRecord;
                result.glsLine = g + 1;
                return false;
            }
            if (lineInOut == std::string::npos) {
                out.append(viewText.substr(copied, start - copied));
                copied = start;
                lineInOut = out.size();
            }
            const auto at = static_cast<std::size_t>(literal.data() - viewText.data());
            out.append(viewText.substr(copied, at - copied));
            out.append(*text);
            copied = at + literal.size();
            result.records.push_back(MergedRecord{g + 1, lineNumber});
            ++g;
            return true;
        });
        if (!ok) {
            result.scriptLine = lineNumber;
            result.records.clear();
            return result;
        }
        if (lineInOut != std::string::npos) {
            out.append(viewText.substr(copied, end - copied));
            copied = end;
            const std::string_view proper = splitComment(std::string_view{out}.substr(lineInOut)).proper;
            if (std::count(proper.begin(), proper.end(), '"') % 2 != 0)
                result.unbalancedLines.push_back(lineNumber);
        }
        start = end + kLineBreak.size();
    }
    out.append(viewText.substr(copied));
    result.text = std::move(out);
    return result;
}

} // namespace vexlor
