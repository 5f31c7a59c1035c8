/*
 * Checks the comparison of a translation with its source text: for each mistake that would break
 * or change the script, which finding is reported and where it points. The tables hold a source, a
 * translation and a context that says how the text is used, since most of the checks depend on
 * that use. run() hands a row to checkTranslation(), hitsOf() reduces the findings to id and
 * position, and the test compares the lists. The tests outside the tables cover severities,
 * messages, the size of NPC talk and the options that switch checks off.
 */
#include "core/check/translationcheck.h"

#include "rows.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace vexlor {
namespace {

// Where a finding points in the translation.
struct Hit {
    std::string id;
    // An offset into the translation, never into the source. Something that was lost has no place
    // there, so it is reported with length 0, mostly at offset 0.
    std::size_t start = 0;
    std::size_t length = 0;
    bool operator==(const Hit&) const = default;
    // Lets a failed comparison show a hit as "menu-options@7+1" instead of as raw bytes.
    friend void PrintTo(const Hit& h, std::ostream* os) { *os << h.id << "@" << h.start << "+" << h.length; }
};

// No use of the text is marked, so the checks that need a menu, a format, a title, a code name or
// a joined edge must stay silent.
LiteralContext plain() {
    return {};
}
LiteralContext menu() {
    LiteralContext c;
    c.menuOption = true;
    return c;
}
LiteralContext format() {
    LiteralContext c;
    c.formatArgument = true;
    return c;
}
LiteralContext codeName() {
    LiteralContext c;
    c.codeName = true;
    return c;
}
LiteralContext title() {
    LiteralContext c;
    c.title = true;
    return c;
}
// The sides on which the text is joined to another one. Blanks matter only at a joined edge, as
// elsewhere they cannot run two words together.
LiteralContext joined(bool before, bool after) {
    LiteralContext c;
    c.joinedBefore = before;
    c.joinedAfter = after;
    return c;
}

struct CheckCase {
    const char* name;
    VEXLOR_NAMED_ROW(CheckCase)
    std::optional<std::string> source;
    std::string translation;
    LiteralContext context;
    // Compared as a list, so the order of the findings counts, and a finding too many fails as
    // well as a missing one.
    std::vector<Hit> expected;
};

std::vector<Hit> hitsOf(const std::vector<CheckFinding>& findings) {
    std::vector<Hit> hits;
    for (const auto& f : findings)
        hits.push_back({f.id, f.start, f.length});
    return hits;
}

std::vector<CheckFinding> run(const CheckCase& c, const CheckOptions& options = {}) {
    // The check takes the source as a pointer, null when there is none. The pointer goes into the
    // row itself, which outlives the call.
    return checkTranslation(c.source ? &*c.source : nullptr, c.translation, c.context, options);
}

class CheckTable : public ::testing::TestWithParam<CheckCase> {};

TEST_P(CheckTable, FindsWhatBreaksAndOnlyThat) {
    const auto findings = run(GetParam());
    EXPECT_EQ(hitsOf(findings), GetParam().expected);
    for (const auto& f : findings) {
        EXPECT_FALSE(f.message.empty());
        // Whatever the row expects, a range must stay inside the translation, so that a caller can
        // mark it in the text. The offsets are held against the size in bytes.
        EXPECT_LE(f.start + f.length, GetParam().translation.size());
    }
}

// Options are counted by their colons. "Oui:Non:Peut" has three where "Yes:No" has two, and the
// finding points at the surplus colon, byte 7. An equal count is not enough: ":Yes:No" and
// "Oui::Non" both make three options, but the empty one has moved from the front to the middle. A
// lost colon at the end is shown as an empty range after the last byte, offset 8 in "Oui::Non".
INSTANTIATE_TEST_SUITE_P(
    MenuOptions, CheckTable,
    ::testing::Values(
        CheckCase{"Same", "Yes:No", "Oui:Non", menu(), {}},
        CheckCase{"OneMore", "Yes:No", "Oui:Non:Peut", menu(), {{"menu-options", 7, 1}}},
        CheckCase{"OneFewer", "Yes:No:Maybe", "Oui:Non", menu(), {{"menu-options", 0, 0}}},
        CheckCase{"ColonNotInMenu", "Yes:No", "Oui", plain(), {}},
        CheckCase{"LeadingColonAdded", "Yes:No", ":Oui", menu(), {{"menu-options", 0, 1}}}, // same count, but now an
                                                                                            // empty first option
        CheckCase{"LeadingColonKept", ":Yes", ":Oui", menu(), {}},
        CheckCase{"LeadingColonLost", ":Yes:No", "Oui::Non", menu(), {{"menu-options", 0, 0}}},
        CheckCase{"TrailingColonLost", "Yes:No:", "Oui::Non", menu(), {{"menu-options", 8, 0}}},
        CheckCase{"TrailingColonAdded", "Yes::No", "Oui:Non:", menu(), {{"menu-options", 7, 1}}},
        CheckCase{"EmptiedOption", "Yes", "", menu(), {{"menu-options", 0, 0}}},
        CheckCase{"FilledEmptyOption", "", "Oui", menu(), {{"menu-options", 0, 0}}},
        CheckCase{"BothEmpty", "", "", menu(), {}}, CheckCase{"NoSourceNoMenuCheck", std::nullopt, ":::", menu(), {}}),
    testing_support::RowName{});

// A colour code is a caret and six code characters. "^ 3377FF" is reported over all its 8 bytes,
// as the blank cuts the caret off from its digits; "^00000" over 6, as one digit is missing. With
// a blank and too few digits, as in "^ 12 ans", it is taken for ordinary text. What the source has
// too is not reported: "2^10" is allowed once, so only the second caret, at byte 5, is a finding.
INSTANTIATE_TEST_SUITE_P(
    ColorBroken, CheckTable,
    ::testing::Values(
        CheckCase{"BlankAfterCaret", "^3377FFHi", "^ 3377FFSalut", plain(), {{"color-broken", 0, 8}}},
        CheckCase{"TabsAfterCaret", "Hi", "a^\t\t3377FF", plain(), {{"color-broken", 1, 9}}},
        CheckCase{"FiveDigits", "^000000Hi", "^00000Salut", plain(), {{"color-broken", 0, 6}}},
        CheckCase{"CutShortAtTheEnd", "Hi^000000", "Salut^FF", plain(), {{"color-broken", 5, 3}}},
        CheckCase{"WholeCode", "^FF0000Hi", "^FF0000Salut", plain(), {}},
        CheckCase{"LowerCaseCode", "^ffffffHi", "^ffffffSalut", plain(), {}},
        CheckCase{"GAndHAreCodeCharacters", "Hi", "^FF00GGSalut", plain(), {}},
        CheckCase{"BlankThenTooFewDigits", "Hi", "^ 12 ans", plain(), {}},
        CheckCase{"CaretWithoutDigits", "Hi", "^_^", plain(), {}},
        CheckCase{"SourceHasTheSame", "2^10", "2^10", plain(), {}},
        CheckCase{"OneMoreThanSource", "2^10", "2^10 ^ABCDE", plain(), {{"color-broken", 5, 6}}},
        CheckCase{"NoSource", std::nullopt, "^ 3377FF^12x", plain(), {{"color-broken", 0, 8}, {"color-broken", 8, 3}}}),
    testing_support::RowName{});

// Compared is which argument each specifier takes and how. "%s %d" turned into "%d %s" hands the
// arguments to the wrong specifiers, while "%2$d %1$s" names them by position and means the same
// as the source. Flags, width and length belong to the specifier, so "%5d" and "%d" differ. A
// percent sign that starts no specifier is marked by itself, at byte 3 in "100%"; that needs no
// source.
INSTANTIATE_TEST_SUITE_P(
    Format, CheckTable,
    ::testing::Values(
        CheckCase{"SameSpecifiers", "%d items for %s", "%d objets pour %s", format(), {}},
        CheckCase{"SwappedWithoutPositions", "%s %d", "%d %s", format(), {{"format", 0, 0}}},
        CheckCase{"ReorderedByPosition", "%1$s %2$d", "%2$d %1$s", format(), {}},
        CheckCase{"PositionsForPlainOnes", "%s %d", "%2$d %1$s", format(), {}},
        CheckCase{"Dropped", "%s has %d", "%s a", format(), {{"format", 0, 0}}},
        CheckCase{"LoneTrailingPercent", "100%%", "100%", format(), {{"format", 3, 1}}},
        CheckCase{"DoubledPercent", "100%%", "100%%", format(), {}},
        CheckCase{"PercentBeforeText", "50%% off", "50% moins", format(), {{"format", 2, 1}}},
        // "% d" is printf's space flag and a number: it takes an argument the source does not give.
        CheckCase{"PercentSpaceLetterIsASpecifier", "50%% off", "50% des", format(), {{"format", 0, 0}}},
        CheckCase{"FlagsWidthLength", "%-5.2lf %05lld %zu %#x", "%-5.2lf %05lld %zu %#x", format(), {}},
        CheckCase{"StarWidth", "%*d", "%*d", format(), {}},
        // A rejected "%*" takes no argument, so "%s" stays the first one.
        CheckCase{"RejectedStarTakesNoArgument", "%%* %s", "%*q %s", format(), {{"format", 0, 1}}},
        CheckCase{"WidthChanged", "%5d", "%d", format(), {{"format", 0, 0}}},
        CheckCase{"NotAFormatArgument", "100%%", "100%", plain(), {}},
        CheckCase{"NoSourceStillFindsALonePercent", std::nullopt, "%s 100%", format(), {{"format", 6, 1}}}),
    testing_support::RowName{});

INSTANTIATE_TEST_SUITE_P(
    Escape, CheckTable,
    ::testing::Values(
        CheckCase{"SameEscapes", R"(a\nb\tc\\)", R"(x\ny\tz\\)", plain(), {}},
        CheckCase{"LineBreakLost", R"(a\nb)", "a b", plain(), {{"escape", 0, 0}}},
        CheckCase{
            "EscapedBackslashIsNotANewline", R"(a\nb)", R"(a\\nb)", plain(), {{"escape", 0, 0}, {"escape", 0, 0}}},
        CheckCase{"OtherEscapesIgnored", R"(say \"hi\")", "dis salut", plain(), {}},
        CheckCase{"TrailingBackslash", "a", R"(a\)", plain(), {{"escape", 1, 1}}},
        CheckCase{"TrailingEscapedBackslash", R"(a\\)", R"(b\\)", plain(), {}},
        CheckCase{"TrailingBackslashAfterPair", R"(a\\)", R"(b\\\)", plain(), {{"escape", 3, 1}}},
        CheckCase{"TrailingBackslashWithoutSource", std::nullopt, R"(\)", plain(), {{"escape", 0, 1}}},
        // The grammar cuts `"called \"Map\""` before the escaped quote: the source ends so too.
        CheckCase{"TrailingBackslashTheSourceHasToo", R"(It's called \)", R"(Se llama \)", plain(), {}},
        CheckCase{"NoSourceCountsNothing", std::nullopt, R"(\n\n)", plain(), {}}),
    testing_support::RowName{});

// Only known tags count, by their exact spelling. "<info>" is no tag, so changing the case loses
// both the opening and the closing one and gives two findings. "<ITEM>" is not taken for the start
// of "<ITEMLINK>": one is added, with its 6 bytes marked, and the other is lost. A tag that was
// added more than once gives one finding, at its first place.
INSTANTIATE_TEST_SUITE_P(
    Markup, CheckTable,
    ::testing::Values(
        CheckCase{"SameTags", "<ITEM>Apple<INFO>512</INFO></ITEM>", "<ITEM>Pomme<INFO>512</INFO></ITEM>", plain(), {}},
        CheckCase{"ClosingTagLost",
                  "<NAVI>[Prontera]<INFO>prontera,150,150,</INFO></NAVI>",
                  "<NAVI>[Prontera]<INFO>prontera,150,150,</INFO>",
                  plain(),
                  {{"markup", 0, 0}}},
        CheckCase{"TagAdded", "Go", "<URL>Go<URL>", plain(), {{"markup", 0, 5}}},
        CheckCase{
            "CaseChangedIsLost", "<INFO>1</INFO>", "<info>1</info>", plain(), {{"markup", 0, 0}, {"markup", 0, 0}}},
        CheckCase{"ItemIsNotItemLink", "<ITEMLINK>", "<ITEM>", plain(), {{"markup", 0, 6}, {"markup", 0, 0}}},
        CheckCase{"OtherAngleBracketsIgnored", "<b>", "a < b", plain(), {}}),
    testing_support::RowName{});

// A blank is compared only at an edge that is joined. One that was lost is an empty range at that
// edge: offset 0 in front, offset 9 behind "Vous avez". One that was added is marked with its
// whole run, so "  pommes" gives length 2. A source of one blank has it at both edges, so an empty
// translation loses two.
INSTANTIATE_TEST_SUITE_P(
    CodeNameTitleAndSpaces, CheckTable,
    ::testing::Values(
        CheckCase{"CodeNameKept", "Poring", "Poring", codeName(), {}},
        CheckCase{"CodeNameTranslated", "Poring", "Poringue", codeName(), {{"code-name", 0, 0}}},
        CheckCase{"CodeNameWithoutSource", std::nullopt, "Poringue", codeName(), {}},
        CheckCase{"TitleKeepsBrackets", "[Guard]", "[Garde]", title(), {}},
        CheckCase{"TitleLosesBrackets", "[Guard]", "Garde", title(), {{"title-consistency", 0, 0}}},
        CheckCase{"NotATitle", "[Guard]", "Garde", plain(), {}},
        CheckCase{"SpaceBeforeKept", " apples", " pommes", joined(true, false), {}},
        CheckCase{"SpaceBeforeLost", " apples", "pommes", joined(true, false), {{"concat-space", 0, 0}}},
        CheckCase{"SpaceBeforeAdded", "apples", "  pommes", joined(true, false), {{"concat-space", 0, 2}}},
        CheckCase{"SpaceAfterLost", "You have ", "Vous avez", joined(false, true), {{"concat-space", 9, 0}}},
        CheckCase{"SpaceAfterAdded", "x", "y\t", joined(false, true), {{"concat-space", 1, 1}}},
        CheckCase{"EdgeNotJoined", " apples", "pommes ", joined(false, false), {}},
        CheckCase{"BlankOnlyBothEdges", " ", "", joined(true, true), {{"concat-space", 0, 0}, {"concat-space", 0, 0}}}),
    testing_support::RowName{});

TEST(TranslationCheck, SeveritiesAreTheCheck) {
    const std::string s = "a";
    // The text is a, an escaped n and a lone backslash. It gives two findings under the same id
    // "escape", so the severity cannot be told from the id alone.
    const auto escapes = checkTranslation(&s, "a\\n\\", plain(), {});
    ASSERT_EQ(escapes.size(), 2u);
    EXPECT_EQ(escapes[0].severity, CheckSeverity::Error);   // the trailing backslash breaks the script
    EXPECT_EQ(escapes[1].severity, CheckSeverity::Warning); // a changed escape only shows differently
    const std::string menuSource = "a:b";
    // at() throws when there is no finding, which fails the test, where an index would read past
    // the end.
    EXPECT_EQ(checkTranslation(&menuSource, "a", menu(), {}).at(0).severity, CheckSeverity::Error);
    const std::string tag = "<MSG>";
    EXPECT_EQ(checkTranslation(&tag, "", plain(), {}).at(0).severity, CheckSeverity::Warning);
}

TEST(TranslationCheck, MessagesSayWhatToChange) {
    const std::string s = "Yes:No";
    const auto findings = checkTranslation(&s, "Oui:Non:Peut", menu(), {});
    ASSERT_EQ(findings.size(), 1u);
    // The whole sentence is compared, because it has to name both counts, 3 and 2, and say how to
    // put the menu right.
    EXPECT_EQ(findings[0].message,
              "The translation has 3 menu options where the source has 2: keep one ':' between options, and write no "
              "':' inside an option.");
}

TEST(TranslationCheck, NpcTalkCountsTheNameAndItsFrame) {
    LiteralContext c;
    c.npcTalk = true;
    c.npcName = "Kafra"; // 5 bytes, and 3 for ": " and the end
    const std::string s = "hi";
    // The last argument and the 8 bytes of name and frame add up to 255 here and pass. One more
    // makes 256 and is reported.
    EXPECT_TRUE(checkTranslation(&s, "x", c, {}, 247).empty());
    const auto over = checkTranslation(&s, "x", c, {}, 248);
    ASSERT_EQ(over.size(), 1u);
    EXPECT_EQ(over[0].id, "npctalk-length");
    EXPECT_EQ(over[0].severity, CheckSeverity::Warning);
    // The size has nothing to do with the source, so a missing source does not turn this check
    // off.
    EXPECT_EQ(checkTranslation(nullptr, "x", c, {}, 248).size(), 1u);
    EXPECT_TRUE(checkTranslation(&s, "x", c, {}, 0).empty()); // size unknown
    // Without the flag the name that is still set has no effect, even at a size far over the
    // limit.
    c.npcTalk = false;
    EXPECT_TRUE(checkTranslation(&s, "x", c, {}, 1000).empty());
}

struct LengthCase {
    const char* name;
    VEXLOR_NAMED_ROW(LengthCase)
    std::string source;
    std::string translation;
    // Whether the length finding is expected. The rows test where the limit lies, not which range
    // is marked.
    bool hit;
};

class LengthTable : public ::testing::TestWithParam<LengthCase> {};

TEST_P(LengthTable, ComparesTheWidthPlayersSee) {
    CheckOptions options;
    // The length check is off unless asked for, so without this line no row could give a finding.
    options.length = true;
    const auto findings = checkTranslation(&GetParam().source, GetParam().translation, plain(), options);
    EXPECT_EQ(!findings.empty(), GetParam().hit);
    for (const auto& f : findings) {
        EXPECT_EQ(f.id, "length");
        EXPECT_EQ(f.severity, CheckSeverity::Info);
    }
}

// A finding needs two things at once: more than 40 columns, and more than one and a half times the
// source. For 30 columns the second limit is 45, so 45 passes and 46 does not; 40 columns pass
// even against a source of 10. Colour codes are taken out first: the row with two of them has 54
// bytes but shows 40 columns.
INSTANTIATE_TEST_SUITE_P(
    Cases, LengthTable,
    ::testing::Values(
        LengthCase{"LongAndOverHalfAgain", std::string(20, 'a'), std::string(41, 'b'), true},
        LengthCase{"NotOverForty", std::string(10, 'a'), std::string(40, 'b'), false},
        LengthCase{"ExactlyHalfAgain", std::string(30, 'a'), std::string(45, 'b'), false},
        LengthCase{"JustOverHalfAgain", std::string(30, 'a'), std::string(46, 'b'), true},
        // 21 CJK characters are 42 columns wide, in 63 bytes.
        LengthCase{"WideCharactersCountTwo", std::string(20, 'a'),
                   [] {
                       // Counted as characters, 21 would stay under the limit of 40, so the
                       // finding proves that each one counts as two columns.
                       std::string s;
                       for (int i = 0; i < 21; ++i)
                           s += "\xE4\xBD\xA0";
                       return s;
                   }(),
                   true},
        // 41 letters, each with a combining acute accent: 41 columns, 123 bytes.
        LengthCase{"CombiningMarksCountZero", std::string(30, 'a'),
                   [] {
                       // Counted as code points this would be 82 and over the limit of 45 for this
                       // source. At 41 columns it has to pass.
                       std::string s;
                       for (int i = 0; i < 41; ++i)
                           s += "e\xCC\x81";
                       return s;
                   }(),
                   false},
        LengthCase{"ColourCodesAreNotShown", std::string(30, 'a'), "^FF0000" + std::string(40, 'b') + "^000000", false},
        LengthCase{"InvalidBytesCountOne", std::string(20, 'a'), std::string(41, '\xFF'), true}),
    testing_support::RowName{});

TEST(TranslationCheck, OptionsLeaveChecksOut) {
    CheckOptions options;
    // The defaults first: the ordinary checks are on and length is off.
    EXPECT_TRUE(checkEnabled("menu-options", options));
    EXPECT_TRUE(checkEnabled("concat-space", options));
    EXPECT_FALSE(checkEnabled("length", options));
    options.length = true;
    // A check can be switched off in two ways, by its own option or by its id in `excluded`, and
    // checkEnabled() answers for both.
    options.concatSpace = false;
    options.excluded = {"color-broken"};
    EXPECT_TRUE(checkEnabled("length", options));
    EXPECT_FALSE(checkEnabled("concat-space", options));
    EXPECT_FALSE(checkEnabled("color-broken", options));

    const std::string s = " x";
    // This translation has two mistakes, a broken colour code and a lost blank at a joined edge.
    // Both of their checks are off, so nothing may be left.
    EXPECT_TRUE(checkTranslation(&s, "^ 3377FFy", joined(true, false), options).empty());
    // Replaces the list, so color-broken is no longer excluded; that makes no difference to the
    // text below.
    options.excluded = {"escape"};
    EXPECT_TRUE(checkTranslation(nullptr, "y\\", plain(), options).empty()); // the error goes with the id
}

TEST(TranslationCheck, LengthNeedsItsOptionAndASource) {
    const std::string s = "a";
    const std::string t(100, 'b');
    // 100 columns against 1 is far over both limits, so only the default options keep this quiet.
    // Below, the option is on, but without a source there is nothing to measure against.
    EXPECT_TRUE(checkTranslation(&s, t, plain(), {}).empty());
    CheckOptions options;
    options.length = true;
    EXPECT_TRUE(checkTranslation(nullptr, t, plain(), options).empty());
}

} // namespace
} // namespace vexlor
