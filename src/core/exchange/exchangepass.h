#pragma once

#include "core/script/classifier.h"
#include "core/script/colorcodes.h"
#include "core/script/grammar.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vexlor {

// A message literal's text without its colour codes (copied into `stripped` only when it has
// any), or none when that text is bracketed: a "[...]" is no record, coloured or not.
inline std::optional<std::string_view> recordTextOf(std::string_view literal, std::string& stripped) {
    std::string_view text = literal;
    if (literal.find('^') != std::string_view::npos) {
        stripped = removeColor(literal);
        text = stripped;
    }
    if (!text.empty() && (text.front() == '[' || text.back() == ']'))
        return std::nullopt;
    return text;
}

// The pass that GLS export and import share, over the spans of one classifier
// pass. A literal stands for a record when the grammar makes it a message and its text without
// colour codes neither begins with "[" nor ends with "]".
class ExchangePass final {
public:
    // `viewText` is the script as the view holds it, every line followed by CR LF; it must
    // outlive the pass.
    ExchangePass(std::string_view viewText, const CommandLists& lists)
        : m_text(viewText), m_spans(classifyViewText(viewText, lists, SpanChoice::Alone).fragments) {}

    // Calls onRecord(literal, text) for every literal that stands for a record and starts before
    // `end`, in order from where the last call left off: the literal's contents as a view into
    // the view text, and that text without its colour codes. Stops, returning false, as soon as
    // onRecord does.
    template <typename OnRecord>
    bool walkTo(std::size_t end, OnRecord&& onRecord) {
        for (; m_next < m_spans.size() && m_spans[m_next].start < end; ++m_next) {
            const FragmentSpan& span = m_spans[m_next];
            if (span.fragmentClass != FragmentClass::Message)
                continue;
            const std::string_view literal = m_text.substr(span.start, span.length);
            const std::optional<std::string_view> text = recordTextOf(literal, m_stripped);
            if (text && !onRecord(literal, *text))
                return false;
        }
        return true;
    }

private:
    std::string_view m_text;
    std::vector<FragmentSpan> m_spans;
    std::size_t m_next = 0;
    std::string m_stripped;
};

} // namespace vexlor
