#include "core/check/scriptcheck.h"

#include "core/script/classifier.h"

#include "rows.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

using namespace vexlor;

namespace {

// The findings of the checks that need the whole script, as "line id"; those of one text are
// left to that check's own tests.
std::vector<std::string> scriptLevelFindings(const std::string& original, const std::string& translated,
                                             const CheckOptions& options = {}) {
    const std::string originalView = viewTextOf(original);
    const std::string translatedView = viewTextOf(translated);
    const std::string_view originalText(originalView);
    std::vector<std::string> found;
    for (const ScriptFinding& f :
         checkScript(translatedView, original.empty() ? nullptr : &originalText, CommandLists(), options)) {
        const std::string& id = f.finding.id;
        if (id == "compare-consistency" || id == "title-consistency" || id == "color-leak")
            found.push_back(std::to_string(f.line) + " " + id);
    }
    return found;
}

struct ScriptCase {
    const char* name;
    std::string original;
    std::string translated;
    std::vector<std::string> expected;
    VEXLOR_NAMED_ROW(ScriptCase)
};

class ScriptLevel : public testing::TestWithParam<ScriptCase> {};

TEST_P(ScriptLevel, Findings) {
    const ScriptCase& c = GetParam();
    EXPECT_EQ(scriptLevelFindings(c.original, c.translated), c.expected);
}

const std::string kHeader = "-\tscript\tQuiz\t-1,{\n";

INSTANTIATE_TEST_SUITE_P(
    Checks, ScriptLevel,
    testing::Values(
        // A text the code compares must read the same wherever it stands: the copy on line 3 is
        // the compared one, kept, so the messages translated around it are the ones named.
        ScriptCase{"ComparedTextTranslatedTwoWays",
                   kHeader + "\tmes \"apple\";\n\tif (.@w$ == \"apple\") close;\n\tmes \"apple\";\n}\n",
                   kHeader + "\tmes \"manzana\";\n\tif (.@w$ == \"apple\") close;\n\tmes \"manzana\";\n}\n",
                   {"2 compare-consistency", "4 compare-consistency"}},
        ScriptCase{"ComparedBeforeNotEquals",
                   kHeader + "\tmes \"apple\";\n\tif (\"apple\" != .@w$) close;\n}\n",
                   kHeader + "\tmes \"manzana\";\n\tif (\"apple\" != .@w$) close;\n}\n",
                   {"2 compare-consistency"}},
        ScriptCase{"ComparedTextKeptEverywhere",
                   kHeader + "\tmes \"apple\";\n\tif (.@w$ == \"apple\") close;\n}\n",
                   kHeader + "\tmes \"apple\";\n\tif (.@w$ == \"apple\") close;\n}\n",
                   {}},
        // Not compared: each copy may read as its place asks.
        ScriptCase{"UncomparedTextTranslatedTwoWays",
                   kHeader + "\tmes \"Hello\";\n\tmes \"Hello\";\n}\n",
                   kHeader + "\tmes \"Hola\";\n\tmes \"Buenas\";\n}\n",
                   {}},
        ScriptCase{"TitleTranslatedTwoWays",
                   kHeader + "\tmes \"[Lina]\";\n\tnext;\n\tmes \"[Lina]\";\n}\n",
                   kHeader + "\tmes \"[Lina]\";\n\tnext;\n\tmes \"[Lína]\";\n}\n",
                   {"4 title-consistency"}},
        // The copy that stands out is named, wherever it stands.
        ScriptCase{"TitleTranslatedTwoWaysOddOneFirst",
                   kHeader + "\tmes \"[Lina]\";\n\tnext;\n\tmes \"[Lina]\";\n\tnext;\n\tmes \"[Lina]\";\n}\n",
                   kHeader + "\tmes \"[Lína]\";\n\tnext;\n\tmes \"[Lina]\";\n\tnext;\n\tmes \"[Lina]\";\n}\n",
                   {"2 title-consistency"}},
        ScriptCase{"TitleTranslatedOneWay",
                   kHeader + "\tmes \"[Lina]\";\n\tnext;\n\tmes \"[Lina]\";\n}\n",
                   kHeader + "\tmes \"[Lína]\";\n\tnext;\n\tmes \"[Lína]\";\n}\n",
                   {}},
        // A lines taken out shifts the pairing, not the checks.
        ScriptCase{"TitleAfterALineTakenOut",
                   kHeader + "\tmes \"[Lina]\";\n\tset .@a, 1;\n\tnext;\n\tmes \"[Lina]\";\n}\n",
                   kHeader + "\tmes \"[Lína]\";\n\tnext;\n\tmes \"[Lina]\";\n}\n",
                   {"4 title-consistency"}},
        // The source turns the colour back to black at the end of the dialog box; the translation
        // leaves it red for what follows.
        ScriptCase{"ColourLeftOnOverMesLines",
                   kHeader + "\tmes \"^FF0000Hot\";\n\tmes \"soup^000000\";\n\tnext;\n\tmes \"Bye\";\n}\n",
                   kHeader + "\tmes \"^FF0000Sopa\";\n\tmes \"caliente\";\n\tnext;\n\tmes \"Adiós\";\n}\n",
                   {"2 color-leak"}},
        ScriptCase{"ColourTurnedBackOnALaterMesLine",
                   kHeader + "\tmes \"^FF0000Hot soup^000000\";\n\tmes \"here\";\n\tclose;\n}\n",
                   kHeader + "\tmes \"^FF0000Sopa\";\n\tmes \"caliente^000000\";\n\tclose;\n}\n",
                   {}},
        // next ends the dialog box: a black code after it is too late.
        ScriptCase{"ColourTurnedBackOnlyAfterNext",
                   kHeader + "\tmes \"^FF0000Hot soup^000000\";\n\tnext;\n\tmes \"here\";\n\tclose;\n}\n",
                   kHeader + "\tmes \"^FF0000Sopa\";\n\tnext;\n\tmes \"caliente^000000\";\n\tclose;\n}\n",
                   {"2 color-leak"}},
        // So does a menu.
        ScriptCase{"ColourTurnedBackOnlyAfterAMenu",
                   kHeader + "\tmes \"^0000FFCold^000000\";\n\tselect(\"Yes:No\");\n\tmes \"ok\";\n}\n",
                   kHeader + "\tmes \"^0000FFFrío\";\n\tselect(\"Sí:No\");\n\tmes \"vale^000000\";\n}\n",
                   {"2 color-leak"}},
        // A source that leaves its colour on asks nothing of the translation.
        ScriptCase{"SourceLeavesItsColourOn",
                   kHeader + "\tmes \"^FF0000Hot\";\n\tclose;\n}\n",
                   kHeader + "\tmes \"^FF0000Sopa\";\n\tclose;\n}\n",
                   {}},
        // A source without colour: a translation that adds one must end it.
        ScriptCase{"ColourAddedWithoutEnd",
                   kHeader + "\tmes \"Hot soup\";\n\tclose;\n}\n",
                   kHeader + "\tmes \"Sopa ^ff0000caliente\";\n\tclose;\n}\n",
                   {"2 color-leak"}},
        // The client reads G and H as code characters too: ^GG00HH is the last code here.
        ScriptCase{"ColourCodeWithTheClientsOwnLetters",
                   kHeader + "\tmes \"^FF0000Hot soup^000000\";\n\tclose;\n}\n",
                   kHeader + "\tmes \"^FF0000Sopa^000000 ^GG00HHcaliente\";\n\tclose;\n}\n",
                   {"2 color-leak"}},
        // Literals a + joins are one text, outside mes too.
        ScriptCase{"ColourLeftOnOverJoinedLiterals",
                   kHeader + "\tnpctalk \"^FF0000Hot\" + \"soup^000000\";\n}\n",
                   kHeader + "\tnpctalk \"^FF0000Sopa\" + \"caliente\";\n}\n",
                   {"2 color-leak"}},
        ScriptCase{"ColourTurnedBackInTheJoinedLiteral",
                   kHeader + "\tnpctalk \"^FF0000Hot\" + \"soup^000000\";\n}\n",
                   kHeader + "\tnpctalk \"^FF0000Sopa\" + \" caliente^000000\";\n}\n",
                   {}},
        // Where the line changed, there is no source to compare with.
        ScriptCase{"UnpairedLinesAreNotCompared",
                   kHeader + "\tmes \"[Lina]\";\n\tmes \"^FF0000Hot^000000\";\n\tclose;\n}\n",
                   kHeader + "\tmes \"[Lína]\";\n\tif (1) mes \"^FF0000Sopa\";\n\tclose;\n}\n",
                   {}}),
    testing_support::RowName{});

TEST(ScriptLevel, NeedTheOriginalAndHonourExclude) {
    const std::string translated = kHeader + "\tmes \"[Lina]\";\n\tmes \"[Lína]\";\n\tmes \"^FF0000x\";\n}\n";
    EXPECT_EQ(scriptLevelFindings({}, translated), std::vector<std::string>{});
    const std::string original = kHeader + "\tmes \"[Lina]\";\n\tmes \"[Lina]\";\n\tmes \"x\";\n}\n";
    EXPECT_EQ(scriptLevelFindings(original, translated),
              (std::vector<std::string>{"3 title-consistency", "4 color-leak"}));
    CheckOptions options;
    options.excluded = {"color-leak", "title-consistency"};
    EXPECT_EQ(scriptLevelFindings(original, translated, options), std::vector<std::string>{});
}

TEST(ScriptLevel, ScriptCheckedAgainstItselfFindsNothingOfItsOwn) {
    const std::string script = kHeader
                             + "\tmes \"[Lina]\";\n\tmes \"^FF0000Hot^000000 soup\";\n\tif (.@a$ == \"x\") mes \"x\";\n"
                               "\tnpctalk \"a\" + \"^0000FFb\";\n\tnext;\n\tmes \"^00FF00green\";\n\tclose;\n}\n";
    EXPECT_EQ(scriptLevelFindings(script, script), std::vector<std::string>{});
}

// What each literal is to the checks of one text.
TEST(CheckedLiterals, ContextsFromTheCodeAround) {
    const std::string view = viewTextOf(
        "-\tscript\tBard#1\t-1,{\n"
        "\tnpctalk \"Hello\";\n"
        "\tmes sprintf ( \"%d zeny\", .@z);\n"
        "\tmes \"a\" + .@x$ + \"b\";\n"
        "\tmenu \"Yes\",L_A,\"No\",-;\n"
        "\tselect(\"Up:Down\");\n"
        "\tcallfunc(\"F_X\");\n"
        "\tmes \"[Lina]\";\n"
        "\tselect(\"Go:\" + getmapusers(\"prt_fild01\"));\n"
        "}\n");
    const std::vector<CheckedLiteral> literals = checkedLiteralsOf(view, CommandLists());
    const auto find = [&](std::string_view text) -> const CheckedLiteral* {
        for (const CheckedLiteral& literal : literals)
            if (literal.text == text)
                return &literal;
        ADD_FAILURE() << "no checked literal " << text;
        return nullptr;
    };
    if (const auto* l = find("Hello")) {
        EXPECT_EQ(l->line, 2u);
        EXPECT_TRUE(l->context.npcTalk);
        EXPECT_EQ(l->context.npcName, "Bard#1");
    }
    if (const auto* l = find("%d zeny")) {
        EXPECT_TRUE(l->context.formatArgument);
    }
    if (const auto* l = find("a")) {
        EXPECT_FALSE(l->context.joinedBefore);
        EXPECT_TRUE(l->context.joinedAfter);
        EXPECT_FALSE(l->context.npcTalk);
    }
    if (const auto* l = find("b")) {
        EXPECT_TRUE(l->context.joinedBefore);
        EXPECT_FALSE(l->context.joinedAfter);
    }
    for (const char* option : {"Yes", "No", "Up:Down"}) {
        if (const auto* l = find(option)) {
            EXPECT_TRUE(l->context.menuOption) << option;
        }
    }
    if (const auto* l = find("F_X")) {
        EXPECT_TRUE(l->context.codeName);
        EXPECT_FALSE(l->context.menuOption);
    }
    // Inside a menu's call, a name passed to a call is both.
    if (const auto* l = find("prt_fild01")) {
        EXPECT_TRUE(l->context.codeName);
        EXPECT_TRUE(l->context.menuOption);
    }
    if (const auto* l = find("Go:")) {
        EXPECT_FALSE(l->context.codeName);
    }
    if (const auto* l = find("[Lina]")) {
        EXPECT_TRUE(l->context.title);
        EXPECT_FALSE(l->context.formatArgument);
    }
}

// The window finds the literal it writes by where its text starts; code and comments are no
// literal, and a finding of the whole script says where its literal starts.
TEST(CheckedLiterals, SayWhereTheirTextStarts) {
    const std::string view = viewTextOf(
        "-\tscript\tBard\t-1,{\n"
        "\tmes \"a\" + .@x$ + \"b\"; // \"c\"\n"
        "\tselect(\"Up:Down\");\n"
        "}\n");
    const std::vector<CheckedLiteral> literals = checkedLiteralsOf(view, CommandLists());
    const auto checkedLiteralAt = [&literals](std::size_t textStart) -> std::optional<CheckedLiteral> {
        for (const CheckedLiteral& literal : literals)
            if (literal.textStart == textStart)
                return literal;
        return std::nullopt;
    };
    const std::size_t b = view.find("b\"");
    const std::optional<CheckedLiteral> joined = checkedLiteralAt(b);
    ASSERT_TRUE(joined);
    EXPECT_EQ(joined->text, "b");
    EXPECT_EQ(joined->line, 2u);
    EXPECT_TRUE(joined->context.joinedBefore);
    const std::optional<CheckedLiteral> menu = checkedLiteralAt(view.find("Up:Down"));
    ASSERT_TRUE(menu);
    EXPECT_TRUE(menu->context.menuOption);
    EXPECT_FALSE(checkedLiteralAt(b + 1));
    EXPECT_FALSE(checkedLiteralAt(view.find("c\"")));
    EXPECT_FALSE(checkedLiteralAt(view.size()));

    std::string translated = view;
    translated.replace(view.find("Up:Down"), 7, "Arriba");
    const std::string_view original(view);
    const std::vector<ScriptFinding> found = checkScript(translated, &original, CommandLists(), CheckOptions());
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].finding.id, "menu-options");
    EXPECT_EQ(found[0].textStart, view.find("Up:Down"));
}

TEST(ConcatSpace, OffByDefaultForLanguagesWithoutBlanks) {
    for (const char* page : {"windows-874", "Shift_JIS", "shift_jis", "GBK", "Big5", "CP949"})
        EXPECT_FALSE(concatSpaceByDefault(page)) << page;
    for (const char* page : {"windows-1252", "UTF-8", "windows-1251"})
        EXPECT_TRUE(concatSpaceByDefault(page)) << page;
}

} // namespace
