/*
 * Checks the way of script messages through a GLS text and back: exportGls writes the messages as
 * numbered records, and mergeGls puts records into the script in order of appearance. Both work on
 * the view text, so raw fixtures pass through viewTextOf first, and both have to be given the same
 * command lists to pick the same literals. Golden fixtures cover whole scripts, the tables cover
 * single rules and failures, and the last tests pin the default GLS path and the view text itself.
 */
#include "core/exchange/glsexport.h"
#include "core/exchange/glsimport.h"
#include "core/exchange/glspath.h"
#include "core/script/classifier.h"

#include "referencegrammar.h"
#include "rows.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <sstream>

using namespace vexlor;

namespace {

// Binary mode keeps the line breaks as stored, which the comparisons depend on. A missing file is
// reported by EXPECT_TRUE, as ASSERT can't be used in a function that returns a value; the caller
// then goes on with an empty string.
std::string fixture(const std::string& name) {
    std::ifstream in(std::string{VEXLOR_TEST_DATA} + "/exchange/" + name, std::ios::binary);
    EXPECT_TRUE(in) << name;
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The guard fixture holds the worked examples: a title, colour codes, a map name, a menu pair,
// a comment, "//" inside a message, bracketed texts, code strings and a statement over two lines.
TEST(GlsGolden, ExportWritesTheMessagesOfTheScript) {
    const std::string view = viewTextOf(fixture("guard.txt"));
    std::size_t records = 0;
    EXPECT_EQ(exportGls(view, CommandLists{}, &records), fixture("guard.gls"));
    EXPECT_EQ(records, 9u);
}

// The line breaks of the GLS file end records but don't enter the script, so the merged text is
// compared whole, breaks included.
TEST(GlsGolden, ImportOfATranslationWithBareLineFeeds) {
    const MergeResult r = mergeGls(viewTextOf(fixture("guard.txt")), fixture("guard_es.gls"), CommandLists{});
    ASSERT_TRUE(r.ok());
    EXPECT_EQ(r.text, fixture("guard_es.txt"));
    EXPECT_EQ(r.records.size(), 9u);
    EXPECT_TRUE(r.unbalancedLines.empty());
}

// The export drops colour codes from messages and the merge writes the stripped texts back, so the
// result has a fixture of its own and isn't compared with guard.txt.
TEST(GlsGolden, ExportThenImportGivesTheScriptBackWithoutColorCodesInMessages) {
    const std::string view = viewTextOf(fixture("guard.txt"));
    const MergeResult r = mergeGls(view, exportGls(view, CommandLists{}), CommandLists{});
    ASSERT_TRUE(r.ok());
    EXPECT_EQ(r.text, fixture("guard_roundtrip.txt"));
    // Nothing is left to strip, so a second round changes nothing.
    const MergeResult again = mergeGls(r.text, exportGls(r.text, CommandLists{}), CommandLists{});
    EXPECT_EQ(again.text, r.text);
}

struct ExportCase {
    const char* name;
    VEXLOR_NAMED_ROW(ExportCase)
    std::string view;
    std::string gls;
    // Most rows leave the lists at their default. OwnCommandLists replaces them: mes is then no
    // longer a message command, and shout, named in both lists, loses its first argument.
    CommandLists lists = {};
};

class GlsExport : public testing::TestWithParam<ExportCase> {};

TEST_P(GlsExport, WritesTheRecords) {
    const ExportCase& c = GetParam();
    // Starts at a wrong number, so an export without records must still write 0.
    std::size_t records = 99;
    EXPECT_EQ(exportGls(c.view, c.lists, &records), c.gls);
    // A record ends in one line feed, so the count is checked against the expected text itself.
    EXPECT_EQ(records, static_cast<std::size_t>(std::count(c.gls.begin(), c.gls.end(), '\n')));
}

// Record numbers run over exported messages, not over lines or literals. In
// CommentCutInsideMessage the // ends the line inside the literal, which leaves one unpaired quote
// and no record. In ColorCodesRemoved ^FF0000 and ^000000 go, while ^ff00zz stays because z is no
// code character. a[b]c is exported since its brackets are at neither end.
INSTANTIATE_TEST_SUITE_P(
    Exchange, GlsExport,
    testing::Values(
        ExportCase{"EmptyMessage", "mes \"a\";\r\nmes \"b\";\r\nmes \"\";\r\n", "1:a\r\n2:b\r\n3:\r\n"},
        ExportCase{"MenuPair", "menu \"Yes\",L_Yes,\"No\",-;\r\n", "1:Yes\r\n2:No\r\n"},
        ExportCase{"MapNameSkipped", "mapannounce \"town01\",\"Welcome!\",0;\r\n", "1:Welcome!\r\n"},
        // The first argument is skipped once per command: on one line the carried command goes on.
        ExportCase{"TwoSpecialStatementsOnOneLine", "mapannounce \"a\",\"b\"; mapannounce \"c\",\"d\";\r\n",
                   "1:b\r\n2:c\r\n3:d\r\n"},
        ExportCase{"TwoSpecialStatementsOnTwoLines", "mapannounce \"a\",\"b\";\r\nmapannounce \"c\",\"d\";\r\n",
                   "1:b\r\n2:d\r\n"},
        ExportCase{"ColonInMessage", "mes \"Note: bring 2 items\";\r\n", "1:Note: bring 2 items\r\n"},
        ExportCase{"CommentCutInsideMessage", "mes \"See a//b\";\r\n", ""},
        ExportCase{"CommentAfterMessage", "mes \"Hi\"; // \"greeting\"\r\n", "1:Hi\r\n"},
        ExportCase{"ColorCodesRemoved", "mes \"^FF0000Halt!^000000 Who^ff00zz\";\r\n", "1:Halt! Who^ff00zz\r\n"},
        // The bracket test looks at the text without colour codes, and either end is enough.
        ExportCase{
            "BracketedTextsSkipped",
            "mes \"[Guard]\";\r\nmes \"[Info] Open\";\r\nmes \"Press [OK]\";\r\nmes \"^FF0000[Info]^000000\";\r\n"
            "mes \"[\";\r\nmes \"a[b]c\";\r\n",
            "1:a[b]c\r\n"},
        ExportCase{"CodeStringsAndTitlesOnly", "set n$, \"[Guard]\";\r\nset x$, \"code\";\r\n", ""},
        ExportCase{"InvalidLineSkipped", "mes \"odd;\r\nmes \"next\";\r\n", "1:next\r\n"},
        ExportCase{"StatementOverTwoLines", "mes \"Line one\" +\r\n    \"Line two\";\r\n",
                   "1:Line one\r\n2:Line two\r\n"},
        ExportCase{"CommandAfterCondition", "if (x - 1 > 0) mes \"Hi\";\r\nif (select(\"A:B\") == 1) goto L;\r\n",
                   "1:Hi\r\n"},
        ExportCase{"CommandsIgnoreCase", "MES \"Hi\";\r\n", "1:Hi\r\n"},
        ExportCase{"OwnCommandLists", "say \"a\";\r\nmes \"b\";\r\nshout \"c\",\"d\";\r\n", "1:a\r\n2:d\r\n",
                   CommandLists{",say,shout,", ",shout,"}},
        ExportCase{"EmptyScript", "", ""}),
    testing_support::RowName{});

struct MergeCase {
    const char* name;
    VEXLOR_NAMED_ROW(MergeCase)
    std::string view;
    std::string gls;
    MergeOutcome outcome;
    // The merged text, or for a failure the GLS line and script line it names.
    std::string merged;
    // Line numbers count from 1. Rows that merge leave these two at 0, and the test doesn't
    // compare them there.
    std::size_t glsLine = 0;
    std::size_t scriptLine = 0;
    std::vector<std::size_t> unbalanced = {};
    // Quotes replaced over all records used: two in the first and one in the second give 3 in
    // QuotesInARecordBecomeApostrophes.
    std::size_t quotesTurned = 0;
};

class GlsMerge : public testing::TestWithParam<MergeCase> {};

TEST_P(GlsMerge, MergesOrFails) {
    const MergeCase& c = GetParam();
    const MergeResult r = mergeGls(c.view, c.gls, CommandLists{});
    // The outcome decides which other fields count, so a wrong one ends the test here. A failure
    // must return no text at all, not a half-merged script, and name the place in both texts.
    ASSERT_EQ(r.outcome, c.outcome);
    if (r.ok()) {
        EXPECT_EQ(r.text, c.merged);
        EXPECT_EQ(r.unbalancedLines, c.unbalanced);
        EXPECT_EQ(r.quotesTurned, c.quotesTurned);
    } else {
        EXPECT_TRUE(r.text.empty());
        EXPECT_EQ(r.glsLine, c.glsLine);
        EXPECT_EQ(r.scriptLine, c.scriptLine);
    }
}

const std::string kTwoLines = "mes \"x\";\r\nmes \"y\";\r\n";
// Three messages in one line, against two lines with one each above. Running out of records
// between lines leaves the rest of the script as it is, but inside a line it is a failure.
const std::string kThreeInOneLine = "menu \"x\",L,\"y\",-,\"z\",-;\r\n";

INSTANTIATE_TEST_SUITE_P(
    Exchange, GlsMerge,
    testing::Values(
        MergeCase{"CommentKept", "mes \"Hello\"; // greeting\r\n", "1:Hola\r\n", MergeOutcome::Merged,
                  "mes \"Hola\"; // greeting\r\n"},
        MergeCase{"TextAfterTheFirstColonUnchanged", kTwoLines, "1:Note: ok \r\n:^FF0000Hi\r\n", MergeOutcome::Merged,
                  "mes \"Note: ok \";\r\nmes \"^FF0000Hi\";\r\n"},
        MergeCase{"EmptyRecord", kTwoLines, "1:\r\n2:\r\n", MergeOutcome::Merged, "mes \"\";\r\nmes \"\";\r\n"},
        MergeCase{"MenuPair", "menu \"Yes\",L_Yes,\"No\",-;\r\n", "1:S\xC3\xAD\r\n2:Non\r\n", MergeOutcome::Merged,
                  "menu \"S\xC3\xAD\",L_Yes,\"Non\",-;\r\n"},
        MergeCase{"TitlesAndMapNamesTakeNoRecord",
                  "mes \"[Guard]\";\r\nmapannounce \"town01\",\"Hi\",0;\r\nmes \"^FF0000[Info]\";\r\nmes \"Bye\";\r\n",
                  "1:Hola\r\n2:Adi\xC3\xB3s\r\n", MergeOutcome::Merged,
                  "mes \"[Guard]\";\r\nmapannounce \"town01\",\"Hola\",0;\r\nmes \"^FF0000[Info]\";\r\nmes "
                  "\"Adi\xC3\xB3s\";\r\n"},
        MergeCase{"ReorderedRecordsShiftTheTexts", kTwoLines, "2:B\r\n1:A\r\n", MergeOutcome::Merged,
                  "mes \"B\";\r\nmes \"A\";\r\n"},
        MergeCase{"SurplusRecordsIgnored", kTwoLines, "1:A\r\n2:B\r\n3:C\r\n\r\nrubbish\r\n", MergeOutcome::Merged,
                  "mes \"A\";\r\nmes \"B\";\r\n"},
        MergeCase{"RecordsRunOutAtALineEnd", kTwoLines, "1:A\r\n", MergeOutcome::Merged,
                  "mes \"A\";\r\nmes \"y\";\r\n"},
        // A last record without a break counts like any other, in its line or on the next.
        MergeCase{"LastRecordWithoutBreakInTheSameLine", "menu \"x\",L,\"y\",-;\r\n", "1:A\r\n2:B",
                  MergeOutcome::Merged, "menu \"A\",L,\"B\",-;\r\n"},
        MergeCase{"LastRecordWithoutBreakOnTheNextLine", kTwoLines, "1:A\r\n2:B", MergeOutcome::Merged,
                  "mes \"A\";\r\nmes \"B\";\r\n"},
        MergeCase{"SingleRecordWithoutBreak", kTwoLines, "1:A", MergeOutcome::Merged, "mes \"A\";\r\nmes \"y\";\r\n"},
        MergeCase{"LineFeedsEndRecords", kTwoLines, "1:A\n2:B\n", MergeOutcome::Merged, "mes \"A\";\r\nmes \"B\";\r\n"},
        MergeCase{"CarriageReturnsEndRecords", kTwoLines, "1:A\r2:B\r", MergeOutcome::Merged,
                  "mes \"A\";\r\nmes \"B\";\r\n"},
        MergeCase{"MixedBreaks", kThreeInOneLine, "1:A\n2:B\r\n3:C\r", MergeOutcome::Merged,
                  "menu \"A\",L,\"B\",-,\"C\",-;\r\n"},
        MergeCase{"LinesWithoutRecordsUntouched", "L_A:\r\n\tset x$, \"code\"; // \"\r\nmes \"odd;\r\nmes \"y\";\r\n",
                  "1:B\r\n", MergeOutcome::Merged, "L_A:\r\n\tset x$, \"code\"; // \"\r\nmes \"odd;\r\nmes \"B\";\r\n"},
        // A quote would end the literal, odd or even: it becomes an apostrophe, and is counted.
        MergeCase{"QuotesInARecordBecomeApostrophes",
                  kTwoLines,
                  "1:Who \"goes\" there?\r\n2:say \"hi\r\n",
                  MergeOutcome::Merged,
                  "mes \"Who 'goes' there?\";\r\nmes \"say 'hi\";\r\n",
                  0,
                  0,
                  {},
                  3},
        MergeCase{"EscapedQuoteInARecordTurnedToo",
                  kTwoLines,
                  "1:x\\\"\r\n2:y\r\n",
                  MergeOutcome::Merged,
                  "mes \"x\\'\";\r\nmes \"y\";\r\n",
                  0,
                  0,
                  {},
                  1},
        MergeCase{"CommentStartInARecordUnbalancesItsLine",
                  kTwoLines,
                  "1:ok\r\n2:a//b\r\n",
                  MergeOutcome::Merged,
                  "mes \"ok\";\r\nmes \"a//b\";\r\n",
                  0,
                  0,
                  {2}},
        // What the export writes for a script without messages merges back; for any other
        // script an empty file is a mistake.
        MergeCase{"EmptyGlsForAScriptWithoutMessages", "mes \"[T]\";\r\nset x$, \"code\";\r\n", "",
                  MergeOutcome::Merged, "mes \"[T]\";\r\nset x$, \"code\";\r\n"},
        MergeCase{"EmptyGlsForAScriptWithMessages",
                  "mes \"[T]\";\r\nL:\r\nmes \"x\";\r\n",
                  "",
                  MergeOutcome::EmptyGls,
                  {},
                  1,
                  3},
        MergeCase{"BlankRecordLine",
                  "mes \"x\";\r\nmes \"y\";\r\nmes \"z\";\r\n",
                  "1:A\r\n\r\n3:C\r\n",
                  MergeOutcome::BadRecord,
                  {},
                  2,
                  2},
        MergeCase{"RecordWithoutColon", kTwoLines, "1 A\r\n2:B\r\n", MergeOutcome::BadRecord, {}, 1, 1},
        // The empty remainder after the final break is the record a longer line reads last.
        MergeCase{"LineNeedsTheRemainderAfterTheLastBreak",
                  kThreeInOneLine,
                  "1:A\r\n2:B\r\n",
                  MergeOutcome::BadRecord,
                  {},
                  3,
                  1},
        MergeCase{"LineNeedsARecordAfterTheLast", kThreeInOneLine, "1:A\r\n2:B", MergeOutcome::MissingRecord, {}, 2, 1},
        // The server reads a quote after an odd run of backslashes as part of the text: a record
        // keeps the parity of the run its literal ends in, and any other backslash.
        MergeCase{"RecordEndingInABackslash", kTwoLines, "1:x\r\n2:y\\\r\n", MergeOutcome::TrailingBackslash, {}, 2, 2},
        MergeCase{"RecordDroppingTheBackslashItsLiteralEndsIn",
                  "mes \"[T]\";\r\nmenu \"a\",A,\"b\\\",B;\r\n",
                  "1:A\r\n2:B\r\n",
                  MergeOutcome::TrailingBackslash,
                  {},
                  2,
                  2},
        MergeCase{"EscapedQuotesSplitTheMessage",
                  "mes \"It's called \\\"Find the Treasure Map\\\"!!\";\r\n",
                  "1:Se llama el Mapa\r\n2:!!\r\n",
                  MergeOutcome::TrailingBackslash,
                  {},
                  1,
                  1},
        MergeCase{
            "BackslashesThatKeepTheirParity", "mes \"It's called \\\"Find the Treasure Map\\\"!!\";\r\n" + kTwoLines,
            "1:Se llama \\\\\\\r\n2:\xC2\xA1!\r\n3:a\\b\r\n4:c\\\\\r\n", MergeOutcome::Merged,
            "mes \"Se llama \\\\\\\"Find the Treasure Map\\\"\xC2\xA1!\";\r\nmes \"a\\b\";\r\nmes \"c\\\\\";\r\n"}),
    testing_support::RowName{});

TEST(GlsMerge, TellsWhereEveryRecordWent) {
    const MergeResult r = mergeGls("mes \"[T]\";\r\nmenu \"a\",A,\"b\",B;\r\nL:\r\nmes \"c\";\r\n",
                                   "1:A\r\n2:B\r\n3:C\r\n", CommandLists{});
    ASSERT_TRUE(r.ok());
    // An ASSERT, because the lines below index into records.
    ASSERT_EQ(r.records.size(), 3u);
    EXPECT_EQ(r.records[0].glsLine, 1u);
    EXPECT_EQ(r.records[0].scriptLine, 2u);
    EXPECT_EQ(r.records[1].scriptLine, 2u);
    EXPECT_EQ(r.records[2].glsLine, 3u);
    EXPECT_EQ(r.records[2].scriptLine, 4u);
}

struct PathCase {
    const char* name;
    VEXLOR_NAMED_ROW(PathCase)
    const char* script;
    const char* gls;
};

class GlsPath : public testing::TestWithParam<PathCase> {};

TEST_P(GlsPath, IsBesideTheScript) {
    EXPECT_EQ(defaultGlsPath(GetParam().script), GetParam().gls);
}

INSTANTIATE_TEST_SUITE_P(
    Exchange, GlsPath,
    testing::Values(PathCase{"WindowsPath", "C:\\npc\\guard.txt", "C:\\npc\\guard.gls"},
                    PathCase{"UnixPath", "/srv/npc/guard.txt", "/srv/npc/guard.gls"},
                    PathCase{"OnlyTheLastExtension", "npc/guard.v2.txt", "npc/guard.v2.gls"},
                    PathCase{"FullStopInAFolderOnly", "C:\\a.b\\script", "C:\\a.b\\script.gls"},
                    PathCase{"FullStopInAUnixFolderOnly", "/a.b/script", "/a.b/script.gls"},
                    PathCase{"NoFullStopAnywhere", "script", "script.gls"},
                    PathCase{"HiddenFile", "npc/.guard", "npc/.guard.gls"},
                    PathCase{"TrailingFullStop", "guard.", "guard.gls"}),
    testing_support::RowName{});

// The exchange tests feed viewTextOf to export and merge, so it has to match the text of
// renderScript to the byte. The sources mix three kinds of line break and include an empty text
// and texts without a final break.
TEST(ViewText, IsTheTextTheViewHolds) {
    for (const std::string source : {"", "\n", "a", "a\nb", "a\r\nb\r\n", "a\rb\n\nc", "mes \"x\"; // c\n"})
        EXPECT_EQ(viewTextOf(source), renderScript(source, CommandLists{}).text) << source;
}

} // namespace
