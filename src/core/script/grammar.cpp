#include "core/script/grammar.h"

#include <algorithm>
#include <utility>

namespace vexlor {

namespace {

constexpr char kQuote = '"';
constexpr std::string_view kCommentStart = "//";

char foldAscii(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

std::string_view trimBlanks(std::string_view text) {
    const auto first = text.find_first_not_of(' ');
    if (first == std::string_view::npos)
        return {};
    const auto last = text.find_last_not_of(' ');
    return text.substr(first, last - first + 1);
}

bool contains(std::string_view text, char c) {
    return text.find(c) != std::string_view::npos;
}

// The trimmed text after the last ")" of `z`.
std::string_view afterLastParen(std::string_view z) {
    return trimBlanks(z.substr(z.rfind(')') + 1));
}

void emit(std::vector<Piece>& out, FragmentClass c, std::string_view text, bool lineBreak = false) {
    out.push_back(Piece{c, text, lineBreak});
}

const ListedWords& mesMenuWords() {
    static const ListedWords words(kMesMenuCommands);
    return words;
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
    return "Code";
}

std::string skipBlanks(std::string_view text) {
    const auto first = text.find_first_not_of(" \t");
    return first == std::string_view::npos ? std::string{} : std::string{text.substr(first)};
}

std::string stripCode(std::string_view text, bool stripSemicolons) {
    // Removing each character in turn is the same as removing all of them in one sweep:
    // none of them can be formed by removing another.
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        switch (c) {
        case ',': case '[': case ']': case '+': case '\t': case '-':
            continue;
        case ';':
            if (stripSemicolons)
                continue;
            break;
        default:
            break;
        }
        out.push_back(c);
    }
    // Trimmed in place: one string per call, not two.
    const std::size_t first = out.find_first_not_of(' ');
    if (first == std::string::npos) {
        out.clear();
        return out;
    }
    out.erase(out.find_last_not_of(' ') + 1);
    out.erase(0, first);
    return out;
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

CommandLists::CommandLists(std::string allowed, std::string special)
    : m_allowed(std::move(allowed)),
      m_special(std::move(special)),
      m_allowedWords(m_allowed),
      m_specialWords(m_special) {}

CommentSplit splitComment(std::string_view line) {
    const auto at = line.find(kCommentStart);
    if (at == std::string_view::npos)
        return {line, {}};
    return {line.substr(0, at), line.substr(at)};
}

void applyCodePart(std::string_view part, std::size_t partIndex, GrammarState& state,
                   const CommandLists& lists) {
    std::string& command = state.Command;
    std::string& prev = state.PrevCommand;

    // Carry the context, or take the new code part as the command.
    if ((!mesMenuWords().contains(command) && lists.isAllowed(prev))
        || (command.empty() && partIndex > 0)) {
        command = prev;
    } else {
        prev = command;
        command = std::string{part};
    }

    command = stripCode(command, true);

    // Parentheses: the word before the first "(", or the command after a closing ")".
    if (!command.empty()) {
        const std::string z = command;
        const auto open = z.find('(');
        command = std::string{trimBlanks(std::string_view{z}.substr(0, open))};
        if (contains(z, ')')) {
            const std::string_view w = afterLastParen(z);
            if (contains(z, '(')) {
                if (lists.isAllowed(w) && !lists.isAllowed(command))
                    command = std::string{w};
            } else if (lists.isAllowed(w) && !lists.isAllowed(prev)) {
                command = std::string{w};
            } else {
                command = prev;
            }
        }
    }

    // Blanks: the last word when it is an allowed command and the first is not.
    if (const auto firstBlank = command.find(' '); firstBlank != std::string::npos) {
        const std::string_view all{command};
        const std::string_view first = all.substr(0, firstBlank);
        const std::string_view last = all.substr(all.rfind(' ') + 1);
        command = std::string{(lists.isAllowed(last) && !lists.isAllowed(first)) ? last
                                                                                                  : first};
    }

    if (!lists.isAllowed(command) && lists.isAllowed(prev))
        command = prev;
    else if (command != prev)
        state.StringIndex = 0;
}

void applyTail(std::string_view tail, GrammarState& state) {
    const std::string stripped = stripCode(tail, false);
    if (!stripped.empty() && stripped.back() == ';') {
        state.Command.clear();
        state.PrevCommand.clear();
    }
}

void ParseLine(std::string_view line, GrammarState& state, PassResults& results,
               const CommandLists& lists, std::vector<Piece>& out) {
    const auto [proper, comment] = splitComment(line);

    const auto quotes = static_cast<std::size_t>(std::count(proper.begin(), proper.end(), kQuote));
    if (quotes == 0) {
        // An empty line is its line break alone.
        if (!proper.empty() || !comment.empty())
            emit(out, FragmentClass::Code, proper);
    } else if (quotes % 2 != 0) {
        emit(out, FragmentClass::InvalidLine, proper);
        ++results.InvalidLines;
    } else {
        std::size_t start = 0;
        for (std::size_t i = 0; i <= quotes; ++i) {
            const auto end = (i < quotes) ? proper.find(kQuote, start) : proper.size();
            const std::string_view part = proper.substr(start, end - start);
            start = end + 1;

            if (i == quotes) {
                emit(out, FragmentClass::Code, part);
                applyTail(part, state);
                break;
            }
            if (i % 2 == 0) {
                applyCodePart(part, i, state, lists);
                emit(out, FragmentClass::Code, part);
            } else {
                ++state.StringIndex;
                FragmentClass c = FragmentClass::CodeString;
                if (part.size() >= 2 && part.front() == '[' && part.back() == ']') {
                    c = FragmentClass::Title;
                } else if (lists.isAllowed(state.Command)) {
                    results.bHasText = true;
                    if (lists.isSpecial(state.Command) && state.StringIndex == 1)
                        c = FragmentClass::CodeString;
                    else if (part == "[" || part == "]")
                        c = FragmentClass::Code;
                    else
                        c = FragmentClass::Message;
                } else {
                    results.bHasCode = true;
                }
                emit(out, c, part);
            }
            emit(out, FragmentClass::QuoteMark, proper.substr(end, 1));
        }
    }

    if (!comment.empty())
        emit(out, FragmentClass::Comment, comment, true);
    else
        emit(out, FragmentClass::Code, {}, true);
}

std::vector<std::string_view> splitLines(std::string_view text) {
    std::vector<std::string_view> lines;
    lines.reserve(static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')) + 1);
    std::size_t start = 0;
    const std::size_t size = text.size();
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
            start = (cr + 1 == lf) ? lf + 1 : cr + 1;
        }
    }
    return lines;
}

} // namespace vexlor
