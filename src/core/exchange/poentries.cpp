/*
 * Turns a script into the texts a translator works on. One classifier pass covers the whole view
 * text; poLinesOf then walks the lines in order, tracks the context set by header lines and hands
 * each line the literals that start in it. poEntriesOf folds equal texts of one context into owned
 * entries, while poOccurrencesOf keeps each place apart, with its offset. Both skip empty
 * literals, so their texts agree.
 */
#include "poentries.h"

#include "core/exchange/exchangepass.h"
#include "core/script/classifier.h"
#include "core/script/literalroles.h"

#include <algorithm>
#include <functional>
#include <optional>
#include <utility>

namespace vexlor {

namespace {

std::string_view trimmed(std::string_view text) {
    constexpr std::string_view kBlank = " \t";
    const auto first = text.find_first_not_of(kBlank);
    // Blanks alone leave nothing to keep, and substr would throw on npos.
    if (first == std::string_view::npos)
        return {};
    return text.substr(first, text.find_last_not_of(kBlank) - first + 1);
}

// The entries by context and text, in one flat table (open addressing): a script has tens of
// thousands of messages, and a node for each is most of the time spent finding them.
class EntryIndex {
public:
    // The entry of (context, text); `added` when it is new, numbered entries.size().
    std::size_t find(const std::vector<PoEntry>& entries, std::string_view context, std::string_view text,
                     bool& added) {
        // Keeps the table at most half full, so a probe always meets an empty slot and ends. It
        // also gives the empty table its first slots before the mask is computed: with 64 slots,
        // the call made at 32 entries grows it, as 66 > 64.
        if ((entries.size() + 1) * 2 > m_slots.size())
            grow(entries);
        const std::size_t h = hashOf(context, text);
        std::size_t slot = h & (m_slots.size() - 1);
        for (;; slot = (slot + 1) & (m_slots.size() - 1)) {
            const std::size_t e = m_slots[slot];
            if (e == 0)
                break;
            // The stored hash is compared first, so the strings are read only when a match is
            // likely.
            if (m_hashes[e - 1] == h && entries[e - 1].text == text && entries[e - 1].context == context) {
                added = false;
                return e - 1;
            }
        }
        // The slot already points at an entry that does not exist yet: the caller must append it
        // to `entries` before the next call, or `m_hashes` and `entries` fall out of step.
        m_slots[slot] = entries.size() + 1;
        m_hashes.push_back(h);
        added = true;
        return entries.size();
    }

private:
    static std::size_t hashOf(std::string_view context, std::string_view text) {
        const std::hash<std::string_view> hash;
        return hash(context) * 31 + hash(text);
    }
    // The size starts at 64 and doubles, so it stays a power of two and size - 1 works as a mask.
    // Entries are placed again from their stored hashes, with no comparison, since they are
    // already distinct.
    void grow(const std::vector<PoEntry>& entries) {
        m_slots.assign(std::max<std::size_t>(64, m_slots.size() * 2), 0);
        for (std::size_t e = 0; e < entries.size(); ++e) {
            std::size_t slot = m_hashes[e] & (m_slots.size() - 1);
            while (m_slots[slot] != 0)
                slot = (slot + 1) & (m_slots.size() - 1);
            m_slots[slot] = e + 1;
        }
    }
    std::vector<std::size_t> m_slots;  // entry + 1, 0 for none
    std::vector<std::size_t> m_hashes; // by entry
};

// The literals of one classifier pass that a player reads, with their kinds, read in order.
class PoPass {
public:
    PoPass(std::string_view viewText, const CommandLists& lists)
        : m_text(viewText), m_spans(classifyViewText(viewText, lists, SpanChoice::Alone).fragments),
          m_roles(literalRoles(viewText, m_spans, lists)) {}

    // Calls onLiteral(literal, kind) for every such literal that starts before `end`, from where
    // the last call left off; the literal is its contents as a view into the view text.
    template <typename OnLiteral>
    void walkTo(std::size_t end, OnLiteral&& onLiteral) {
        // The cursor only moves forward, so calls need rising values of `end`. A literal starting
        // at or after `end` is left for a later call.
        for (; m_next < m_spans.size() && m_spans[m_next].start < end; ++m_next) {
            const FragmentSpan& span = m_spans[m_next];
            const std::string_view literal = m_text.substr(span.start, span.length);
            if (const auto kind = poTextKindOf(span, m_roles[m_next], literal))
                onLiteral(literal, *kind);
        }
    }

private:
    std::string_view m_text;
    // Must stay declared before `m_roles`: members are initialised in this order, and the roles
    // are computed from the spans.
    std::vector<FragmentSpan> m_spans;
    std::vector<LiteralRole> m_roles;
    std::size_t m_next = 0;
};

} // namespace

// The order of the tests decides: a code name or code literal is out even inside a menu, a title
// stays a title there, and a menu option is accepted before the message test, so recordTextOf is
// not asked about it.
std::optional<PoTextKind> poTextKindOf(const FragmentSpan& span, LiteralRole role, std::string_view literal) {
    // A name the script looks up breaks the script when translated, whatever the grammar says.
    if (role == LiteralRole::CodeName || span.fragmentClass == FragmentClass::Code)
        return std::nullopt;
    if (span.fragmentClass == FragmentClass::Title)
        return kPoTitle;
    if (role == LiteralRole::MenuOption)
        return kPoMenuOption;
    if (span.fragmentClass != FragmentClass::Message)
        return std::nullopt;
    // The messages the GLS export has.
    std::string stripped;
    // Only the yes or no counts here; `stripped` is discarded and the literal is used unchanged.
    if (!recordTextOf(literal, stripped))
        return std::nullopt;
    return kPoMessage;
}

std::optional<std::string_view> scriptHeaderName(std::string_view line) {
    const std::string_view proper = splitComment(line).proper;
    const auto firstTab = proper.find('\t');
    if (firstTab == std::string_view::npos)
        return std::nullopt;
    const auto secondTab = proper.find('\t', firstTab + 1);
    if (secondTab == std::string_view::npos || proper.substr(firstTab + 1, secondTab - firstTab - 1) != "script")
        return std::nullopt;
    // For "a<tab>script<tab>Guide<tab>55" the tabs are at 1, 8 and 14, so the name is the 5
    // characters from 9. Without a third tab, npos as the length takes the rest, which may be
    // empty.
    const auto thirdTab = proper.find('\t', secondTab + 1);
    return proper.substr(secondTab + 1, thirdTab == std::string_view::npos ? thirdTab : thirdTab - secondTab - 1);
}

std::optional<std::vector<PoLine>> poLinesOf(const PoSource& source, const CommandLists& lists,
                                             std::string_view fileName) {
    const std::string_view viewText = source.viewText;
    const bool ownBytes = !source.fileLines.empty();
    std::vector<PoLine> lines;
    PoPass pass(viewText, lists);
    std::string_view context = fileName;
    std::vector<std::size_t> quotes;
    std::size_t start = 0;
    while (start < viewText.size()) {
        const auto end = viewText.find(kLineBreak, start);
        const std::string_view view = viewText.substr(start, end == std::string_view::npos ? end : end - start);
        const std::size_t index = lines.size();
        // Stops before reading past the file's lines; the check after the loop catches the
        // opposite case, file lines left over.
        if (ownBytes && index >= source.fileLines.size())
            return std::nullopt;
        const std::string_view text = ownBytes ? source.fileLines[index] : view;
        if (ownBytes) {
            quotes.clear();
            for (std::size_t at = text.find('"'); at != std::string_view::npos; at = text.find('"', at + 1))
                quotes.push_back(at);
            // Literals are matched to the file's bytes by the ordinal of their quotes, so the
            // counts must agree before any is looked up.
            if (quotes.size() != static_cast<std::size_t>(std::count(view.begin(), view.end(), '"')))
                return std::nullopt;
        }
        // Set before the line is stored, so a header's own literals already belong to the name it
        // introduces, which holds until the next header.
        if (const auto name = scriptHeaderName(text))
            context = *name;
        PoLine& line = lines.emplace_back(PoLine{text, context, {}, {}});
        std::size_t counted = 0;
        std::size_t quotesBefore = 0;
        pass.walkTo(start + view.size(), [&](std::string_view literal, PoTextKind kind) {
            line.kinds.push_back(kind);
            if (!ownBytes) {
                line.messages.push_back(literal);
                return;
            }
            // The same literal in the file's bytes: the quotes are the same bytes there.
            const auto offset = static_cast<std::size_t>(literal.data() - view.data());
            // Offsets may differ between view and file, so quotes are counted instead, resuming
            // where the previous literal left off. In `mes "a" + "b";` the quotes are at 4, 6, 10
            // and 12: for b the count reaches 3, so its text lies between quotes[2] = 10 and
            // quotes[3] = 12.
            quotesBefore += static_cast<std::size_t>(
                std::count(view.begin() + static_cast<std::ptrdiff_t>(counted),
                           view.begin() + static_cast<std::ptrdiff_t>(offset), '"'));
            counted = offset;
            const std::size_t open = quotes[quotesBefore - 1];
            line.messages.push_back(text.substr(open + 1, quotes[quotesBefore] - open - 1));
        });
        // A last line without a break is still taken; a text ending in one adds no empty line
        // after it.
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
    EntryIndex index;
    if (entryOfMessage)
        entryOfMessage->clear();
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const PoLine& line = lines[i];
        for (std::size_t k = 0; k < line.messages.size(); ++k) {
            const std::string_view literal = line.messages[k];
            if (literal.empty()) {
                // The placeholder keeps the vector in step with the messages, one element for
                // each.
                if (entryOfMessage)
                    entryOfMessage->push_back(kNoEntry);
                continue;
            }
            bool added = false;
            const std::size_t e = index.find(entries, line.context, literal, added);
            if (entryOfMessage)
                entryOfMessage->push_back(e);
            if (added)
                entries.push_back(PoEntry{std::string{line.context}, std::string{literal}, {}, {}});
            // Taken after the push_back, which may move the entries.
            PoEntry& entry = entries[e];
            // A new entry's kind replaces the default kPoMessage, which would otherwise mark a
            // pure title as a message too. Later ones add up: a title (2) seen again as a message
            // (1) gives 3.
            entry.kinds = static_cast<std::uint8_t>(added ? line.kinds[k] : entry.kinds | line.kinds[k]);
            entry.lines.push_back(i + 1);
            const std::string_view shown = trimmed(line.text);
            // Compared after trimming, so lines that differ only in indentation are listed once,
            // though `lines` records each occurrence.
            if (std::find(entry.scriptLines.begin(), entry.scriptLines.end(), shown) == entry.scriptLines.end())
                entry.scriptLines.emplace_back(shown);
        }
    }
    return entries;
}

std::vector<PoEntry> poEntriesOf(std::string_view viewText, const CommandLists& lists, std::string_view fileName) {
    // Dereferencing needs no check: poLinesOf returns none only when file lines are given. The
    // entries copy their strings, so the temporary lines may go.
    return poEntriesOf(*poLinesOf(PoSource{viewText, {}}, lists, fileName));
}

std::vector<PoOccurrence> poOccurrencesOf(std::string_view viewText, const CommandLists& lists,
                                          std::string_view fileName) {
    std::vector<PoOccurrence> occurrences;
    const std::vector<PoLine> lines = *poLinesOf(PoSource{viewText, {}}, lists, fileName);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        for (const std::string_view literal : lines[i].messages) {
            // The subtraction holds because, without file lines, each literal is a view into
            // `viewText` itself.
            if (!literal.empty())
                occurrences.push_back(PoOccurrence{lines[i].context, literal,
                                                   static_cast<std::size_t>(literal.data() - viewText.data()), i + 1});
        }
    }
    return occurrences;
}

} // namespace vexlor
