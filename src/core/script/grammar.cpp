#include "grammar.h"

#include <algorithm>
#include <utility>

namespace vexlor {

namespace {

constexpr std::string_view kCommentStart = "//";

// Folds only A to Z, whatever the locale, so bytes of multi-byte characters must match exactly.
char foldAscii(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

} // namespace

std::string_view fragmentClassName(FragmentClass c) {
    switch (c) {
    case FragmentClass::Code: return "Code";
    case FragmentClass::QuoteMark: return "QuoteMark";
    case FragmentClass::Message: return "Message";
    case FragmentClass::Title: return "Title";
    case FragmentClass::CodeString: return "CodeString";
    case FragmentClass::Comment: return "Comment";
    case FragmentClass::InvalidLine: return "InvalidLine";
    }
    // Reached only by a value outside the enum.
    return "Code";
}

bool isListed(std::string_view word, std::string_view list) {
    // Looks for "," + word + "," without building it, jumping from comma to comma.
    const std::size_t needle = word.size() + 2;
    if (list.size() < needle)
        return false;
    for (std::size_t at = list.find(','); at != std::string_view::npos && at + needle <= list.size();
         at = list.find(',', at + 1)) {
        if (list[at + needle - 1] != ',')
            continue;
        bool same = true;
        for (std::size_t k = 0; k < word.size(); ++k) {
            if (foldAscii(list[at + 1 + k]) != foldAscii(word[k])) {
                same = false;
                break;
            }
        }
        if (same)
            return true;
    }
    return false;
}

// Text before the first comma or after the last is no entry. The list itself is kept as well, for
// words that hold a comma.
ListedWords::ListedWords(std::string_view list) : m_list(list) {
    // Every entry between two commas, the empty one of ",," included.
    for (std::size_t at = list.find(','); at != std::string_view::npos;) {
        const std::size_t next = list.find(',', at + 1);
        if (next == std::string_view::npos)
            break;
        std::string word{list.substr(at + 1, next - at - 1)};
        for (char& c : word)
            c = foldAscii(c);
        m_words.push_back(std::move(word));
        at = next;
    }
}

bool ListedWords::contains(std::string_view word) const {
    // A word with a comma can only match across entries; the plain search decides that.
    if (word.find(',') != std::string_view::npos)
        return isListed(word, m_list);
    for (const std::string& listed : m_words) {
        if (listed.size() != word.size())
            continue;
        std::size_t k = 0;
        while (k < word.size() && listed[k] == foldAscii(word[k]))
            ++k;
        if (k == word.size())
            return true;
    }
    return false;
}

CommandLists::CommandLists()
    : CommandLists(std::string{kDefaultAllowedCommands}, std::string{kDefaultSpecialAllowedCommands}) {}

CommandLists::CommandLists(std::string allowed, std::string special, std::string menu)
    : m_allowed(std::move(allowed)), m_special(std::move(special)), m_menu(std::move(menu)), m_allowedWords(m_allowed),
      m_specialWords(m_special), m_menuWords(m_menu) {}

// The cut takes no account of quotes: `mes "a//b";` leaves one quote before the comment, and
// ParseLine classes that part as InvalidLine.
CommentSplit splitComment(std::string_view line) {
    const auto at = line.find(kCommentStart);
    if (at == std::string_view::npos)
        return {line, {}};
    return {line.substr(0, at), line.substr(at)};
}

std::vector<std::string_view> splitLines(std::string_view text) {
    std::vector<std::string_view> lines;
    lines.reserve(static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')) + 1);
    std::size_t start = 0;
    const std::size_t size = text.size();
    // The next LF at or after start, or the text's size when there is none, so the last line needs
    // no case of its own.
    std::size_t lf = std::min(text.find('\n'), size);
    while (start < size) {
        // Most lines end in LF; a lone CR before it still ends a line of its own. The next LF
        // is looked for again only once it is passed, so a file of CR breaks stays linear.
        if (lf < start)
            lf = std::min(text.find('\n', start), size);
        const std::size_t cr = text.substr(0, lf).find('\r', start);
        if (cr == std::string_view::npos) {
            lines.push_back(text.substr(start, lf - start));
            start = lf + 1;
        } else {
            lines.push_back(text.substr(start, cr - start));
            // In "a\r\nb" the CR is at 1 and the LF at 2, so both are passed and the next line
            // starts at 3; in "a\rb" it starts at 2.
            start = (cr + 1 == lf) ? lf + 1 : cr + 1;
        }
    }
    return lines;
}

} // namespace vexlor
