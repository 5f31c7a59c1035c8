#include "core/script/literaltext.h"

#include <gtest/gtest.h>

#include <string_view>

using namespace vexlor;

namespace {

TEST(LiteralText, ANewTextKeepsTheParityOfItsTrailingBackslashes) {
    struct Case {
        std::string_view oldText;
        std::string_view newText;
        bool allowed;
    };
    const Case cases[] = {
        {"Hello", "Hola", true},
        {"Hello", "Hola\\", false}, // would escape the closing quote
        {"It's called \\", "Se llama \\", true},
        {"It's called \\", "Se llama", false}, // the quote after it would end the literal
        {"a\\\\", "b", true},                  // an even run escapes nothing
        {"a\\\\", "b\\", false},
        {"a\\", "b\\\\\\", true},
        {"\\", "\\", true},
        {"", "\\", false},
        {"x\\y", "z", true}, // a backslash inside is no concern
    };
    for (const Case& c : cases)
        EXPECT_EQ(trailingBackslashesMatch(c.oldText, c.newText), c.allowed) << c.oldText << " -> " << c.newText;
}

} // namespace
