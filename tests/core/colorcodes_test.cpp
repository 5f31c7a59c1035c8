/*
 * Checks removeColor in two ways: a table of texts with written-out results, and random texts
 * compared with a slow but plain model, removeColorByDeletion. A code is a caret followed by six
 * characters from 0-9, A-H or a-h; a caret that doesn't start one stays in the text.
 */
#include "core/script/colorcodes.h"

#include "rows.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>

namespace vexlor {
namespace {

struct RemoveColorCase {
    const char* name;
    VEXLOR_NAMED_ROW(RemoveColorCase)
    std::string input;
    std::string expected;
};

class RemoveColorTable : public ::testing::TestWithParam<RemoveColorCase> {};

TEST_P(RemoveColorTable, StripsCodesOnly) {
    EXPECT_EQ(removeColor(GetParam().input), GetParam().expected);
}

// A hex escape in a literal takes in all hex digits that follow it, so texts where such a byte
// stands before 000x or ABCDEF are split into two literals.
INSTANTIATE_TEST_SUITE_P(
    Cases, RemoveColorTable,
    ::testing::Values(
        RemoveColorCase{"Empty", "", ""}, RemoveColorCase{"NoCaret", "Hello", "Hello"},
        RemoveColorCase{"CodesAtBothEnds", "^FF0000Hello^000000", "Hello"},
        RemoveColorCase{"LowerCase", "^ff0000hi", "hi"}, RemoveColorCase{"LettersGAndH", "^GGHH00x", "x"},
        RemoveColorCase{"LowerCaseGAndH", "^gh0000x", "x"},
        RemoveColorCase{"LetterIIsNotACodeChar", "^FF000Ix", "^FF000Ix"},
        RemoveColorCase{"FewerThanSixAtEnd", "^FF00", "^FF00"}, RemoveColorCase{"CaretAlone", "^", "^"},
        RemoveColorCase{"InvalidChars", "^FF00ZZ", "^FF00ZZ"}, RemoveColorCase{"SpaceInside", "^FF 000x", "^FF 000x"},
        RemoveColorCase{"ConsecutiveCodes", "^FF0000^00FF00Hi", "Hi"},
        RemoveColorCase{"DoubleCaret", "^^FF0000x", "^x"}, RemoveColorCase{"CaretInArithmetic", "100^2", "100^2"},
        RemoveColorCase{"NoSecondPass", "a^12^ABCDEF3456", "a^123456"}, RemoveColorCase{"CodeOnlyText", "^000000", ""},
        RemoveColorCase{"SevenDigitsKeepsLast", "^1234567x", "7x"},
        RemoveColorCase{"Utf8AfterCode", "^FF0000Ol\xC3\xA1", "Ol\xC3\xA1"},
        RemoveColorCase{"Utf8InsideCandidate",
                        "^FF\xC3\xA9"
                        "000x",
                        "^FF\xC3\xA9"
                        "000x"},
        RemoveColorCase{"Utf8RightAfterCaret",
                        "^\xC3\xA9"
                        "ABCDEF",
                        "^\xC3\xA9"
                        "ABCDEF"},
        RemoveColorCase{"Utf8BetweenCodes", "\xE4\xBD\xA0^00FF00\xE5\xA5\xBD^0000FF!", "\xE4\xBD\xA0\xE5\xA5\xBD!"}),
    testing_support::RowName{});

// The scan exactly as described: delete in place, recheck at the same position, never go back.
std::string removeColorByDeletion(std::string t) {
    // The letters go up to H, not F. The bytes of non-ASCII UTF-8 characters fail all three ranges
    // whether char is signed or not.
    const auto isCodeChar = [](char c) {
        return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'H') || (c >= 'a' && c <= 'h');
    };
    std::size_t pos = 0;
    while ((pos = t.find('^', pos)) != std::string::npos) {
        // Six characters must follow the caret: ^FF00 has length 5, and 0 + 6 < 5 fails, so the
        // loop below doesn't read past the end.
        bool code = pos + 6 < t.size();
        for (std::size_t i = pos + 1; code && i <= pos + 6; ++i)
            code = isCodeChar(t[i]);
        // pos stays put after a deletion, since a following code has just moved there. In
        // a^12^ABCDEF3456 the caret at 1 fails and the code at 4 is deleted; that forms ^123456 at
        // 1, which stays because the scan is past it.
        if (code)
            t.erase(pos, 7);
        else
            ++pos;
    }
    return t;
}

TEST(RemoveColor, MatchesInPlaceDeletionOnRandomTexts) {
    // Few distinct characters so that carets, codes and near-codes collide often.
    constexpr char kAlphabet[] = {'^', '^', '^', '0', '9', 'A', 'f', 'G', 'h', 'I', ' ', '\xC3', '\xA9'};
    // The fixed seed gives the same texts in each run, so a failure can be repeated.
    std::mt19937 gen(20240611u);
    for (int round = 0; round < 20000; ++round) {
        std::string text(gen() % 40, ' ');
        for (char& c : text)
            c = kAlphabet[gen() % sizeof kAlphabet];
        ASSERT_EQ(removeColor(text), removeColorByDeletion(text)) << "input: " << text;
    }
}

} // namespace
} // namespace vexlor
