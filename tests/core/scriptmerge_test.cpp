/*
 * Runs the three-way merge of a translated script over a table of cases and over random versions,
 * then tests two of its building blocks alone. Each version goes from bytes to a view, from there
 * to classified text and menu option starts, and from all of these to merge lines. mergeScripts
 * takes the lines of base, ours and theirs in that order: ours is the translation, theirs the
 * changed source, base what both started from. The last tests call mergeLinesOf and
 * alignSimilarLines directly, without a merge.
 */
#include "core/merge/scriptmerge.h"

#include "core/merge/linealign.h"
#include "core/script/literalroles.h"

#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>
#include <vector>

using namespace vexlor;

namespace {

// A script as the merge reads it, from UTF-8 bytes.
struct Script {
    // The members stand in the order they are made: each is worked out from ones above it, and
    // lines needs all four.
    std::string bytes;
    std::string view;
    ClassifiedText classified;
    std::vector<std::uint32_t> menuOptions;
    MergeLines lines;
};

// Built on the heap so that bytes and view keep their address when the script is handed over, and
// whatever in lines refers to them stays valid. Moving a Script itself could move the characters
// of a short string.
std::unique_ptr<Script> scriptOf(std::string bytes) {
    auto script = std::make_unique<Script>();
    script->bytes = std::move(bytes);
    script->view = viewTextOf(script->bytes);
    const CommandLists lists;
    script->classified = classifyViewText(script->view, lists);
    script->menuOptions = menuOptionStarts(script->view, lists);
    // Nothing comes back when the lines or quotes of bytes and view do not match. That fails the
    // test, but the script is still returned, with no lines.
    auto lines = mergeLinesOf(script->bytes, script->view, script->classified, script->menuOptions);
    EXPECT_TRUE(lines.has_value());
    if (lines)
        script->lines = std::move(*lines);
    return script;
}

// The three scripts are gone once this returns, so a ScriptMerge has to own the text its callers
// read. The labels go into the conflict markers: T1 on the opening one above ours, O2 on the
// closing one below theirs.
ScriptMerge merged(const std::string& base, const std::string& ours, const std::string& theirs) {
    const auto b = scriptOf(base);
    const auto o = scriptOf(ours);
    const auto t = scriptOf(theirs);
    return mergeScripts(b->lines.lines, o->lines.lines, t->lines.lines, {"T1", "O2"});
}

// One review item as the tests spell it: "kind line:literal old -> new = translation".
std::string describe(const ReviewItem& item) {
    std::string text = item.kind == ReviewKind::SourceChanged ? "changed " : "new ";
    // A star stands for kWholeLine: where ours had joined One. and Two. into one line, the change
    // of Two. to Too. names no single literal and reads as 2:*.
    text += std::to_string(item.line) + ':' + (item.literal == kWholeLine ? "*" : std::to_string(item.literal));
    // Empty parts keep their blanks, so a text without an old source has two blanks before the
    // arrow, and a script without a header shows [].
    text += " [" + item.npc + "] " + item.oldSource + " -> " + item.newSource;
    if (!item.translation.empty())
        text += " = " + item.translation;
    return text;
}

const std::string kHead = "prontera,150,150,4\tscript\tGuard\t100,{\n";

// Three versions and what their merge must give. expected is compared byte by byte, line breaks
// included, and review in order. name becomes part of the test's name, so it must be unique and
// hold only letters, digits or underscores.
struct MergeCase {
    const char* name;
    std::string base;
    std::string ours;
    std::string theirs;
    std::string expected;
    std::vector<std::string> review;
    std::size_t conflicts = 0;
};

class ScriptMergeCases : public ::testing::TestWithParam<MergeCase> {};

TEST_P(ScriptMergeCases, MergeAsTheTranslatorWould) {
    const MergeCase& c = GetParam();
    const ScriptMerge merge = merged(c.base, c.ours, c.theirs);
    EXPECT_EQ(merge.bytes, c.expected);
    std::vector<std::string> review;
    for (const ReviewItem& item : merge.review)
        review.push_back(describe(item));
    EXPECT_EQ(review, c.review);
    EXPECT_EQ(merge.conflicts.size(), c.conflicts);
}

// Code follows the side that changed it; when both did so differently, as close; to end; and to
// close3;, both lines are kept between markers as one conflict. A mes text that ours translated
// stays: You loose. becoming You lose. keeps Você perde. and adds a changed item. One that ours
// left as in the base takes theirs and adds a new item, as Two. to Two! does. Lines added by
// theirs take the line break of ours, and a function name such as F_One counts as code, without an
// item.
INSTANTIATE_TEST_SUITE_P(
    Rules, ScriptMergeCases,
    ::testing::Values(
        MergeCase{"CodeChangedOnATranslatedLine",
                  kHead + "\tmes \"Hello there.\"; close;\n}\n",
                  kHead + "\tmes \"Olá.\"; close;\n}\n",
                  kHead + "\tmes \"Hello there.\"; close3;\n}\n",
                  kHead + "\tmes \"Olá.\"; close3;\n}\n",
                  {}},
        MergeCase{"CodeChangedNextToATranslatedLine",
                  kHead + "\tmes \"Hello there.\";\n\tclose;\n}\n",
                  kHead + "\tmes \"Olá.\";\n\tclose;\n}\n",
                  kHead + "\tmes \"Hello there.\";\n\tclose3;\n}\n",
                  kHead + "\tmes \"Olá.\";\n\tclose3;\n}\n",
                  {}},
        MergeCase{"SelectReformatted",
                  kHead + "\tswitch(select(\"Yes:No\")) {\n",
                  kHead + "\tswitch(select(\"Sim:Não\")) {\n",
                  kHead + "\tswitch( select( \"Yes:No\" ) ) {\n",
                  kHead + "\tswitch( select( \"Sim:Não\" ) ) {\n",
                  {}},
        MergeCase{"SourceChangedUnderATranslation",
                  kHead + "\tmes \"You loose.\";\n\tclose;\n}\n",
                  kHead + "\tmes \"Você perde.\";\n\tclose;\n}\n",
                  kHead + "\tmes \"You lose.\";\n\tclose;\n}\n",
                  kHead + "\tmes \"Você perde.\";\n\tclose;\n}\n",
                  {"changed 2:0 [Guard] You loose. -> You lose. = Você perde."}},
        MergeCase{"SourceAndCodeChangedUnderATranslation",
                  kHead + "\tmes \"You loose.\"; close;\n}\n",
                  kHead + "\tmes \"Você perde.\"; close;\n}\n",
                  kHead + "\tmes \"You lose.\"; close2;\n}\n",
                  kHead + "\tmes \"Você perde.\"; close2;\n}\n",
                  {"changed 2:0 [Guard] You loose. -> You lose. = Você perde."}},
        // Two identical lines, the second's text changed upstream: whichever copy the diff pairs,
        // every line keeps its own break.
        MergeCase{"TextChangedInARunOfIdenticalLines",
                  kHead + "\tif (.@s$ == \"a\") mes \"x\";\r\n\tmes \"\";\n\tmes \"\";\n\tmes \"[K]\";\r\n",
                  kHead + "\tif (.@s$ == \"a\") mes \"x\";\r\n\tmes \"\";\n\tmes \"\";\n\tmes \"[K]\";\r\n",
                  kHead + "\tif (.@s$ == \"Na\") mes \"x\";\r\n\tmes \"\";\n\tmes \"N\";\n\tmes \"N[K]\";\r\n",
                  kHead + "\tif (.@s$ == \"Na\") mes \"x\";\r\n\tmes \"\";\n\tmes \"N\";\n\tmes \"N[K]\";\r\n",
                  {"new 4:0 [Guard]  -> N", "new 5:0 [Guard] [K] -> N[K]"}},
        MergeCase{"UntranslatedTextChanged",
                  kHead + "\tmes \"One.\";\n\tmes \"Two.\";\n}\n",
                  kHead + "\tmes \"Um.\";\n\tmes \"Two.\";\n}\n",
                  kHead + "\tmes \"One.\";\n\tmes \"Two!\";\n}\n",
                  kHead + "\tmes \"Um.\";\n\tmes \"Two!\";\n}\n",
                  {"new 3:0 [Guard] Two. -> Two!"}},
        MergeCase{"TextAddedInsideATranslatedBlock",
                  kHead + "\tmes \"One.\";\n\tmes \"Two.\";\n}\n",
                  kHead + "\tmes \"Um.\";\n\tmes \"Dois.\";\n}\n",
                  kHead + "\tmes \"One.\";\n\tmes \"One and a half.\";\n\tmes \"Two.\";\n}\n",
                  kHead + "\tmes \"Um.\";\n\tmes \"One and a half.\";\n\tmes \"Dois.\";\n}\n",
                  {"new 3:0 [Guard]  -> One and a half."}},
        MergeCase{"TranslatorMergedLinesAndUpstreamFixedOne",
                  kHead + "\tmes \"One.\";\n\tmes \"Two.\";\n\tmes \"Three.\";\n\tnext;\n\tclose;\n}\n",
                  kHead + "\tmes \"Um, dois.\";\n\tmes \"Três.\";\n\tnext;\n\tclose;\n}\n",
                  kHead + "\tmes \"One.\";\n\tmes \"Too.\";\n\tmes \"Three.\";\n\tnext;\n\tclose3;\n}\n",
                  kHead + "\tmes \"Um, dois.\";\n\tmes \"Três.\";\n\tnext;\n\tclose3;\n}\n",
                  {"changed 2:* [Guard] Two. -> Too. = Um, dois.\nTrês."}},
        MergeCase{
            "BlockMovedUpstream",
            kHead + "\tmes \"First.\";\n\tclose;\n}\n" + "-\tscript\tOther\t-1,{\n\tmes \"Second.\";\n\tend;\n}\n",
            kHead + "\tmes \"Primeiro.\";\n\tclose;\n}\n" + "-\tscript\tOther\t-1,{\n\tmes \"Segundo.\";\n\tend;\n}\n",
            "-\tscript\tOther\t-1,{\n\tmes \"Second.\";\n\tend;\n}\n" + kHead + "\tmes \"First.\";\n\tclose;\n}\n",
            "-\tscript\tOther\t-1,{\n\tmes \"Segundo.\";\n\tend;\n}\n" + kHead + "\tmes \"Primeiro.\";\n\tclose;\n}\n",
            {}},
        MergeCase{"NpcRenamedUpstream",
                  kHead + "\tmes \"Hi.\";\n\tclose;\n}\n",
                  kHead + "\tmes \"Oi.\";\n\tclose;\n}\n",
                  "prontera,150,150,4\tscript\tGate Guard\t100,{\n\tmes \"Hi.\";\n\tclose;\n}\n",
                  "prontera,150,150,4\tscript\tGate Guard\t100,{\n\tmes \"Oi.\";\n\tclose;\n}\n",
                  {}},
        MergeCase{"BothChangedTheCode",
                  kHead + "\tmes \"Hi.\"; close;\n}\n",
                  kHead + "\tmes \"Oi.\"; end;\n}\n",
                  kHead + "\tmes \"Hi.\"; close3;\n}\n",
                  kHead + "<<<<<<< T1\n\tmes \"Oi.\"; end;\n=======\n\tmes \"Hi.\"; close3;\n>>>>>>> O2\n}\n",
                  {},
                  1},
        MergeCase{"BothMadeTheSameChange",
                  kHead + "\tmes \"Hi.\";\n}\n",
                  kHead + "\tmes \"Hi.\";\n\tclose;\n}\n",
                  kHead + "\tmes \"Hi.\";\n\tclose;\n}\n",
                  kHead + "\tmes \"Hi.\";\n\tclose;\n}\n",
                  {}},
        MergeCase{"LineEndsFollowOurs",
                  "\tmes \"A.\";\r\n\tclose;\r\n",
                  "\tmes \"Á.\";\r\n\tclose;\r\n",
                  "\tmes \"A.\";\n\tmes \"B.\";\n\tclose;\n",
                  "\tmes \"Á.\";\r\n\tmes \"B.\";\r\n\tclose;\r\n",
                  {"new 2:0 []  -> B."}},
        MergeCase{"NoBreakAtTheEndAsOurs",
                  "\tmes \"A.\";\n\tclose;",
                  "\tmes \"Á.\";\n\tclose;",
                  "\tmes \"A.\";\n\tclose3;\n",
                  "\tmes \"Á.\";\n\tclose3;",
                  {}},
        MergeCase{"LineEndsStayWithTheirLines",
                  "\tmes \"a\";\n\tmes \"b\";\r\n\tmes \"b\";\n",
                  "\tmes \"a\";\n\tmes \"b\";\r\n\tmes \"b\";\n",
                  "\tmes \"Na\";\n\tmes \"b\";\r\n\tmes \"Nb\";\n",
                  "\tmes \"Na\";\n\tmes \"b\";\r\n\tmes \"Nb\";\n",
                  {"new 1:0 [] a -> Na", "new 3:0 [] b -> Nb"}},
        MergeCase{"EmptyLineAfterALoneCrStaysALine",
                  "a;\n",
                  "\nb;\rc;\r",
                  "z;\n",
                  "<<<<<<< T1\r\r\nb;\rc;\r=======\rz;\r>>>>>>> O2\r",
                  {},
                  1},
        MergeCase{"CodeStringBothChanged",
                  "\tset .@a$, \"x\";\n",
                  "\tset .@a$, \"y\";\n",
                  "\tset .@a$, \"z\";\n",
                  "\tset .@a$, \"y\";\n",
                  {"changed 1:0 [] x -> z = y"}},
        MergeCase{"EmptyLastLineKeepsItsBreak",
                  "\tmes \"A.\";\n",
                  "\tmes \"A.\";",
                  "\tmes \"A.\";\n\n",
                  "\tmes \"A.\";\n\n",
                  {}},
        MergeCase{"CodeNamesAreNotTexts",
                  "\tcallfunc \"F_One\";\n\tmes \"Hi.\";\n",
                  "\tcallfunc \"F_One\";\n\tmes \"Oi.\";\n",
                  "\tcallfunc \"F_Two\";\n\tmes \"Hi.\";\n",
                  "\tcallfunc \"F_Two\";\n\tmes \"Oi.\";\n",
                  {}}),
    [](const ::testing::TestParamInfo<MergeCase>& info) { return std::string(info.param.name); });

// Ours translates the first text and drops the second; theirs changes the first line's text and
// code and adds a third. The item to review is the source that changed under Perdeu., the new text
// is the added one.
TEST(ScriptMerge, SummarySaysWhatWasDone) {
    const ScriptMerge merge =
        merged(kHead + "\tmes \"You loose.\"; close;\n\tmes \"Bye.\";\n}\n", kHead + "\tmes \"Perdeu.\"; close;\n}\n",
               kHead + "\tmes \"You lose.\"; close3;\n\tmes \"Bye.\";\n\tmes \"Come back.\";\n}\n");
    EXPECT_EQ(mergeSummary(merge), "2 lines merged, 1 to review, 1 new text, 0 conflicts") << merge.bytes;
    ScriptMerge none;
    EXPECT_EQ(mergeSummary(none), "0 lines merged, 0 to review, 0 new texts, 0 conflicts");
}

TEST(ScriptMerge, ConflictBlocksSayWhere) {
    const ScriptMerge merge = merged(kHead + "\ta;\n\tb;\n\tc;\n\td;\n", kHead + "\tA;\n\tb;\n\tc;\n\tD;\n",
                                     kHead + "\ta2;\n\tb;\n\tc;\n\td2;\n");
    ASSERT_EQ(merge.conflicts.size(), 2u);
    EXPECT_EQ(merge.conflicts[0], (ConflictBlock{2, 1, 1}));
    EXPECT_EQ(merge.conflicts[1], (ConflictBlock{9, 1, 1}));
}

// Whatever the three versions, the result is made of their lines: where ours and theirs agree
// with the base, it is ours; where only one side changed, that side's lines (with ours' texts)
// are in it; and no merge runs away or loses the file's end.
TEST(ScriptMerge, RandomVersionsMergeSoundly) {
    // A fixed seed and plain remainders give the same scripts on every run and with every standard
    // library, so a failing round can be repeated.
    std::mt19937 random(24);
    // With nine lines to draw from, repeats are frequent, and which of several equal lines belong
    // together is often ambiguous.
    const std::vector<std::string> pool = {"\tmes \"Hello.\";",   "\tmes \"Bye.\";",    "\tclose;", "\tnext;",
                                           "\tif (a) mes \"x\";", "\tselect(\"A:B\");", "}",        "",
                                           "-\tscript\tN\t-1,{"};
    for (int round = 0; round < 400; ++round) {
        std::vector<std::string> base;
        const int n = static_cast<int>(random() % 12);
        for (int i = 0; i < n; ++i)
            base.push_back(pool[random() % pool.size()]);
        // Works on a copy, so base stays the same for both sides. Of the 0 to 3 edits, about half
        // change a line in place, a quarter put one in and a quarter take one out.
        const auto mutate = [&](std::vector<std::string> lines, bool translate) {
            for (int e = 0, edits = static_cast<int>(random() % 4); e < edits; ++e) {
                // A remainder by zero is undefined, so an empty list uses 0, where an insert can
                // still go.
                const std::size_t at = lines.empty() ? 0 : random() % lines.size();
                switch (random() % 4) {
                case 0: lines.insert(lines.begin() + static_cast<long>(at), pool[random() % pool.size()]); break;
                case 1:
                    if (!lines.empty())
                        lines.erase(lines.begin() + static_cast<long>(at));
                    break;
                default:
                    if (!lines.empty() && translate) {
                        // The translating side changes only text here: "Hello." becomes
                        // "T-Hello.", while a line without quotes, such as close;, stays as it
                        // was.
                        if (const auto q = lines[at].find('"'); q != std::string::npos)
                            lines[at].insert(q + 1, "T-");
                    } else if (!lines.empty()) {
                        lines[at] += " end;";
                    }
                }
            }
            return lines;
        };
        const auto join = [](const std::vector<std::string>& lines, const char* lineBreak) {
            std::string text;
            for (const std::string& line : lines)
                text += line + lineBreak;
            return text;
        };
        const std::vector<std::string> ours = mutate(base, true);
        const std::vector<std::string> theirs = mutate(base, false);
        // Ours ends its lines in CR LF, the other two in LF: a merge that took the break for part
        // of the line would see every line as changed.
        const ScriptMerge merge = merged(join(base, "\n"), join(ours, "\r\n"), join(theirs, "\n"));
        const std::string oursText = join(ours, "\r\n");
        if (theirs == base) {
            EXPECT_EQ(merge.bytes, oursText) << "round " << round;
        }
        if (ours == base && !ours.empty()) {
            EXPECT_EQ(merge.bytes, join(theirs, "\r\n")) << "round " << round;
        }
        // join ends every line with a break, so a merge that is not empty has to end with one too.
        EXPECT_TRUE(merge.bytes.empty() || merge.bytes.back() == '\n') << "round " << round;
        // Ours has no line end to follow when it is empty.
        for (std::size_t p = merge.bytes.find('\n'); !ours.empty() && p != std::string::npos;
             p = merge.bytes.find('\n', p + 1)) {
            // The loop stops at every LF of the result, so conflict markers have to follow the
            // line break of ours as well.
            EXPECT_EQ(merge.bytes[p - 1], '\r')
                << "round " << round << "\n"
                << join(base, "\n") << "--\n"
                << oursText << "--\n"
                << join(theirs, "\n") << "--\n"
                << merge.bytes;
        }
    }
}

TEST(MergeLines, LiteralsLieBetweenTheFilesOwnQuotes) {
    // The view holds another text than the bytes (a code page decoded), with the same quotes.
    const std::string bytes = "\tmes \"\xA1\xA2\" + \"b\";\r\n//\"x\"\n";
    // Two bytes became six, so b stands at 13 in the bytes but at 17 in the view: literals have to
    // be matched by their quotes, not by offset. The last line break differs too, and the one in
    // the bytes counts.
    const std::string view = "\tmes \"\xE0\xB8\x81\xE0\xB8\x82\" + \"b\";\r\n//\"x\"\r\n";
    const CommandLists lists;
    const ClassifiedText classified = classifyViewText(view, lists);
    const auto merged = mergeLinesOf(bytes, view, classified, menuOptionStarts(view, lists));
    ASSERT_TRUE(merged.has_value());
    const std::vector<MergeLine>* lines = &merged->lines;
    ASSERT_EQ(lines->size(), 2u);
    ASSERT_EQ((*lines)[0].literals.size(), 2u);
    EXPECT_EQ((*lines)[0].literalBytes(0), "\xA1\xA2");
    EXPECT_EQ((*lines)[0].literals[0].text, "\xE0\xB8\x81\xE0\xB8\x82");
    EXPECT_TRUE((*lines)[0].literals[0].playerText);
    EXPECT_EQ((*lines)[0].literalBytes(1), "b");
    EXPECT_EQ((*lines)[0].lineBreak, "\r\n");
    EXPECT_TRUE((*lines)[1].literals.empty()); // a comment's quotes are code
    EXPECT_EQ((*lines)[1].lineBreak, "\n");
    // A view read as its own bytes (no copy) gives the lines a copy of it gives.
    const std::string copy = view;
    const auto own = mergeLinesOf(view, view, classified, menuOptionStarts(view, lists));
    const auto copied = mergeLinesOf(copy, view, classified, menuOptionStarts(view, lists));
    ASSERT_TRUE(own && copied);
    ASSERT_EQ(own->lines.size(), copied->lines.size());
    for (std::size_t n = 0; n < own->lines.size(); ++n) {
        EXPECT_EQ(own->lines[n].bytes, copied->lines[n].bytes);
        EXPECT_EQ(own->lines[n].lineBreak, copied->lines[n].lineBreak);
        ASSERT_EQ(own->lines[n].literals.size(), copied->lines[n].literals.size());
        for (std::size_t k = 0; k < own->lines[n].literals.size(); ++k)
            EXPECT_EQ(own->lines[n].literalBytes(k), copied->lines[n].literalBytes(k));
    }
    // Lines or quotes that do not line up are refused.
    EXPECT_FALSE(mergeLinesOf("\tmes \"a\";\n", view, classified, {}).has_value());
    // Both have two lines, but here the first has lost its opening quote and holds three against
    // the view's four.
    EXPECT_FALSE(mergeLinesOf("\tmes \xA1\xA2\" + \"b\";\r\n//\"x\"\n", view, classified, {}).has_value());
}

// Two long versions a few edits apart: what the fast aligner pairs is a common subsequence that
// keeps every element no edit touched.
TEST(AlignSimilarLines, KeepsWhatNoEditTouched) {
    std::mt19937 random(31);
    for (int round = 0; round < 20; ++round) {
        // 6000 elements over 1000 values: each value comes up about six times, so equality alone
        // does not say which elements belong together.
        std::vector<std::size_t> a(6000);
        for (std::size_t& v : a)
            v = random() % 1000;
        std::vector<std::size_t> b;
        // Counts only elements copied with nothing put in after them. Those of case 2 are copied
        // too but not counted, which makes this a lower bound.
        std::size_t untouched = 0;
        for (std::size_t i = 0; i < a.size(); ++i) {
            switch (random() % 300) {
            case 0: break;                                    // dropped
            // Values from 5000 up never occur in a, where the highest is 999, so changed and added
            // elements cannot be paired by chance.
            case 1: b.push_back(5000 + random() % 10); break; // changed
            case 2:
                b.push_back(a[i]);
                b.push_back(6000 + random() % 10); // put in after
                break;
            default: b.push_back(a[i]); ++untouched;
            }
        }
        const auto pairs = alignSimilarLines(a, b);
        for (std::size_t p = 0; p < pairs.size(); ++p) {
            ASSERT_EQ(a[pairs[p].first], b[pairs[p].second]);
            // Both indexes have to grow strictly: an equal one would use an element twice, a
            // smaller one would make two pairs cross.
            if (p > 0) {
                ASSERT_GT(pairs[p].first, pairs[p - 1].first);
                ASSERT_GT(pairs[p].second, pairs[p - 1].second);
            }
        }
        // More pairs than untouched are fine, since an element with an addition after it can be
        // paired as well.
        EXPECT_GE(pairs.size(), untouched) << "round " << round;
    }
}

} // namespace
