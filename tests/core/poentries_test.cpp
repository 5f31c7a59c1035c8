/*
 * Checks how the texts of a script become entries of a PO catalogue. scriptHeaderName takes the
 * name of an NPC or function from its header line, and that name is the context of the texts that
 * follow. poEntriesOf goes from a script to its entries in one call; poLinesOf stops at the lines
 * before, which can carry the file's own bytes, and poEntriesOf then gathers those into entries.
 * Context and text together identify an entry, so a repeat adds to the one already there.
 */
#include "core/exchange/poentries.h"

#include "rows.h"

#include <gtest/gtest.h>

using namespace vexlor;

namespace vexlor {
// GoogleTest finds this function through the namespace of its argument, so it must stay in vexlor,
// outside the unnamed namespace. The kinds are turned into an int because a stream would print a
// std::uint8_t as a character.
void PrintTo(const PoEntry& e, std::ostream* os) {
    *os << e.context << " | " << e.text << " kinds " << int{e.kinds} << " lines " << testing::PrintToString(e.lines);
}
} // namespace vexlor

namespace {

struct HeaderCase {
    const char* name;
    VEXLOR_NAMED_ROW(HeaderCase)
    std::string line;
    // nullopt marks a line that is no script header.
    std::optional<std::string> context;
};

class ScriptHeader : public testing::TestWithParam<HeaderCase> {};

TEST_P(ScriptHeader, NamesItsNpcOrFunction) {
    const auto name = scriptHeaderName(GetParam().line);
    // The name is copied into a std::string so that both sides of the comparison have the same
    // type.
    EXPECT_EQ(name ? std::optional<std::string>{*name} : std::nullopt, GetParam().context);
}

// A header needs at least three fields separated by tabs, with "script" as the second. A comment
// is cut off before the name is taken: "Guard//" gives Guard, and a line that starts with the
// comment gives nothing.
INSTANTIATE_TEST_SUITE_P(
    Exchange, ScriptHeader,
    testing::Values(HeaderCase{"Npc", "prontera,150,150,4\tscript\tGuard#p1\t105,{", "Guard#p1"},
                    HeaderCase{"Function", "function\tscript\tF_Hello\t{", "F_Hello"},
                    HeaderCase{"ThreeFieldsOnly", "-\tscript\tHidden", "Hidden"},
                    HeaderCase{"TwoFields", "function\tscript", std::nullopt},
                    HeaderCase{"SecondFieldNotScript", "prt,1,1,1\tshop\tTool Dealer\t1,501:-1", std::nullopt},
                    HeaderCase{"SpacesAreNotTabs", "prt,1,1,1 script Guard 105,{", std::nullopt},
                    HeaderCase{"InAComment", "// prt,1,1,1\tscript\tGuard\t105,{", std::nullopt},
                    HeaderCase{"CommentCutsTheName", "prt,1,1,1\tscript\tGuard//\tx", "Guard"}),
    testing_support::RowName{});

struct EntriesCase {
    const char* name;
    VEXLOR_NAMED_ROW(EntriesCase)
    std::string view;
    // An entry lists its context, text, line numbers, source lines and kinds. Where a row leaves
    // out the kinds, the default of PoEntry applies.
    std::vector<PoEntry> entries;
};

class PoEntries : public testing::TestWithParam<EntriesCase> {};

TEST_P(PoEntries, ListsTheMessages) {
    EXPECT_EQ(poEntriesOf(GetParam().view, CommandLists{}, "npc.txt"), GetParam().entries);
}

INSTANTIATE_TEST_SUITE_P(
    Exchange, PoEntries,
    testing::Values(
        EntriesCase{"BeforeAnyHeaderTheFileName", "mes \"Hi\";\r\n", {{"npc.txt", "Hi", {1}, {"mes \"Hi\";"}}}},
        EntriesCase{"ColourCodesKept",
                    "\tmes \"^FF0000Red^000000 door\";\r\n",
                    {{"npc.txt", "^FF0000Red^000000 door", {1}, {"mes \"^FF0000Red^000000 door\";"}}}},
        EntriesCase{"CodeStringsColouredBracketsAndEmptyTextsLeftOut",
                    "set .@a$, \"x\";\r\nmes \"\";\r\nmes \"^0000FF[Ann]^000000\";\r\n",
                    {}},
        EntriesCase{"TitleOncePerNpc",
                    "p,1,1,1\tscript\tA\t1,{\r\nmes \"[Maren]\";\r\nset .@n$, \"[Maren]\";\r\n}\r\n"
                    "p,2,2,1\tscript\tB\t1,{ mes \"[Maren]\"; }\r\n",
                    {{"A", "[Maren]", {2, 3}, {"mes \"[Maren]\";", "set .@n$, \"[Maren]\";"}, kPoTitle},
                     {"B", "[Maren]", {5}, {"p,2,2,1\tscript\tB\t1,{ mes \"[Maren]\"; }"}, kPoTitle}}},
        // Each spelling keeps its own bytes: copying the msgid as its translation changes nothing.
        EntriesCase{"TitleSpeltOtherwiseIsAnEntryOfItsOwn",
                    "mes \"[Maren]\";\r\nmes \"[MAREN]\";\r\n",
                    {{"npc.txt", "[Maren]", {1}, {"mes \"[Maren]\";"}, kPoTitle},
                     {"npc.txt", "[MAREN]", {2}, {"mes \"[MAREN]\";"}, kPoTitle}}},
        EntriesCase{"MenuOptionTheGrammarCallsCode",
                    "if (select(\"Yes:No\") == 1) close;\r\n",
                    {{"npc.txt", "Yes:No", {1}, {"if (select(\"Yes:No\") == 1) close;"}, kPoMenuOption}}},
        EntriesCase{"CodeNameLeftOutThoughTheGrammarCallsItAMessage",
                    "mes \"At \" + callfunc(\"Time2Str\", 1);\r\n",
                    {{"npc.txt", "At ", {1}, {"mes \"At \" + callfunc(\"Time2Str\", 1);"}}}},
        EntriesCase{"TranslatableMarkInsideMes",
                    "mes _(\"Welcome\");\r\n",
                    {{"npc.txt", "Welcome", {1}, {"mes _(\"Welcome\");"}, kPoMenuOption}}},
        EntriesCase{"MessageAndMenuOptionAreOneEntry",
                    "mes \"Yes\";\r\n.@i = select(\"Yes\");\r\n",
                    {{"npc.txt",
                      "Yes",
                      {1, 2},
                      {"mes \"Yes\";", ".@i = select(\"Yes\");"},
                      static_cast<std::uint8_t>(kPoMessage | kPoMenuOption)}}},
        EntriesCase{"RepeatedTextIsOneEntryWithTwoLines",
                    "p,1,1,1\tscript\tA\t1,{\r\n  mes \"Bye\";\r\n\tmes \"Bye\";\r\n}\r\n",
                    {{"A", "Bye", {2, 3}, {"mes \"Bye\";"}}}},
        EntriesCase{
            "SameTextInTwoNpcsIsTwoEntries",
            "p,1,1,1\tscript\tA\t1,{\r\nmes \"Bye\";\r\n}\r\np,2,2,1\tscript\tB\t1,{\r\nmes \"Bye\"; close;\r\n}\r\n",
            {{"A", "Bye", {2}, {"mes \"Bye\";"}}, {"B", "Bye", {5}, {"mes \"Bye\"; close;"}}}},
        EntriesCase{"OneLineNpcCarriesItsOwnContext",
                    "mes \"x\";\r\np,1,1,1\tscript\tSign\t1,{ mes \"Keep out\"; close; }\r\n",
                    {{"npc.txt", "x", {1}, {"mes \"x\";"}},
                     {"Sign", "Keep out", {2}, {"p,1,1,1\tscript\tSign\t1,{ mes \"Keep out\"; close; }"}}}},
        EntriesCase{"MenuAndSelectInOrder",
                    "menu \"Yes\",L_Y,\"No\",-;\r\nselect(\"A:B\");\r\n",
                    {{"npc.txt", "Yes", {1}, {"menu \"Yes\",L_Y,\"No\",-;"}},
                     {"npc.txt", "No", {1}, {"menu \"Yes\",L_Y,\"No\",-;"}},
                     {"npc.txt", "A:B", {2}, {"select(\"A:B\");"}, kPoMenuOption}}},
        EntriesCase{"TheSameTextTwiceOnOneLine",
                    "menu \"Go\",-,\"Go\",-;\r\n",
                    {{"npc.txt", "Go", {1, 1}, {"menu \"Go\",-,\"Go\",-;"}}}},
        EntriesCase{"EmptyScript", "", {}}),
    testing_support::RowName{});

TEST(PoLines, TakeTheFilesOwnBytesWhereTheyLineUp) {
    // The view holds the text as UTF-8; the file's lines hold it in windows-1252.
    const std::string view = "-\tscript\tCaf\xC3\xA9\t1,{\r\n\tmenu \"S\xC3\xAD\",-,\"No\",-; // \"x\"\r\n}\r\n";
    // The é takes two bytes in the view and one here, so offsets after it differ by one and a
    // position in the view cannot be used to cut the file's line. These lines come without their
    // breaks, and the break after the last brace adds no fourth line.
    const std::vector<std::string_view> file{"-\tscript\tCaf\xE9\t1,{", "\tmenu \"S\xED\",-,\"No\",-; // \"x\"", "}"};
    const auto lines = poLinesOf(PoSource{view, file}, CommandLists{}, "npc.txt");
    // This must stop the test on failure, since the next statement dereferences the result.
    ASSERT_TRUE(lines);
    // Both the context and the texts come back in the file's bytes. The quoted "x" stands in a
    // comment, so it gives no entry, though it is part of the source line.
    EXPECT_EQ(poEntriesOf(*lines),
              (std::vector<PoEntry>{{"Caf\xE9", "S\xED", {2}, {"menu \"S\xED\",-,\"No\",-; // \"x\""}},
                                    {"Caf\xE9", "No", {2}, {"menu \"S\xED\",-,\"No\",-; // \"x\""}}}));

    // Lines that do not line up are refused, not guessed at.
    EXPECT_FALSE(poLinesOf(PoSource{view, {file[0], file[1]}}, CommandLists{}, "npc.txt"));
    // One line too many is refused just like one too few.
    EXPECT_FALSE(poLinesOf(PoSource{view, {file[0], file[1], file[2], "}"}}, CommandLists{}, "npc.txt"));
    // The number of lines is right here, but the second has lost its comment and so holds two
    // quoted texts against three in the view. Matching line counts alone are not enough.
    EXPECT_FALSE(poLinesOf(PoSource{view, {file[0], "\tmenu \"S\",-,\"No\",-;", file[2]}}, CommandLists{}, "npc.txt"));
}

} // namespace
