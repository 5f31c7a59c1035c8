/*
 * Checks the texts made from an editor's selection when a colour is picked: a preview in three
 * parts, and the text to insert. pickTexts removes the colour codes, then shortens the text on
 * both sides but never the selection. confirmedText takes that result and the picked hex code, and
 * gives the code alone if nothing was selected, or else the selection between the new code and a
 * black one.
 */
#include "core/color/picktexts.h"

#include "rows.h"

#include <gtest/gtest.h>

#include <string>

namespace vexlor {
namespace {

std::string repeat(std::string_view unit, int times) {
    std::string s;
    for (int i = 0; i < times; ++i)
        s += unit;
    return s;
}

// 0123456789012… so that a cut shows where it fell.
std::string digits(int count, int from = 0) {
    std::string s;
    // The digit depends on the position alone, so a start further on gives the tail of a longer
    // run: digits(25, 15) is the last 25 characters of digits(40).
    for (int i = 0; i < count; ++i)
        s += static_cast<char>('0' + (from + i) % 10);
    return s;
}

struct TextsCase {
    const char* name;
    VEXLOR_NAMED_ROW(TextsCase)
    std::string before;
    std::string selected;
    std::string after;
    PickTexts expected;
};

class PickTextsTable : public testing::TestWithParam<TextsCase> {};

TEST_P(PickTextsTable, RemovesCodesAndCutsTheSides) {
    const TextsCase& c = GetParam();
    const PickTexts t = pickTexts(c.before, c.selected, c.after);
    EXPECT_EQ(t.textBefore, c.expected.textBefore);
    EXPECT_EQ(t.textSelected, c.expected.textSelected);
    EXPECT_EQ(t.textAfter, c.expected.textAfter);
    EXPECT_EQ(t.noSelection, c.expected.noSelection);
}

// Expected whenever no selected text is left once the codes are removed, so also for a selection
// of codes only. The editor's own text before and after the caret is then not shown.
const PickTexts kSample{"abc 123", " abc 123 ", "abs 123", true};

// The cuts fit a line of 60 characters, with the rest shared out evenly: a selection of 10 leaves
// 50, so 25 a side, and 58 leaves 1 a side. With 59 the one character left cannot be halved, so
// both sides are empty. If one side has no text, the other may take all 50.
INSTANTIATE_TEST_SUITE_P(
    Cases, PickTextsTable,
    testing::Values(
        TextsCase{"EmptyEditor", "", "", "", kSample}, TextsCase{"CaretInText", "Hello ", "", "world", kSample},
        TextsCase{"OnlyAColorCode", "Hello ", "^FF0000", "world", kSample},
        TextsCase{"OnlyColorCodesInAnyCase", "", "^ff00aa^000000", "", kSample},
        TextsCase{"TenWithTextOnBothSides",
                  digits(40),
                  "selected10",
                  digits(40),
                  {digits(25, 15), "selected10", digits(25), false}},
        TextsCase{"TenWithTextOnlyBefore", digits(60), "selected10", "", {digits(50, 10), "selected10", "", false}},
        TextsCase{"TenWithTextOnlyAfter", "", "selected10", digits(60), {"", "selected10", digits(50), false}},
        TextsCase{"ShortSidesStayWhole", "ab", "selected10", "cd", {"ab", "selected10", "cd", false}},
        TextsCase{"FiftyEightLeavesOneEachSide", "xyz", digits(58), "uvw", {"z", digits(58), "u", false}},
        TextsCase{"FiftyNineStandsAlone", "xyz", digits(59), "uvw", {"", digits(59), "", false}},
        TextsCase{"LongerThanTheLineStaysWhole", "xyz", digits(75), "uvw", {"", digits(75), "", false}},
        // Codes are gone before anything is counted, on every side.
        TextsCase{"CodesRemovedEverywhere",
                  "^00FF00" + digits(40),
                  "^FF0000red^000000 text",
                  digits(40) + "^0000FF",
                  {digits(26, 14), "red text", digits(26), false}},
        TextsCase{
            "CodesDoNotCountTowardsTheSelection", "ab", "^FF0000" + digits(55), "cd", {"ab", digits(55), "cd", false}},
        // Characters, not bytes: a cut never splits one.
        TextsCase{"CountsCharacters",
                  repeat("\xC3\xA9", 40),
                  "selected10",
                  repeat("\xE2\x82\xAC", 40),
                  {repeat("\xC3\xA9", 25), "selected10", repeat("\xE2\x82\xAC", 25), false}},
        TextsCase{"LongSelectionOfWideCharacters",
                  "a",
                  repeat("\xC3\xA9", 58),
                  "b",
                  {"a", repeat("\xC3\xA9", 58), "b", false}}),
    testing_support::RowName{});

// An empty hex code stands for no pick yet. The result is then nullopt and not an empty string,
// whether or not text is selected.
TEST(ConfirmedText, NothingBeforeAPick) {
    EXPECT_EQ(confirmedText(pickTexts("a", "b", "c"), ""), std::nullopt);
    EXPECT_EQ(confirmedText(pickTexts("", "", ""), ""), std::nullopt);
}

TEST(ConfirmedText, CodeAloneWithoutASelection) {
    EXPECT_EQ(confirmedText(pickTexts("Hello ", "", "world"), "FF0000"), "^FF0000");
    // A selection of codes only is replaced by the new code, with no black code after it.
    EXPECT_EQ(confirmedText(pickTexts("", "^FF0000", ""), "00FF00"), "^00FF00");
}

// The codes inside the selection have to go: the old ^000000 after "red" would end the new colour
// there and leave " text" black.
TEST(ConfirmedText, WrapsTheWholeSelectionWithoutItsCodes) {
    EXPECT_EQ(confirmedText(pickTexts("x", "^FF0000red^000000 text", "y"), "00FF00"), "^00FF00red text^000000");
    // The cut of the preview never reaches the inserted text.
    const std::string longSelection = digits(80);
    // With 80 characters the selection is longer than the preview's line, and it must still come
    // back whole.
    EXPECT_EQ(confirmedText(pickTexts("x", longSelection, "y"), "010000"), "^010000" + longSelection + "^000000");
}

} // namespace
} // namespace vexlor
