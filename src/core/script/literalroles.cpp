#include "literalroles.h"

#include "core/script/classbuffer.h"

#include <algorithm>
#include <array>

namespace vexlor {

namespace {

bool isNameChar(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '.'
        || c == '@' || c == '$' || c == '\'' || c == '#';
}

// Parentheses of these hold a condition or a value, not a call's arguments.
bool isKeyword(std::string_view name) {
    static constexpr std::array<std::string_view, 6> kKeywords{"if", "while", "for", "switch", "return", "elseif"};
    return std::any_of(kKeywords.begin(), kKeywords.end(), [&](std::string_view k) {
        return name.size() == k.size() && std::equal(name.begin(), name.end(), k.begin(), [](char a, char b) {
                   return (a >= 'A' && a <= 'Z' ? static_cast<char>(a - 'A' + 'a') : a) == b;
               });
    });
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
    RoleScan(const std::vector<FragmentSpan>& spans, const CommandLists& lists)
        : m_spans(spans), m_lists(lists), m_roles(spans.size(), LiteralRole::Plain) {}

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

private:
    void literal(std::size_t start) {
        while (m_next < m_spans.size() && m_spans[m_next].start < start)
            ++m_next;
        if (m_next == m_spans.size() || m_spans[m_next].start != start)
            return;
        m_roles[m_next++] = roleHere();
    }

    LiteralRole roleHere() const {
        if (std::any_of(m_calls.begin(), m_calls.end(), [&](std::string_view n) { return m_lists.isMenuCommand(n); }))
            return LiteralRole::MenuOption;
        if (m_calls.empty())
            return LiteralRole::Plain;
        const std::string_view inner = m_calls.back();
        if (inner.empty() || isKeyword(inner) || m_lists.isAllowed(inner))
            return LiteralRole::Plain;
        return LiteralRole::CodeName;
    }

    const std::vector<FragmentSpan>& m_spans;
    const CommandLists& m_lists;
    std::vector<LiteralRole> m_roles;
    std::vector<std::string_view> m_calls;
    std::size_t m_next = 0;
};

} // namespace

std::vector<LiteralRole> literalRoles(std::string_view viewText, const std::vector<FragmentSpan>& spans,
                                      const CommandLists& lists) {
    RoleScan scan(spans, lists);
    std::size_t start = 0;
    while (start < viewText.size()) {
        std::size_t end = viewText.find('\n', start);
        const std::size_t next = end == std::string_view::npos ? viewText.size() : end + 1;
        if (end == std::string_view::npos)
            end = viewText.size();
        if (end > start && viewText[end - 1] == '\r')
            --end;
        scan.line(viewText, start, end);
        start = next;
    }
    return scan.take();
}

void markMenuOptions(std::string_view viewText, const std::vector<FragmentSpan>& spans, const CommandLists& lists,
                     std::vector<FragmentClass>& classes) {
    const std::vector<LiteralRole> roles = literalRoles(viewText, spans, lists);
    for (std::size_t i = 0; i < spans.size(); ++i) {
        const FragmentSpan& span = spans[i];
        if (roles[i] != LiteralRole::MenuOption || span.fragmentClass != FragmentClass::CodeString)
            continue;
        const std::size_t end = std::min<std::size_t>(span.start + span.length, classes.size());
        for (std::size_t b = span.start; b < end; ++b) {
            if (classes[b] == FragmentClass::CodeString)
                classes[b] = withMenuOptionMark(FragmentClass::CodeString);
        }
    }
}

} // namespace vexlor
