#include "exchange/poentries.h"

#include "exchange/exchangepass.h"

#include <algorithm>
#include <map>
#include <utility>

namespace vexlor {

namespace {

std::string_view trimmed(std::string_view text) {
    constexpr std::string_view kBlank = " \t";
    const auto first = text.find_first_not_of(kBlank);
    if (first == std::string_view::npos)
        return {};
    return text.substr(first, text.find_last_not_of(kBlank) - first + 1);
}

} // namespace

std::optional<std::string_view> scriptHeaderName(std::string_view line) {
    const std::string_view proper = splitComment(line).proper;
    const auto firstTab = proper.find('\t');
    if (firstTab == std::string_view::npos)
        return std::nullopt;
    const auto secondTab = proper.find('\t', firstTab + 1);
    if (secondTab == std::string_view::npos || proper.substr(firstTab + 1, secondTab - firstTab - 1) != "script")
        return std::nullopt;
    const auto thirdTab = proper.find('\t', secondTab + 1);
    return proper.substr(secondTab + 1, thirdTab == std::string_view::npos ? thirdTab : thirdTab - secondTab - 1);
}

namespace {

// Calls onMessage(context, literal, lineNumber, line) for every non-empty message of the script.
template <typename OnMessage>
void forEachMessage(std::string_view viewText, const CommandLists& lists, std::string_view fileName,
                    OnMessage&& onMessage) {
    ExchangePass pass(lists);
    std::string_view context = fileName;
    std::size_t lineNumber = 0;
    std::size_t start = 0;
    while (start < viewText.size()) {
        const auto end = viewText.find(kLineBreak, start);
        const std::string_view line = viewText.substr(start, end == std::string_view::npos ? end : end - start);
        ++lineNumber;
        if (const auto name = scriptHeaderName(line))
            context = *name;
        pass.walk(splitComment(line).proper, [&](std::string_view literal, std::string_view) {
            if (!literal.empty())
                onMessage(context, literal, lineNumber, line);
            return true;
        });
        if (end == std::string_view::npos)
            break;
        start = end + kLineBreak.size();
    }
}

} // namespace

std::vector<PoEntry> poEntriesOf(std::string_view viewText, const CommandLists& lists, std::string_view fileName) {
    std::vector<PoEntry> entries;
    std::map<std::pair<std::string, std::string>, std::size_t, std::less<>> index;
    forEachMessage(viewText, lists, fileName,
                   [&](std::string_view context, std::string_view literal, std::size_t lineNumber, std::string_view line) {
                       auto key = std::make_pair(std::string{context}, std::string{literal});
                       auto [it, added] = index.try_emplace(std::move(key), entries.size());
                       if (added)
                           entries.push_back(PoEntry{std::string{context}, std::string{literal}, {}, {}});
                       PoEntry& entry = entries[it->second];
                       entry.lines.push_back(lineNumber);
                       const std::string_view shown = trimmed(line);
                       if (std::find(entry.scriptLines.begin(), entry.scriptLines.end(), shown) == entry.scriptLines.end())
                           entry.scriptLines.emplace_back(shown);
                   });
    return entries;
}

std::vector<PoOccurrence> poOccurrencesOf(std::string_view viewText, const CommandLists& lists,
                                          std::string_view fileName) {
    std::vector<PoOccurrence> occurrences;
    forEachMessage(viewText, lists, fileName,
                   [&](std::string_view context, std::string_view literal, std::size_t lineNumber, std::string_view) {
                       occurrences.push_back(PoOccurrence{context, literal,
                                                          static_cast<std::size_t>(literal.data() - viewText.data()),
                                                          lineNumber});
                   });
    return occurrences;
}

} // namespace vexlor
