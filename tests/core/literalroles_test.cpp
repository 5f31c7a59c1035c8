/*
 * Checks which role a string literal gets from the calls around it: menu option, code name or
 * plain text. A row's script goes through viewTextOf, classifyViewText and literalRoles, and the
 * literals and their roles are joined into one string that is compared with the row. On the way,
 * the menu options found are compared with those of menuOptionStarts, so a row tests both routes
 * to them.
 */
#include "core/script/classifier.h"
#include "core/script/literalroles.h"

#include "rows.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace vexlor;

namespace {

struct RoleCase {
    const char* name;
    const char* script;
    // Every literal of the script in order, as text=role: M a menu option, N a code name, P plain.
    const char* roles;
    VEXLOR_NAMED_ROW(RoleCase)
};

std::string rolesOf(const std::string& script, const CommandLists& lists = CommandLists{}) {
    const std::string view = viewTextOf(script);
    const ClassifiedText classified = classifyViewText(view, lists);
    const std::vector<LiteralRole> roles = literalRoles(view, classified.fragments, lists);
    // The scan without the pieces finds the same menu options.
    std::vector<std::uint32_t> menuStarts;
    for (std::size_t i = 0; i < roles.size(); ++i) {
        if (roles[i] == LiteralRole::MenuOption)
            menuStarts.push_back(classified.fragments[i].start);
    }
    // This has to be an EXPECT: the ASSERT macros leave the function with a bare return, which
    // does not compile in one that returns a string. After a mismatch the string is still built
    // and compared.
    EXPECT_EQ(menuOptionStarts(view, lists), menuStarts) << script;
    std::string out;
    for (std::size_t i = 0; i < roles.size(); ++i) {
        // The span counts from the start of the view text that was classified, so the literal must
        // be cut out of view and not out of script.
        const FragmentSpan& span = classified.fragments[i];
        if (!out.empty())
            out += ' ';
        out += view.substr(span.start, span.length);
        // A role that is neither of the two named ones prints as P, so a role added later would
        // pass for plain here until it gets its own letter.
        out += roles[i] == LiteralRole::MenuOption ? "=M" : roles[i] == LiteralRole::CodeName ? "=N" : "=P";
    }
    return out;
}

class LiteralRoles : public testing::TestWithParam<RoleCase> {};

TEST_P(LiteralRoles, FollowTheCallsAroundEachLiteral) {
    EXPECT_EQ(rolesOf(GetParam().script), GetParam().roles);
}

// In InvalidLineClosesOpenCalls the second line has an unclosed quote: its text yields no literal,
// and the select( opened before it no longer counts, so "c" is plain. The parentheses matter for
// code names: callfunc "F" gives P, callfunc("F") gives N.
INSTANTIATE_TEST_SUITE_P(
    Cases, LiteralRoles,
    testing::Values(
        RoleCase{"SelectInSwitch", "switch(select(\"Save:Use Storage:Cancel\")) {\n", "Save:Use Storage:Cancel=M"},
        RoleCase{"SelectCompared", "if (select(\"Yes:No\") == 1) close;\n", "Yes:No=M"},
        RoleCase{"SelectAssigned", ".@i = select(\"A:B\", \"C\");\n", "A:B=M C=M"},
        RoleCase{"NestedCallInsideMenu", "select(\"Hi \" + strcharinfo(0) + \":\" + callfunc(\"F\") + \":Bye\");\n",
                 "Hi =M :=M F=M :Bye=M"},
        RoleCase{"TwoCallsOnALine", "callfunc \"F\"; .@s$ = getd(\"$x\") + _(\"Hello\");\n", "F=P $x=N Hello=M"},
        RoleCase{"TranslatableMarkInsideMes", "mes _(\"Welcome\");\n", "Welcome=M"},
        RoleCase{"NamesPassedToCalls",
                 "instance_npcname(\"Heinrich#ghinstance2\");\nmes \"x\" + callfunc(\"Time2Str\", 1);\n",
                 "Heinrich#ghinstance2=N x=P Time2Str=N"},
        RoleCase{"AStringVariableIsNoCall", "set .@menu$, \"A:B\";\nselect(.@menu$);\n", "A:B=P"},
        RoleCase{"ConditionsAreNoCalls", "if (.@s$ == \"Yes\") mes \"ok\";\nwhile (\"a\" != .@s$) end;\n",
                 "Yes=P ok=P a=P"},
        RoleCase{"FormatCallsBuildText",
                 "mes sprintf(\"Hello %s\", \"there\");\nmes callfunc(\"F\", sprintf(\"x\"));\n",
                 "Hello %s=P there=P F=N x=P"},
        RoleCase{"StringVariantOfTheMark", "mes sprintf(_$(\"It says %s\"), getd(\"$x\"));\n", "It says %s=M $x=N"},
        RoleCase{"AllowedCommandCalled", "mes(\"Hello\");\n", "Hello=P"},
        RoleCase{"CallOverTwoLines", "select(\"A:\" +\n    \"B\");\nmes \"after\";\n", "A:=M B=M after=P"},
        RoleCase{"CommentHidesItsParentheses", "mes \"a\"; // select(\nmes \"b\";\n", "a=P b=P"},
        RoleCase{"StatementEndClosesAnUnbalancedCall", "getd(\"$x\";\nmes \"b\";\n", "$x=N b=P"},
        RoleCase{"InvalidLineClosesOpenCalls", "select(\"A\" +\nmes \"b;\nmes \"c\";\n", "A=M c=P"},
        RoleCase{"CaseIgnored", "SELECT(\"A:B\");\nCallFunc(\"F\");\n", "A:B=M F=N"}),
    testing_support::RowName{});

// The third list replaces the menu commands rather than adding to them: with only askmenu in it,
// "C" inside select( turns plain.
TEST(LiteralRoles, MenuCommandsComeFromTheirList) {
    const CommandLists lists(std::string{kDefaultAllowedCommands}, std::string{kDefaultSpecialAllowedCommands},
                             ",askmenu,");
    EXPECT_EQ(rolesOf("askmenu(\"A:B\");\nselect(\"C\");\n", lists), "A:B=M C=P");
}

} // namespace
