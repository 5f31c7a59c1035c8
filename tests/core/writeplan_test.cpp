#include "core/script/classifier.h"
#include "core/script/writeplan.h"

#include "lineends.h"
#include "rows.h"

#include <gtest/gtest.h>

#include <string>

using namespace vexlor;

namespace {

// The plan written out, with the text still to encode in braces.
std::string render(const std::vector<WriteSegment>& plan) {
    std::string out;
    for (const WriteSegment& s : plan)
        out += s.original ? std::string(s.bytes) : "{" + std::string(s.bytes) + "}";
    return out;
}

struct PlanCase {
    const char* name;
    VEXLOR_NAMED_ROW(PlanCase)
    std::string source;
    std::string loaded;
    std::string current;
    std::string expected;
};

class WritePlan : public testing::TestWithParam<PlanCase> {};

TEST_P(WritePlan, KeepsTheBytesOfWhatDidNotChange) {
    const PlanCase& c = GetParam();
    const auto plan = planScriptWrite(c.source, c.loaded, c.current);
    ASSERT_TRUE(plan.has_value());
    EXPECT_EQ(render(*plan), c.expected);
}

// The "source" bytes stand for a legacy page: "\x87\x90" shows as "~" in the views.
INSTANTIATE_TEST_SUITE_P(
    Cases, WritePlan,
    testing::Values(
        PlanCase{"UnchangedCrLfIsOneStretch", "a \"\x87\x90\";\r\nb;\r\n", "a \"~\";\r\nb;\r\n", "a \"~\";\r\nb;\r\n",
                 "a \"\x87\x90\";\r\nb;\r\n"},
        PlanCase{"OtherLineEndsStayInOneStretch", "a;\nb;\rc", "a;\r\nb;\r\nc\r\n", "a;\r\nb;\r\nc\r\n", "a;\nb;\rc"},
        PlanCase{"OnlyTheChangedPieceIsEncoded", "mes \"\x87\x90\"; // \x87\x90\r\nmes \"x\";\r\n",
                 "mes \"~\"; // ~\r\nmes \"x\";\r\n", "mes \"new\"; // ~\r\nmes \"x\";\r\n",
                 "mes \"{new}\"; // \x87\x90\r\nmes \"x\";\r\n"},
        PlanCase{"SecondLiteralOfALine", "m \"\x87\x90\",\"b\";\n", "m \"~\",\"b\";\r\n", "m \"~\",\"c\";\r\n",
                 "m \"\x87\x90\",\"{c}\";\n"},
        // Should a quote ever be made or lost by decoding, that line is encoded whole.
        PlanCase{"MisalignedQuotesEncodeTheLine", "m \"\x87\x90\";\r\n", "m \"~\"\";\r\n", "m \"~\"x\";\r\n",
                 "{m \"~\"x\";}\r\n"},
        PlanCase{"EmptyFile", "", "", "", ""}),
    testing_support::RowName{});

TEST(WritePlan, LinesThatDoNotLineUpAreRefused) {
    EXPECT_FALSE(planScriptWrite("a\nb\n", "a\r\n", "a\r\n"));
    EXPECT_FALSE(planScriptWrite("a\n", "a\r\n", "a\r\nb\r\n"));
    EXPECT_FALSE(planScriptWrite("a\n", "a\r\n", "a"));
}

TEST(WritePlan, ReplacementsTakeWholeLiterals) {
    const std::string source = "m \"\x87\x90\",\"b\"; // \"\x87\x90\"\n";
    const std::string view = "m \"~\",\"b\"; // \"~\"\r\n";
    const auto plan = planScriptWrite(source, view, view, {LiteralReplacement{view.find("b"), 1, "Ja \"x"}});
    ASSERT_TRUE(plan);
    EXPECT_EQ(render(*plan), "m \"\x87\x90\",\"{Ja \"x}\"; // \"\x87\x90\"\n");
    EXPECT_EQ(plan->back().line, 1u);

    // A record with the text as loaded keeps the literal's bytes.
    const auto same = planScriptWrite(source, view, view, {LiteralReplacement{view.find("~"), 1, "~"}});
    ASSERT_TRUE(same);
    EXPECT_EQ(render(*same), "m \"\x87\x90\",\"b\"; // \"\x87\x90\"\n");

    // Part of a literal, or code, is never what a merge replaces.
    EXPECT_FALSE(planScriptWrite(source, view, view, {LiteralReplacement{view.find("~"), 0, "x"}}));
    EXPECT_FALSE(planScriptWrite(source, view, view, {LiteralReplacement{0, 1, "x"}}));
}

// Every writer over every style of line ends: only the changed texts differ from the file.
class PlanLineEnds : public testing::TestWithParam<testing_support::LineEndCase> {};

std::string joined(const std::vector<WriteSegment>& plan) {
    std::string out;
    for (const WriteSegment& s : plan)
        out += s.bytes;
    return out;
}

// The merge's replacements of the quoted messages `changes` in `view`.
std::vector<LiteralReplacement> replacementsOf(std::string_view view,
                                               const std::vector<std::pair<std::string, std::string>>& changes) {
    std::vector<LiteralReplacement> out;
    for (const auto& [from, to] : changes)
        out.push_back(LiteralReplacement{view.find('"' + from + '"') + 1, from.size(), to});
    return out;
}

TEST_P(PlanLineEnds, EveryLineKeepsItsOwnEnd) {
    using testing_support::withMessages;
    const std::string file = GetParam().bytes;
    const std::string view = viewTextOf(file);

    // Saved after an edit of a middle line, then again after one of the last line with a message,
    // each time over what the save before wrote.
    std::string source = file;
    std::string loaded = view;
    for (const auto& changes : {std::vector<std::pair<std::string, std::string>>{{"b", "Bee"}},
                                std::vector<std::pair<std::string, std::string>>{{"b", "Bee"}, {"c", "Sea"}}}) {
        const std::string current = withMessages(view, changes);
        const std::string expected = withMessages(file, changes);
        const auto plan = planScriptWrite(source, loaded, current);
        ASSERT_TRUE(plan);
        EXPECT_EQ(joined(*plan), expected);
        // A page written whole rebuilds the same bytes from the text.
        EXPECT_EQ(withLineBreaksOf(source, current), expected);
        source = expected;
        loaded = current;
    }

    // Imported: the merge's records put in by both planners.
    const std::vector<std::pair<std::string, std::string>> records{{"a", "A"}, {"b", "Bee"}, {"c", "Sea"}};
    const std::string expected = withMessages(file, records);
    const auto merged = planScriptWrite(file, view, view, replacementsOf(view, records));
    ASSERT_TRUE(merged);
    EXPECT_EQ(joined(*merged), expected);
    const auto inPlace = planInPlaceWrite(file, view, replacementsOf(view, records));
    ASSERT_TRUE(inPlace);
    EXPECT_EQ(joined(*inPlace), expected);
}

INSTANTIATE_TEST_SUITE_P(Styles, PlanLineEnds, testing::ValuesIn(testing_support::lineEndCases()),
                         testing_support::RowName{});

TEST(WithLineBreaksOf, RefusesAnotherCountOfLines) {
    EXPECT_EQ(withLineBreaksOf("", ""), "");
    EXPECT_FALSE(withLineBreaksOf("a\nb", "a\r\n"));
    EXPECT_FALSE(withLineBreaksOf("a\n", "a\r\nb\r\n"));
    EXPECT_FALSE(withLineBreaksOf("a\n", "a"));
}

} // namespace

// In place: the file's own line ends stay, and only the replaced literals are new.
struct InPlaceCase {
    const char* name;
    VEXLOR_NAMED_ROW(InPlaceCase)
    std::string source;
    std::string view;
    std::vector<std::pair<std::string, std::string>> replacements; // literal to find in the view, new text
    std::string expected;
};

class InPlaceWrite : public testing::TestWithParam<InPlaceCase> {};

TEST_P(InPlaceWrite, KeepsEveryOtherByte) {
    const InPlaceCase& c = GetParam();
    std::vector<LiteralReplacement> replacements;
    std::size_t from = 0;
    for (const auto& [literal, text] : c.replacements) {
        const std::size_t at = c.view.find("\"" + literal + "\"", from) + 1;
        replacements.push_back(LiteralReplacement{at, literal.size(), text});
        from = at + literal.size();
    }
    const auto plan = planInPlaceWrite(c.source, c.view, replacements);
    ASSERT_TRUE(plan.has_value());
    EXPECT_EQ(render(*plan), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, InPlaceWrite,
    testing::Values(
        InPlaceCase{
            "NothingReplacedIsOneStretch", "a \"\x87\";\nb;\rc", "a \"~\";\r\nb;\r\nc\r\n", {}, "a \"\x87\";\nb;\rc"},
        InPlaceCase{
            "LfOnly", "m \"a\";\nm \"b\";\n", "m \"a\";\r\nm \"b\";\r\n", {{"b", "B"}}, "m \"a\";\nm \"{B}\";\n"},
        InPlaceCase{"MixedAndNoFinalBreak",
                    "m \"a\";\r\nx \"\x87\";\rm \"b\",\"c\"",
                    "m \"a\";\r\nx \"~\";\r\nm \"b\",\"c\"\r\n",
                    {{"a", "A"}, {"c", "C"}},
                    "m \"{A}\";\r\nx \"\x87\";\rm \"b\",\"{C}\""},
        InPlaceCase{"AnEqualTextKeepsItsBytes",
                    "m \"\x87\",\"b\";\n",
                    "m \"~\",\"b\";\r\n",
                    {{"~", "~"}, {"b", "b"}},
                    "m \"\x87\",\"b\";\n"},
        InPlaceCase{"CommentAfterTheLiteralKept",
                    "m \"a\"; // \"\x87\"\n",
                    "m \"a\"; // \"~\"\r\n",
                    {{"a", "x"}},
                    "m \"{x}\"; // \"\x87\"\n"}),
    testing_support::RowName{});

TEST(InPlaceWrite, RefusesWhatDoesNotLineUp) {
    const std::string view = "m \"a\";\r\n";
    // A replaced line whose quotes the file does not have, more lines than the file, code replaced.
    EXPECT_FALSE(planInPlaceWrite("m \"a\"\";\n", view, {LiteralReplacement{3, 1, "x"}}));
    EXPECT_FALSE(planInPlaceWrite("m \"a\";\nb\n", view, {}));
    EXPECT_FALSE(planInPlaceWrite("m \"a\";\n", view, {LiteralReplacement{0, 1, "x"}}));
    EXPECT_FALSE(planInPlaceWrite("m \"a\";\n", view, {LiteralReplacement{3, 0, "x"}}));
    EXPECT_FALSE(planInPlaceWrite("m \"a\";\n", view, {LiteralReplacement{30, 1, "x"}}));
}
