#pragma once

// One small script in every style of line ends a file may have, for the tables that check that
// each writer keeps them: only the texts a translator changed may differ afterwards.

#include "rows.h"

#include <string>
#include <utility>
#include <vector>

namespace vexlor::testing_support {

struct LineEndCase {
    const char* name;
    VEXLOR_NAMED_ROW(LineEndCase)
    // The messages "a", "b" and "c" on lines of their own; "c" stands on the last line that has a
    // message.
    std::string bytes;
};

inline std::vector<LineEndCase> lineEndCases() {
    return {
        {"AllLf", "mes \"a\";\nmes \"b\";\nmes \"c\";\n"},
        {"AllCrLf", "mes \"a\";\r\nmes \"b\";\r\nmes \"c\";\r\n"},
        {"LoneCr", "mes \"a\";\rmes \"b\";\rmes \"c\";\r"},
        // LF then CR is two breaks, with an empty line between.
        {"Mixed", "mes \"a\";\r\nmes \"b\";\n\rmes \"c\";\n"},
        {"LastLineWithoutBreak", "mes \"a\";\nmes \"b\";\nmes \"c\";"},
        // The DOS end-of-file byte reads as a last line of its own, without a break.
        {"EofByteAfterCrLf", "mes \"a\";\r\nmes \"b\";\r\nmes \"c\";\r\n\x1A"},
        {"EmptyLastLine", "mes \"a\";\nmes \"b\";\nmes \"c\";\n\n"},
    };
}

// `text` with each quoted message of `changes` (the first place it stands) holding its new text.
inline std::string withMessages(std::string text, const std::vector<std::pair<std::string, std::string>>& changes) {
    for (const auto& [from, to] : changes) {
        const std::size_t at = text.find('"' + from + '"');
        if (at != std::string::npos)
            text.replace(at + 1, from.size(), to);
    }
    return text;
}

} // namespace vexlor::testing_support
