/*
 * Holds two ways of classifying a script to one set of expectations. parseLine takes a line at a
 * time and carries GrammarState from one to the next, so lines must be fed in order;
 * classifyViewText takes the whole text at once. The literal table compares classes and the text
 * and code flags, and the piece table compares how a single line is cut. Smaller tests pin which
 * lines leave the state alone, how the command lists are matched, and how text is split into
 * lines.
 */
#include "core/script/classifier.h"
#include "core/script/grammar.h"
#include "core/script/pieces.h"

#include "referencegrammar.h"
#include "rows.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace vexlor;

namespace {

// Everything that carries over from line to line. Use a new one for each script, or the command
// and flags of the last script leak into the next.
struct Pass {
    GrammarState state;
    PassResults results;
    // The default lists; a test that needs others sets them before the first line is parsed.
    CommandLists lists;
    std::vector<Piece> pieces;

    // Parses the lines in order and returns the literals as "Class:text", quote marks and code
    // pieces left out.
    std::vector<std::string> literals(const std::vector<std::string>& lines) {
        std::vector<std::string> found;
        for (const auto& line : lines) {
            // Emptied for each line, so the joined text and the last piece below belong to this
            // line alone.
            pieces.clear();
            parseLine(line, state, results, lists, pieces);
            std::string joined;
            // An odd count means that the piece lies between an opening and a closing quote. It
            // restarts with each line, and a line with unbalanced quotes has no quote pieces and
            // so yields no literals.
            int quotesSeen = 0;
            for (const Piece& p : pieces) {
                joined.append(p.text);
                if (p.lineBreak)
                    joined.append(kLineBreak);
                if (p.fragmentClass == FragmentClass::QuoteMark)
                    ++quotesSeen;
                else if (quotesSeen % 2 == 1)
                    found.push_back(std::string{fragmentClassName(p.fragmentClass)} + ":" + std::string{p.text});
            }
            // The pieces always give the line back.
            EXPECT_EQ(joined, line + "\r\n") << line;
            // The last piece has to carry the line break.
            EXPECT_TRUE(pieces.back().lineBreak);
        }
        return found;
    }
};

// The same literals as the classifier's spans give them for the lines as one view text.
std::vector<std::string> classifiedLiterals(const std::vector<std::string>& lines, const CommandLists& lists) {
    // Each line gets the "\r\n" that parseLine is not given.
    std::string view;
    for (const std::string& line : lines)
        view += line + "\r\n";
    std::vector<std::string> found;
    // Looping over a member of the returned value keeps the whole result alive until the loop
    // ends.
    for (const FragmentSpan& span : classifyViewText(view, lists).fragments)
        found.push_back(
            std::string{fragmentClassName(span.fragmentClass)} + ":" + view.substr(span.start, span.length));
    return found;
}

struct LiteralCase {
    const char* name;
    VEXLOR_NAMED_ROW(LiteralCase)
    std::vector<std::string> lines;
    // Each literal as "Class:text", in script order; an empty literal still gives an entry, as in
    // "Message:".
    std::vector<std::string> expected;
    // Set by messages and also by a lone bracket, but not by titles: a script of titles alone sets
    // neither flag.
    bool hasText;
    bool hasCode;
};

class GrammarLiterals : public testing::TestWithParam<LiteralCase> {};

// The flags are filled while the lines are parsed, so literals() has to run before they are
// checked.
TEST_P(GrammarLiterals, ClassifiesEveryLiteral) {
    const auto& c = GetParam();
    Pass pass;
    EXPECT_EQ(pass.literals(c.lines), c.expected);
    EXPECT_EQ(pass.results.hasText, c.hasText);
    EXPECT_EQ(pass.results.hasCode, c.hasCode);
    EXPECT_EQ(classifiedLiterals(c.lines, pass.lists), c.expected);
}

// For mapannounce the first literal is code and the later ones are messages, so the count of
// literals decides the class. Two such commands on one line share a count, which makes "c" a
// message; on separate lines, after a finished statement, the count starts again and "c" is code.
// The same select text is a message under set and a code string under if.
INSTANTIATE_TEST_SUITE_P(
    Grammar, GrammarLiterals,
    testing::Values(
        LiteralCase{"Mes", {"mes \"Hello\";"}, {"Message:Hello"}, true, false},
        LiteralCase{"MesTitle", {"mes \"[Guard]\";"}, {"Title:[Guard]"}, false, false},
        LiteralCase{"TitleUnderCode", {"set n$, \"[Guard]\";"}, {"Title:[Guard]"}, false, false},
        LiteralCase{"MapannounceSkipsMap",
                    {"mapannounce \"town01\",\"Welcome!\",0;"},
                    {"CodeString:town01", "Message:Welcome!"},
                    true,
                    false},
        LiteralCase{"MenuPairs", {"menu \"Yes\",L_Yes,\"No\",-;"}, {"Message:Yes", "Message:No"}, true, false},
        LiteralCase{"CommandAfterCondition", {"if (x - 1 > 0) mes \"Hi\";"}, {"Message:Hi"}, true, false},
        LiteralCase{"HyphenInCondition", {"if (a - 1) mes \"x\";"}, {"Message:x"}, true, false},
        LiteralCase{"SelectInSet", {"set m, select(\"A:B\");"}, {"Message:A:B"}, true, false},
        LiteralCase{"SelectInIf", {"if (select(\"A:B\") == 1) goto L_A;"}, {"CodeString:A:B"}, false, true},
        LiteralCase{"StatementOverTwoLines",
                    {"mes \"Line one\" +", "    \"Line two\";"},
                    {"Message:Line one", "Message:Line two"},
                    true,
                    false},
        LiteralCase{"UpperCaseCommand", {"MES \"Hi\";"}, {"Message:Hi"}, true, false},
        LiteralCase{"LoneBracketsAreCode", {"mes \"[\";", "mes \"]\";"}, {"Code:[", "Code:]"}, true, false},
        LiteralCase{"EmptyMessage", {"mes \"\";"}, {"Message:"}, true, false},
        LiteralCase{"TitlesOnly", {"mes \"[A]\";", "mes \"[B]\";"}, {"Title:[A]", "Title:[B]"}, false, false},
        LiteralCase{"SpecialOnTwoLines",
                    {"mapannounce \"a\",\"b\";", "mapannounce \"c\",\"d\";"},
                    {"CodeString:a", "Message:b", "CodeString:c", "Message:d"},
                    true,
                    false},
        LiteralCase{"SpecialTwiceOnOneLine",
                    {"mapannounce \"a\",\"b\"; mapannounce \"c\",\"d\";"},
                    {"CodeString:a", "Message:b", "Message:c", "Message:d"},
                    true,
                    false},
        LiteralCase{
            "CodeCommand", {"setarray .@n$, \"one\", \"two\";"}, {"CodeString:one", "CodeString:two"}, false, true},
        LiteralCase{"CommentAfterMessage", {"mes \"Hi\"; // \"quoted\" note"}, {"Message:Hi"}, true, false},
        LiteralCase{"TabsAndCall", {"\t\tnpctalk(\"Hey\");"}, {"Message:Hey"}, true, false},
        // The statement runs on, so the same command keeps counting literals...
        LiteralCase{"SameCommandKeepsIndex",
                    {"mapannounce \"a\"", "mapannounce \"b\";"},
                    {"CodeString:a", "Message:b"},
                    true,
                    false},
        // ...while a change of letter case alone counts as a new command.
        LiteralCase{"CaseChangeResetsIndex",
                    {"mapannounce \"a\"", "MAPANNOUNCE \"b\";"},
                    {"CodeString:a", "CodeString:b"},
                    true,
                    false}),
    testing_support::RowName{});

struct PieceCase {
    const char* name;
    VEXLOR_NAMED_ROW(PieceCase)
    std::string line;
    // Every piece as Class[text], the line break shown as "\n".
    std::string expected;
    int invalidLines;
};

// Pieces are joined by blanks and empty ones are kept as "Code[]", so a missing or extra empty
// piece shows in the comparison.
std::string describe(const std::vector<Piece>& pieces) {
    std::string out;
    for (const Piece& p : pieces) {
        if (!out.empty())
            out += ' ';
        // The break is written as a backslash and an "n", which keeps a failure message on one
        // line.
        out += std::string{fragmentClassName(p.fragmentClass)} + "[" + std::string{p.text} + (p.lineBreak ? "\\n" : "")
             + "]";
    }
    return out;
}

class GrammarPieces : public testing::TestWithParam<PieceCase> {};

TEST_P(GrammarPieces, CutsTheLine) {
    const auto& c = GetParam();
    GrammarState state;
    PassResults results;
    std::vector<Piece> pieces;
    parseLine(c.line, state, results, CommandLists{}, pieces);
    EXPECT_EQ(describe(pieces), c.expected);
    EXPECT_EQ(results.invalidLines, c.invalidLines);

    // The classifier's pieces, cut back from its spans, are the same.
    const std::string view = c.line + "\r\n";
    // The classifier reads view text with its line break, while parseLine above was given the bare
    // line.
    const ClassifiedText classified = classifyViewText(view, CommandLists{});
    PieceReader reader(view, classified);
    std::vector<Piece> cut;
    ASSERT_TRUE(reader.nextLine(cut));
    EXPECT_EQ(describe(cut), c.expected);
    // The final line break does not open another, empty line.
    EXPECT_FALSE(reader.nextLine(cut));
}

// The comment mark cuts the line even inside quotes: "Visit a//b" leaves one quote in front of it,
// so that part is an invalid line and counts as one. A quote at either edge of the line still has
// an empty code piece beside it.
INSTANTIATE_TEST_SUITE_P(
    Grammar, GrammarPieces,
    testing::Values(
        PieceCase{"EmptyLine", "", "Code[\\n]", 0}, PieceCase{"CodeOnly", "L_Next:", "Code[L_Next:] Code[\\n]", 0},
        PieceCase{"CommentOnly", "// note", "Code[] Comment[// note\\n]", 0},
        PieceCase{"Message", "\tmes \"Hi\";", "Code[\tmes ] QuoteMark[\"] Message[Hi] QuoteMark[\"] Code[;] Code[\\n]",
                  0},
        PieceCase{"Unbalanced", "mes \"Hi;", "InvalidLine[mes \"Hi;] Code[\\n]", 1},
        PieceCase{"CommentInsideString", "announce \"Visit a//b\",0;",
                  "InvalidLine[announce \"Visit a] Comment[//b\",0;\\n]", 1},
        PieceCase{"QuotesAtEdges", "\"a\"", "Code[] QuoteMark[\"] CodeString[a] QuoteMark[\"] Code[] Code[\\n]", 0}),
    testing_support::RowName{});

// A statement may run on over such lines, so a long line of code, an empty line, a comment or a
// broken line must not lose the command or the literal count.
TEST(Grammar, LinesWithoutLiteralsKeepTheState) {
    GrammarState state;
    PassResults results;
    std::vector<Piece> pieces;
    const CommandLists lists;
    parseLine("mes \"a\" +", state, results, lists, pieces);
    const GrammarState before = state;
    // Makes sure that the first line did set a command; otherwise the comparisons below would hold
    // trivially.
    ASSERT_EQ(before.command, "mes");
    for (const std::string& line :
         {std::string(5000, 'x'), std::string{}, std::string{"// \"odd"}, std::string{"mes \"broken;"}}) {
        parseLine(line, state, results, lists, pieces);
        EXPECT_EQ(state.command, before.command);
        EXPECT_EQ(state.prevCommand, before.prevCommand);
        EXPECT_EQ(state.stringIndex, before.stringIndex);
    }
    // Just the broken message counts as invalid; the odd quote in the comment does not.
    EXPECT_EQ(results.invalidLines, 1);
}

// A name is looked up with a comma on both sides. "mes" has none before it and "npctalk" none
// after it, so their literals become code strings and just "menu" in the middle is found.
TEST(Grammar, ListsWithoutFramingCommasMissTheirEnds) {
    Pass pass;
    pass.lists = CommandLists("mes,menu,npctalk", std::string{kDefaultSpecialAllowedCommands});
    const std::vector<std::string> lines{"mes \"a\";", "menu \"b\",-;", "npctalk \"c\";"};
    const std::vector<std::string> expected{"CodeString:a", "Message:b", "CodeString:c"};
    EXPECT_EQ(pass.literals(lines), expected);
    EXPECT_EQ(classifiedLiterals(lines, pass.lists), expected);
}

TEST(Grammar, Helpers) {
    // Blanks are dropped at the front alone; the trailing tab stays.
    EXPECT_EQ(skipBlanks(" \t \tmes \t"), "mes \t");
    EXPECT_EQ(skipBlanks(" \t"), "");
    // The flag decides whether the semicolon is dropped along with blanks, brackets, commas and
    // signs.
    EXPECT_EQ(stripCode(" [a,b]+\t-c; ", true), "abc");
    EXPECT_EQ(stripCode(" [a,b]+\t-c; ", false), "abc;");
    EXPECT_TRUE(isListed("MeS", ",mes,menu,"));
    // Part of a name does not match, as the comma after it is missing.
    EXPECT_FALSE(isListed("me", ",mes,menu,"));
    EXPECT_FALSE(isListed("", ",mes,menu,"));
    // An empty name is found where two commas stand side by side.
    EXPECT_TRUE(isListed("", ",mes,,menu,"));
}

// "\r\n", "\n" and "\r" each end a line, and "\n\r" counts as two breaks. A break at the end of
// the text opens no further line, and an empty text has no lines at all.
TEST(Grammar, SplitsLinesLikeATextReader) {
    using V = std::vector<std::string_view>;
    EXPECT_EQ(splitLines(""), V{});
    EXPECT_EQ(splitLines("a"), V{"a"});
    EXPECT_EQ(splitLines("a\r\nb\nc\rd"), (V{"a", "b", "c", "d"}));
    EXPECT_EQ(splitLines("a\r\n\r\n"), (V{"a", ""}));
    EXPECT_EQ(splitLines("\n\r"), (V{"", ""}));
}

} // namespace
