#include "literalroles.h"

#include "core/script/classbuffer.h"

#include <algorithm>
#include <initializer_list>

namespace vexlor {

namespace {

bool isNameChar(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '.'
        || c == '@' || c == '$' || c == '\'' || c == '#';
}

bool isOneOf(std::string_view name, std::initializer_list<std::string_view> words) {
    return std::any_of(words.begin(), words.end(), [&](std::string_view k) {
        return name.size() == k.size() && std::equal(name.begin(), name.end(), k.begin(), [](char a, char b) {
                   return (a >= 'A' && a <= 'Z' ? static_cast<char>(a - 'A' + 'a') : a) == b;
               });
    });
}

// Parentheses of these hold a condition or a value, not a call's arguments.
bool isKeyword(std::string_view name) {
    return isOneOf(name, {"if", "while", "for", "switch", "return", "elseif"});
}

// These build a text from their arguments, so a literal in them is text where it is shown
// (mes sprintf("...")), not a name.
bool isFormatCall(std::string_view name) {
    return isOneOf(name, {"sprintf"});
}

// A menu command, or its variant that returns a string: "_$" marks translatable text as "_" does.
bool isMenuCall(const CommandLists& lists, std::string_view name) {
    return lists.isMenuCommand(name)
        || (name.size() > 1 && name.back() == '$' && lists.isMenuCommand(name.substr(0, name.size() - 1)));
}

// The word just before `open` (a "(" at that offset of `line`), blanks between them skipped.
std::string_view nameBefore(std::string_view line, std::size_t open) {
    std::size_t end = open;
    while (end > 0 && (line[end - 1] == ' ' || line[end - 1] == '\t'))
        --end;
    std::size_t start = end;
    while (start > 0 && isNameChar(line[start - 1]))
        --start;
    return line.substr(start, end - start);
}

class RoleScan {
public:
    RoleScan(const std::vector<FragmentSpan>& spans, const CommandLists& lists, std::vector<bool>* passedToCall)
        : m_spans(spans), m_lists(lists), m_roles(spans.size(), LiteralRole::Plain), m_passedToCall(passedToCall) {
        if (m_passedToCall != nullptr)
            m_passedToCall->assign(spans.size(), false);
    }
    // Without the classifier's pieces: collects where each literal inside a menu command's call starts.
    RoleScan(const CommandLists& lists, std::vector<std::uint32_t>& menuStarts)
        : m_spans(kNoSpans), m_lists(lists), m_menuStarts(&menuStarts) {}

    void line(std::string_view viewText, std::size_t lineStart, std::size_t lineEnd) {
        const std::string_view proper = splitComment(viewText.substr(lineStart, lineEnd - lineStart)).proper;
        if (std::count(proper.begin(), proper.end(), '"') % 2 != 0) {
            // The grammar reads no literal there, and its parentheses cannot be trusted.
            m_calls.clear();
            return;
        }
        for (std::size_t i = 0; i < proper.size(); ++i) {
            const char c = proper[i];
            if (c == '"') {
                const std::size_t close = proper.find('"', i + 1);
                literal(lineStart + i + 1);
                i = close;
            } else if (c == '(') {
                m_calls.push_back(nameBefore(proper, i));
            } else if (c == ')') {
                if (!m_calls.empty())
                    m_calls.pop_back();
            } else if (c == ';' || c == '{' || c == '}') {
                m_calls.clear();
            }
        }
    }

    std::vector<LiteralRole> take() { return std::move(m_roles); }
    void closeCalls() { m_calls.clear(); }
    bool menuCallOpen() const {
        return std::any_of(m_calls.begin(), m_calls.end(), [&](std::string_view n) { return isMenuCall(m_lists, n); });
    }

private:
    void literal(std::size_t start) {
        if (m_menuStarts != nullptr) {
            if (!m_calls.empty() && roleHere() == LiteralRole::MenuOption)
                m_menuStarts->push_back(static_cast<std::uint32_t>(start));
            return;
        }
        while (m_next < m_spans.size() && m_spans[m_next].start < start)
            ++m_next;
        if (m_next == m_spans.size() || m_spans[m_next].start != start)
            return;
        if (m_passedToCall != nullptr)
            (*m_passedToCall)[m_next] = innermostNamesIt();
        m_roles[m_next++] = roleHere();
    }

    // The innermost open call takes the literal as a name: it is no condition, no format, no
    // allowed command and no menu command.
    bool innermostNamesIt() const {
        if (m_calls.empty())
            return false;
        const std::string_view inner = m_calls.back();
        return !inner.empty() && !isKeyword(inner) && !isFormatCall(inner) && !m_lists.isAllowed(inner)
            && !isMenuCall(m_lists, inner);
    }

    LiteralRole roleHere() const {
        if (menuCallOpen())
            return LiteralRole::MenuOption;
        return innermostNamesIt() ? LiteralRole::CodeName : LiteralRole::Plain;
    }

    static inline const std::vector<FragmentSpan> kNoSpans;
    const std::vector<FragmentSpan>& m_spans;
    const CommandLists& m_lists;
    std::vector<LiteralRole> m_roles;
    std::vector<std::uint32_t>* m_menuStarts = nullptr;
    std::vector<bool>* m_passedToCall = nullptr;
    std::vector<std::string_view> m_calls;
    std::size_t m_next = 0;
};

// Scans the line that starts at `start`; returns where the next one starts.
std::size_t scanLine(std::string_view viewText, std::size_t start, RoleScan& scan) {
    std::size_t end = viewText.find('\n', start);
    const std::size_t next = end == std::string_view::npos ? viewText.size() : end + 1;
    if (end == std::string_view::npos)
        end = viewText.size();
    if (end > start && viewText[end - 1] == '\r')
        --end;
    scan.line(viewText, start, end);
    return next;
}

void scanLines(std::string_view viewText, RoleScan& scan) {
    for (std::size_t start = 0; start < viewText.size();)
        start = scanLine(viewText, start, scan);
}

} // namespace

std::vector<LiteralRole> literalRoles(std::string_view viewText, const std::vector<FragmentSpan>& spans,
                                      const CommandLists& lists, std::vector<bool>* passedToCall) {
    RoleScan scan(spans, lists, passedToCall);
    scanLines(viewText, scan);
    return scan.take();
}

std::vector<std::uint32_t> menuOptionStarts(std::string_view viewText, const CommandLists& lists) {
    std::vector<std::uint32_t> starts;
    RoleScan scan(lists, starts);
    // Only the lines from one that opens a menu call to the one that closes it can hold a menu
    // option. The calls of the lines passed over are no menu's, and the roles of the literals
    // inside them are not asked for here; a line is found by its first "(" after a menu
    // command's name, one in a literal or a comment included, which only scans a line more.
    std::size_t from = 0;
    while (from < viewText.size()) {
        std::size_t open = viewText.find('(', from);
        while (open != std::string_view::npos && !isMenuCall(lists, nameBefore(viewText, open)))
            open = viewText.find('(', open + 1);
        if (open == std::string_view::npos)
            break;
        const std::size_t lineBreak = viewText.rfind('\n', open);
        std::size_t start = lineBreak == std::string_view::npos ? 0 : lineBreak + 1;
        do
            start = scanLine(viewText, start, scan);
        while (start < viewText.size() && scan.menuCallOpen());
        scan.closeCalls();
        from = start;
    }
    return starts;
}

void markMenuOptions(const std::vector<std::uint32_t>& starts, std::vector<FragmentClass>& classes) {
    for (const std::uint32_t start : starts) {
        // A code string runs to its closing quote; any other class stays as it is.
        for (std::size_t b = start; b < classes.size() && classes[b] == FragmentClass::CodeString; ++b)
            classes[b] = withMenuOptionMark(FragmentClass::CodeString);
    }
}

} // namespace vexlor
