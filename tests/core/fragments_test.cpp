/*
 * Pins the text helpers that moving between script fragments rests on. The quote walks use 1-based
 * positions with 0 for "none", so their results can be fed straight back in; the case-blind search
 * and the piece places use 0-based byte offsets. The table for isReachable crosses fragment class,
 * mode, modifier keys and what the script holds.
 */
#include "core/script/fragments.h"

#include "rows.h"

#include <gtest/gtest.h>

#include <string>

using namespace vexlor;

namespace {

// Positions 1-based:        1234567890123
constexpr std::string_view kText = "a\"bc\"d\"\"e";

// Repeated forward calls from 0 give 2, 5, 7, 8, 0 and then 2 again; backward calls run 8, 7, 5,
// 2, 0. The 0 between two rounds is what lets a caller notice the wrap.
TEST(Fragments, QuoteWalksWrapAtBothEnds) {
    // Quotes stand at positions 2, 5, 7 and 8.
    EXPECT_EQ(firstQuoteAfter(kText, 0), 2);
    // The start itself is excluded, so standing on a quote moves on to the next one.
    EXPECT_EQ(firstQuoteAfter(kText, 2), 5);
    EXPECT_EQ(firstQuoteAfter(kText, 7), 8);
    EXPECT_EQ(firstQuoteAfter(kText, 8), 0);
    EXPECT_EQ(lastQuoteBefore(kText, 0), 8);
    EXPECT_EQ(lastQuoteBefore(kText, 8), 7);
    EXPECT_EQ(lastQuoteBefore(kText, 5), 2);
    EXPECT_EQ(lastQuoteBefore(kText, 2), 0);
    // Position 1 has nothing before it and gives 0; just a start of 0 means "from the end".
    EXPECT_EQ(lastQuoteBefore(kText, 1), 0);
    EXPECT_EQ(lastQuoteAtOrBefore(kText, 5), 5);
    EXPECT_EQ(lastQuoteAtOrBefore(kText, 4), 2);
    EXPECT_EQ(lastQuoteAtOrBefore(kText, 1), 0);
    // Unlike lastQuoteBefore, this one does not take 0 as the end of the text.
    EXPECT_EQ(lastQuoteAtOrBefore(kText, 0), 0);
    EXPECT_EQ(firstQuoteAfter("abc", 0), 0);
    EXPECT_EQ(lastQuoteBefore("abc", 0), 0);
}

struct ReachCase {
    const char* name;
    VEXLOR_NAMED_ROW(ReachCase)
    FragmentClass fragmentClass;
    int navMode;
    int mask;
    bool hasText;
    bool hasCode;
    bool reachable;
    // Defaulted, so just the menu rows need to give it.
    bool menuOption = false;
};

class Reach : public testing::TestWithParam<ReachCase> {};

TEST_P(Reach, FollowsModeModifiersAndScript) {
    const auto& c = GetParam();
    EXPECT_EQ(isReachable(c.fragmentClass, c.menuOption, c.navMode, c.mask, c.hasText, c.hasCode), c.reachable);
}

using FC = FragmentClass;
// With mode 0, Shift adds titles and Ctrl adds code strings, but both together do not add titles.
// A script with code and no text opens its code strings and titles even in mode 0, as there would
// be nothing else to stop at.
INSTANTIATE_TEST_SUITE_P(
    Fragments, Reach,
    testing::Values(
        ReachCase{"MessageAlways", FC::Message, 0, 7, true, true, true},
        ReachCase{"TitleSecure", FC::Title, 0, 0, true, false, false},
        ReachCase{"TitleNormal", FC::Title, 1, 0, true, false, true},
        ReachCase{"TitleShift", FC::Title, 0, kShiftMask, true, false, true},
        ReachCase{"TitleCtrlShift", FC::Title, 0, kShiftMask | kCtrlMask, true, false, false},
        ReachCase{"CodeNormal", FC::CodeString, 1, 0, true, true, false},
        ReachCase{"CodeAdvanced", FC::CodeString, 2, 0, true, true, true},
        ReachCase{"CodeCtrl", FC::CodeString, 0, kCtrlMask, true, true, true},
        ReachCase{"CodeAlt", FC::CodeString, 0, kAltMask, true, true, false},
        ReachCase{"CodeOnlyScriptWidensCode", FC::CodeString, 0, 0, false, true, true},
        ReachCase{"CodeOnlyScriptWidensTitles", FC::Title, 0, 0, false, true, true},
        ReachCase{"InvalidNever", FC::InvalidLine, 2, 0, false, true, false},
        ReachCase{"QuoteNever", FC::QuoteMark, 2, 0, true, true, false},
        // The players' mode: titles and menu options, no other code string but with Ctrl.
        ReachCase{"PlayersTitle", FC::Title, 3, 0, true, true, true},
        ReachCase{"PlayersMenuOption", FC::CodeString, 3, 0, true, true, true, true},
        ReachCase{"PlayersOtherCode", FC::CodeString, 3, 0, true, true, false},
        ReachCase{"PlayersOtherCodeCtrl", FC::CodeString, 3, kCtrlMask, true, true, true},
        ReachCase{"MenuOptionSecure", FC::CodeString, 0, 0, true, true, false, true},
        ReachCase{"MenuOptionNormal", FC::CodeString, 1, 0, true, true, false, true},
        ReachCase{"MenuOptionAdvanced", FC::CodeString, 2, 0, true, true, true, true}),
    testing_support::RowName{});

TEST(Fragments, AsciiSearchIgnoresCase) {
    EXPECT_EQ(findAsciiNoCase("The GATE opens", "gate"), 4u);
    // The match at 4 lies before the start offset 5, and the search does not go back for it.
    EXPECT_EQ(findAsciiNoCase("The GATE opens", "Gate", 5), std::string_view::npos);
    EXPECT_EQ(findAsciiNoCase("aaaaab", "AB"), 4u);
    EXPECT_EQ(findAsciiNoCase("ab", "abc"), std::string_view::npos);
    EXPECT_EQ(findAsciiNoCase("x]y", "]"), 1u);
    EXPECT_EQ(findAsciiNoCase("abc", ""), 0u);
    // Many lower-case candidates and no upper-case one stay linear and correct.
    std::string many(100000, 'a');
    // The single match is the last "a" with the "B" after it, at 99999. No time is asserted, so a
    // quadratic search would show as a slow run and not as a failure.
    many += "B";
    EXPECT_EQ(findAsciiNoCase(many, "ab"), 99999u);
    EXPECT_TRUE(isAscii("plain text"));
    EXPECT_FALSE(isAscii("ol\xC3\xA1"));
}

} // namespace

namespace {

// A place taken in the old line is looked up in the edited one. Column 16 is the "d" just after
// the third quote; the first literal grows by three bytes, so it lands on 19. Column 8 is three
// bytes into "abc", and with the text cut to "x" it stops at the closing quote, 6.
TEST(Fragments, APiecePlaceSurvivesAnEditOfTheLiteralsBeforeIt) {
    struct Case {
        std::string_view before;
        std::size_t column;
        std::string_view after; // the same line with its literals edited
        std::size_t expected;
    };
    // Columns count bytes: the accented literal is five bytes long for three letters, which puts
    // the place after its closing quote at 11.
    const Case cases[] = {
        {"mes \"abc\"; mes \"de\";", 16, "mes \"abcdef\"; mes \"de\";", 19},           // in a later literal
        {"mes \"abc\"; mes \"de\";", 5, "mes \"x\"; mes \"de\";", 5},                  // just after an opening quote
        {"mes \"abc\"; mes \"de\";", 8, "mes \"x\"; mes \"de\";", 6},                  // past the end of a shorter text
        {"mes \"abc\"; mes \"de\";", 9, "mes \"\xC3\xA9t\xC3\xA9\"; mes \"de\";", 11}, // after its closing quote
        {"mes \"abc\";\r\n", 12, "mes \"a\";\r\n", 10},                                // the end of the line
        {"no quotes", 4, "no quotes", 4},
    };
    for (const Case& c : cases) {
        const PiecePlace place = piecePlaceIn(c.before, c.column);
        EXPECT_EQ(columnOf(c.after, place), c.expected) << c.before << " @" << c.column;
        // On an unedited line the round trip must give back the exact column.
        EXPECT_EQ(columnOf(c.before, place), c.column) << c.before << " @" << c.column;
    }
}

} // namespace
