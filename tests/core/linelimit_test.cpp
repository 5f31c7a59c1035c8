#include "core/script/linelimit.h"

#include <gtest/gtest.h>

#include <string>

using namespace vexlor;

namespace {

TEST(LineLimit, FindsTheFirstLineLongerThanTheLimit) {
    struct Case {
        std::string text;
        std::size_t line; // 0: none
        std::size_t length;
    };
    const Case cases[] = {
        {"", 0, 0},
        {"abcd\r\nabc", 0, 0},                // exactly the limit, the break not counted
        {"abcde", 1, 5},                      // a last line without a break
        {"ab\r\nabcde\r\nabcdefg\r\n", 2, 5}, // the first one only
        {"ab\nabcd\rx\n", 2, 6},              // a lone CR is part of the line here
        {"\r\n\r\n\r\nabcde\n", 4, 5},
    };
    for (const Case& c : cases) {
        const std::optional<LongLine> found = firstLineLongerThan(c.text, 4);
        ASSERT_EQ(found.has_value(), c.line != 0) << c.text;
        if (found) {
            EXPECT_EQ(found->line, c.line) << c.text;
            EXPECT_EQ(found->length, c.length) << c.text;
        }
    }
}

} // namespace
