/*
 * Checks that numericValue reads the number at the start of a text, giving 0 if there is none, and
 * that roundToInt16 brings it into the 16-bit range.
 */
#include "core/settings/numericvalue.h"

#include "rows.h"

#include <gtest/gtest.h>

#include <string>

using namespace vexlor;

namespace {

struct NumberCase {
    const char* name;
    VEXLOR_NAMED_ROW(NumberCase)
    std::string text;
    double value;
    int rounded;
};

class NumericValue : public testing::TestWithParam<NumberCase> {};

TEST_P(NumericValue, ReadsTheLeadingNumber) {
    const auto& c = GetParam();
    EXPECT_DOUBLE_EQ(numericValue(c.text), c.value);
    EXPECT_EQ(roundToInt16(numericValue(c.text)), c.rounded);
}

// Halves go to the even neighbour, so 1.5 and 2.5 both give 2. Huge is read in full and only the
// rounding holds it at 32767.
INSTANTIATE_TEST_SUITE_P(
    Settings, NumericValue,
    testing::Values(NumberCase{"Plain", "2", 2, 2}, NumberCase{"Empty", "", 0, 0}, NumberCase{"NoNumber", "abc", 0, 0},
                    NumberCase{"TrailingLetters", "2xyz", 2, 2}, NumberCase{"HalfRoundsToEvenUp", "1.5", 1.5, 2},
                    NumberCase{"HalfRoundsToEvenDown", "2.5", 2.5, 2}, NumberCase{"BelowHalf", "0.4", 0.4, 0},
                    NumberCase{"Negative", "-1", -1, -1}, NumberCase{"LeadingBlank", " 1", 1, 1},
                    NumberCase{"Huge", "99999999", 99999999, 32767}),
    testing_support::RowName{});

} // namespace
