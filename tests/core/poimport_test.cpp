#include "core/exchange/poimport.h"

#include "rows.h"

#include <gtest/gtest.h>

#include <array>

using namespace vexlor;

namespace {

PoTranslation entry(std::string context, std::string text, std::string translation, bool fuzzy = false,
                    bool obsolete = false) {
    return PoTranslation{std::move(context), std::move(text), std::move(translation), fuzzy, obsolete, 0};
}

// The view with the planned texts in place of the literals.
std::string applied(std::string_view view, const PoImportPlan& plan) {
    std::string out;
    std::size_t at = 0;
    for (const LiteralReplacement& r : plan.replacements) {
        out.append(view.substr(at, r.offset - at));
        out.append(r.text);
        at = r.offset + r.length;
    }
    out.append(view.substr(at));
    return out;
}

const std::string kView =
    "mes \"Hi\";\r\n"
    "p,1,1,1\tscript\tA\t1,{\r\n"
    "mes \"Hi\"; mes \"Hi\";\r\n"
    "mes \"[Ann]\";\r\n"
    "mes \"Bye\";\r\n"
    "menu \"Go\",-,\"Stay\",-;\r\n"
    "}\r\n"
    "p,2,2,1\tscript\tB\t1,{ mes \"Hi\"; }\r\n";

struct PlanCase {
    const char* name;
    VEXLOR_NAMED_ROW(PlanCase)
    std::vector<PoTranslation> catalog;
    bool takeFuzzy;
    std::string expected;
    // translated, untranslated, fuzzy skipped, not in this script
    std::array<std::size_t, 4> counts;
};

class PoImport : public testing::TestWithParam<PlanCase> {};

TEST_P(PoImport, PutsEachTranslationWhereItsContextAndTextStand) {
    const PlanCase& c = GetParam();
    const PoImportPlan plan = planPoImport(kView, CommandLists{}, "npc.txt", c.catalog, c.takeFuzzy);
    ASSERT_TRUE(plan.ok());
    EXPECT_EQ(applied(kView, plan), c.expected);
    EXPECT_EQ((std::array{plan.translated, plan.untranslated, plan.fuzzySkipped, plan.notInScript}), c.counts);
}

INSTANTIATE_TEST_SUITE_P(
    Exchange, PoImport,
    testing::Values(
        PlanCase{"EmptyCatalogChangesNothing", {}, false, kView, {0, 7, 0, 0}},
        PlanCase{"EveryOccurrenceOfItsContext",
                 {entry("A", "Hi", "Hola"), entry("B", "Hi", "Ey"), entry("npc.txt", "Hi", "Oi")},
                 false,
                 "mes \"Oi\";\r\np,1,1,1\tscript\tA\t1,{\r\nmes \"Hola\"; mes \"Hola\";\r\nmes \"[Ann]\";\r\n"
                 "mes \"Bye\";\r\nmenu \"Go\",-,\"Stay\",-;\r\n}\r\np,2,2,1\tscript\tB\t1,{ mes \"Ey\"; }\r\n",
                 {3, 4, 0, 0}},
        PlanCase{
            "QuoteBecomesApostropheAndMenuItems",
            {entry("A", "Bye", "Say \"bye\""), entry("A", "Stay", "Quedarse")},
            false,
            "mes \"Hi\";\r\np,1,1,1\tscript\tA\t1,{\r\nmes \"Hi\"; mes \"Hi\";\r\nmes \"[Ann]\";\r\n"
            "mes \"Say 'bye'\";\r\nmenu \"Go\",-,\"Quedarse\",-;\r\n}\r\np,2,2,1\tscript\tB\t1,{ mes \"Hi\"; }\r\n",
            {2, 5, 0, 0}},
        PlanCase{"FuzzySkipped", {entry("A", "Bye", "Adios", true), entry("A", "Go", "")}, false, kView, {0, 6, 1, 0}},
        PlanCase{"FuzzyTakenWhenAsked",
                 {entry("A", "Bye", "Adios", true), entry("A", "Go", "", true)},
                 true,
                 "mes \"Hi\";\r\np,1,1,1\tscript\tA\t1,{\r\nmes \"Hi\"; mes \"Hi\";\r\nmes \"[Ann]\";\r\n"
                 "mes \"Adios\";\r\nmenu \"Go\",-,\"Stay\",-;\r\n}\r\np,2,2,1\tscript\tB\t1,{ mes \"Hi\"; }\r\n",
                 {1, 6, 0, 0}},
        // An entry of another NPC, one without context, or one marked obsolete.
        PlanCase{"WhatTheScriptLacksIsObsolete",
                 {entry("C", "Hi", "x"), PoTranslation{std::nullopt, "Hi", "x"}, entry("A", "Hi", "x", false, true)},
                 false,
                 kView,
                 {0, 7, 0, 2}}),
    testing_support::RowName{});

// A title's entry renames it in every literal of its NPC that reads the same, code string or
// menu option, and in no other NPC; a name passed to a call is no text and stays.
TEST(PoImport, TitleRenamesEveryLiteralOfItsNpc) {
    const std::string view =
        "p,1,1,1\tscript\tA\t1,{\r\n"
        "mes \"[Ann]\";\r\n"
        "set .@t$, \"[Ann]\"; mes \"Hi\";\r\n"
        "if (select(\"[Ann]\", \"Leave\") == 1) close;\r\n"
        "callfunc(\"[Ann]\");\r\n"
        "}\r\n"
        "p,2,2,1\tscript\tB\t1,{ mes \"[Ann]\"; }\r\n";
    const std::vector<PoTranslation> catalog{entry("A", "[Ann]", "[Ana]")};
    const PoImportPlan plan = planPoImport(view, CommandLists{}, "npc.txt", catalog, false);
    ASSERT_TRUE(plan.ok());
    EXPECT_EQ(applied(view, plan),
              "p,1,1,1\tscript\tA\t1,{\r\n"
              "mes \"[Ana]\";\r\n"
              "set .@t$, \"[Ana]\"; mes \"Hi\";\r\n"
              "if (select(\"[Ana]\", \"Leave\") == 1) close;\r\n"
              "callfunc(\"[Ann]\");\r\n"
              "}\r\n"
              "p,2,2,1\tscript\tB\t1,{ mes \"[Ann]\"; }\r\n");
    // Hi and Leave in A, the title in B.
    EXPECT_EQ((std::array{plan.translated, plan.untranslated}), (std::array<std::size_t, 2>{1, 3}));
}

TEST(PoImport, RefusesALineBreakItWouldPutInTheScript) {
    for (const char* translation : {"Bye\nnow", "Bye\r"}) {
        std::vector<PoTranslation> catalog{entry("A", "Hi", "Hola"), entry("A", "Bye", translation)};
        const PoImportPlan plan = planPoImport(kView, CommandLists{}, "npc.txt", catalog, false);
        EXPECT_EQ(plan.outcome, PoImportOutcome::LineBreak) << translation;
        EXPECT_EQ(plan.failedEntry, 1u);
        EXPECT_EQ(plan.scriptLine, 5u);
        EXPECT_TRUE(plan.replacements.empty());
    }
    // One the script does not take, skipped as fuzzy or of another NPC, is no reason to refuse it.
    std::vector<PoTranslation> unused{entry("A", "Bye", "a\nb", true), entry("C", "Hi", "a\nb")};
    EXPECT_TRUE(planPoImport(kView, CommandLists{}, "npc.txt", unused, false).ok());
}

// A control character has no place in a script line: the escapes \a \b \f \v, any other C0
// control and a NUL are refused as a line break is; a tab is text.
TEST(PoImport, RefusesAControlCharacterItWouldPutInTheScript) {
    for (const std::string& control :
         std::vector<std::string>{"\a", "\b", "\f", "\v", "\x01", "\x1b", "\x1f", std::string(1, '\0')}) {
        std::vector<PoTranslation> catalog{entry("A", "Hi", "Hola"), entry("A", "Bye", "Adi" + control + "os")};
        const PoImportPlan plan = planPoImport(kView, CommandLists{}, "npc.txt", catalog, false);
        EXPECT_EQ(plan.outcome, PoImportOutcome::ControlCharacter) << testing::PrintToString(control);
        EXPECT_EQ(plan.controlCharacter, control[0]);
        EXPECT_EQ(plan.failedEntry, 1u);
        EXPECT_EQ(plan.scriptLine, 5u);
        EXPECT_TRUE(plan.replacements.empty());
    }
    std::vector<PoTranslation> tab{entry("A", "Bye", "Adi\tos\x7f")};
    EXPECT_TRUE(planPoImport(kView, CommandLists{}, "npc.txt", tab, false).ok());
    std::vector<PoTranslation> unused{entry("A", "Bye", "a\ab", true), entry("C", "Hi", std::string("a\0", 2))};
    EXPECT_TRUE(planPoImport(kView, CommandLists{}, "npc.txt", unused, false).ok());
}

// A header that names the wrong charset shows in the script: the entries it lacks are there once
// read the other way. An entry whose texts read the same either way tells nothing.
TEST(PoImport, FindsACatalogReadInTheWrongCharset) {
    const std::string view = "p,1,1,1\tscript\tA\t1,{\r\nmes \"Ma\xc3\xb1"
                             "ana\";\r\nmes \"Hi\";\r\n}\r\n";
    const PoTranslation misread =
        entry("A",
              "Ma\xc3\x83\xc2\xb1"
              "ana",
              "x");
    const PoKeyReading asRead{0, "A",
                              "Ma\xc3\xb1"
                              "ana"};
    struct Case {
        const char* name;
        std::vector<PoTranslation> catalog;
        std::vector<PoKeyReading> readings;
        bool misread;
    };
    const Case cases[] = {
        {"OneEntryMatchesOnlyReadOtherwise", {misread, entry("A", "Hi", "x")}, {asRead}, true},
        {"AnEntryOfAnotherScriptReadsTheSame", {misread, entry("B", "Gone", "x")}, {asRead}, true},
        {"AnotherThatReadsOtherwiseStillMisses",
         {misread, entry("B", "Caf\xc3\x83\xc2\xa9", "x")},
         {asRead, PoKeyReading{1, "B", "Caf\xc3\xa9"}},
         false},
        {"TheScriptHasItAsRead",
         {entry("A",
                "Ma\xc3\xb1"
                "ana",
                "x")},
         {PoKeyReading{0, "A",
                       "Ma\xc3\x83\xc2\xb1"
                       "ana"}},
         false},
        {"NoReadings", {misread}, {}, false},
        {"ObsoleteTellsNothing",
         {entry("A",
                "Ma\xc3\x83\xc2\xb1"
                "ana",
                "x", false, true)},
         {asRead},
         false},
    };
    PoMessageKeys messages;
    addPoMessageKeys(view, CommandLists{}, "npc.txt", messages);
    EXPECT_EQ(messages, (PoMessageKeys{{"A", "Ma\xc3\xb1"
                                             "ana"},
                                       {"A", "Hi"}}));
    for (const Case& c : cases)
        EXPECT_EQ(matchesOnlyAsReadOtherwise(messages, c.catalog, c.readings), c.misread) << c.name;
}

// A translation keeps the parity of the backslashes its text ends in, or the server reads the
// closing quote differently; a backslash anywhere else is no concern.
TEST(PoImport, RefusesATranslationThatChangesTheTrailingBackslashes) {
    const std::string view =
        "p,1,1,1\tscript\tA\t1,{\r\n"
        "mes \"It's called \\\"Find the Treasure Map\\\"!!\";\r\n"
        "mes \"Hi\";\r\n"
        "}\r\n";
    struct Case {
        std::vector<PoTranslation> catalog;
        std::string expected; // the script line the translations went into, empty when refused
        std::size_t failedEntry = 0;
        std::size_t scriptLine = 0;
    };
    const Case cases[] = {
        {{entry("A", "It's called \\", "Se llama el Mapa")}, {}, 0, 2},
        {{entry("A", "Hi", "Hola"), entry("A", "It's called \\", "Se llama \\\\")}, {}, 1, 2},
        {{entry("A", "Hi", "Hola \\")}, {}, 0, 3},
        {{entry("A", "It's called \\", "Se llama \"el\" \\"), entry("A", "Hi", "Ho\\la \\\\")},
         "mes \"Se llama 'el' \\\"Find the Treasure Map\\\"!!\";\r\nmes \"Ho\\la \\\\\";"},
        // Only a translation the script takes is checked.
        {{entry("A", "Hi", "Hola \\", true), entry("B", "Hi", "Hola \\")}, "mes \"Hi\";"},
    };
    for (const Case& c : cases) {
        const PoImportPlan plan = planPoImport(view, CommandLists{}, "npc.txt", c.catalog, false);
        const std::string first = c.catalog.front().translation;
        if (c.expected.empty()) {
            EXPECT_EQ(plan.outcome, PoImportOutcome::TrailingBackslash) << first;
            EXPECT_EQ(plan.failedEntry, c.failedEntry) << first;
            EXPECT_EQ(plan.scriptLine, c.scriptLine) << first;
            EXPECT_TRUE(plan.replacements.empty()) << first;
        } else {
            ASSERT_TRUE(plan.ok()) << first;
            EXPECT_NE(applied(view, plan).find(c.expected), std::string::npos) << applied(view, plan);
        }
    }
}

// The grammar cuts a line at "//" even between quotes: a translation with one is put in, and its
// lines are named, each once.
TEST(PoImport, NamesTheLinesADoubleSlashCuts) {
    std::vector<PoTranslation> catalog{entry("A", "Go", "http://go"), entry("A", "Stay", "//"),
                                       entry("A", "Bye", "a // b")};
    const PoImportPlan plan = planPoImport(kView, CommandLists{}, "npc.txt", catalog, false);
    ASSERT_TRUE(plan.ok());
    EXPECT_EQ(plan.translated, 3u);
    EXPECT_EQ(plan.unbalancedLines, (std::vector<std::size_t>{5, 6}));
}

} // namespace
