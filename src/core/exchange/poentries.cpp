#include "exchange/poentries.h"

#include "exchange/exchangepass.h"

#include <algorithm>
#include <functional>
#include <optional>
#include <unordered_map>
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

struct PairHash {
    std::size_t operator()(const std::pair<std::string_view, std::string_view>& key) const {
        const std::hash<std::string_view> hash;
        return hash(key.first) * 31 + hash(key.second);
    }
};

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

std::optional<std::vector<PoLine>> poLinesOf(const PoSource& source, const CommandLists& lists,
                                             std::string_view fileName) {
    const std::string_view viewText = source.viewText;
    const bool ownBytes = !source.fileLines.empty();
    std::vector<PoLine> lines;
    ExchangePass pass(lists);
    std::string_view context = fileName;
    std::vector<std::size_t> quotes;
    std::size_t start = 0;
    while (start < viewText.size()) {
        const auto end = viewText.find(kLineBreak, start);
        const std::string_view view = viewText.substr(start, end == std::string_view::npos ? end : end - start);
        const std::size_t index = lines.size();
        if (ownBytes && index >= source.fileLines.size())
            return std::nullopt;
        const std::string_view text = ownBytes ? source.fileLines[index] : view;
        if (ownBytes) {
            quotes.clear();
            for (std::size_t at = text.find('"'); at != std::string_view::npos; at = text.find('"', at + 1))
                quotes.push_back(at);
            if (quotes.size() != static_cast<std::size_t>(std::count(view.begin(), view.end(), '"')))
                return std::nullopt;
        }
        if (const auto name = scriptHeaderName(text))
            context = *name;
        PoLine& line = lines.emplace_back(PoLine{text, context, {}});
        std::size_t counted = 0;
        std::size_t quotesBefore = 0;
        pass.walk(splitComment(view).proper, [&](std::string_view literal, std::string_view) {
            if (!ownBytes) {
                line.messages.push_back(literal);
                return true;
            }
            // The same literal in the file's bytes: the quotes are the same bytes there.
            const auto offset = static_cast<std::size_t>(literal.data() - view.data());
            quotesBefore += static_cast<std::size_t>(std::count(view.begin() + static_cast<std::ptrdiff_t>(counted),
                                                                view.begin() + static_cast<std::ptrdiff_t>(offset), '"'));
            counted = offset;
            const std::size_t open = quotes[quotesBefore - 1];
            line.messages.push_back(text.substr(open + 1, quotes[quotesBefore] - open - 1));
            return true;
        });
        if (end == std::string_view::npos)
            break;
        start = end + kLineBreak.size();
    }
    if (ownBytes && lines.size() != source.fileLines.size())
        return std::nullopt;
    return lines;
}

std::vector<PoEntry> poEntriesOf(const std::vector<PoLine>& lines, std::vector<std::size_t>* entryOfMessage) {
    std::vector<PoEntry> entries;
    std::unordered_map<std::pair<std::string_view, std::string_view>, std::size_t, PairHash> index;
    index.reserve(lines.size() / 2);
    if (entryOfMessage)
        entryOfMessage->clear();
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const PoLine& line = lines[i];
        for (const std::string_view literal : line.messages) {
            if (literal.empty()) {
                if (entryOfMessage)
                    entryOfMessage->push_back(kNoEntry);
                continue;
            }
            auto [it, added] = index.try_emplace(std::make_pair(line.context, literal), entries.size());
            if (entryOfMessage)
                entryOfMessage->push_back(it->second);
            if (added)
                entries.push_back(PoEntry{std::string{line.context}, std::string{literal}, {}, {}});
            PoEntry& entry = entries[it->second];
            entry.lines.push_back(i + 1);
            const std::string_view shown = trimmed(line.text);
            if (std::find(entry.scriptLines.begin(), entry.scriptLines.end(), shown) == entry.scriptLines.end())
                entry.scriptLines.emplace_back(shown);
        }
    }
    return entries;
}

std::vector<PoEntry> poEntriesOf(std::string_view viewText, const CommandLists& lists, std::string_view fileName) {
    return poEntriesOf(*poLinesOf(PoSource{viewText, {}}, lists, fileName));
}

} // namespace vexlor
