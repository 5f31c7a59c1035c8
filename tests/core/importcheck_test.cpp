#include "core/check/importcheck.h"

#include "core/script/classifier.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace vexlor;

namespace {

const std::string kView = viewTextOf(
    "-\tscript\tShop\t-1,{\n"
    "\tmes \"Hello ^FF0000friend^000000\";\n"
    "\tmes \"Bye\";\n"
    "\tmes \"See you\";\n"
    "\tif (.@w$ == \"apple\") close;\n"
    "\tmes \"apple\";\n"
    "}\n");

PoTranslation entry(const char* text, const char* translation, std::vector<std::string> ignored = {}) {
    PoTranslation e;
    e.context = "Shop";
    e.text = text;
    e.translation = translation;
    e.ignoredChecks = std::move(ignored);
    return e;
}

// Each finding as "line id entry in|out".
std::vector<std::string> described(const CheckedPoImport& checked) {
    std::vector<std::string> lines;
    for (const ImportFinding& f : checked.findings)
        lines.push_back(std::to_string(f.found.line) + " " + f.found.finding.id + " " + std::to_string(f.entry) + " "
                        + (f.leftOut ? "out" : "in"));
    return lines;
}

// An error leaves its translation out, and the text stays as it is; a warning goes in and is told;
// a text the code compares keeps every copy alike, so its translation stays out too.
TEST(CheckedPoImport, ErrorsStayOutWarningsGoIn) {
    const std::vector<PoTranslation> catalog{
        entry("Hello ^FF0000friend^000000", "Hola ^FF00amigo^000000"),
        entry("Bye", "Adi\xc3\xb3s <INFO>", {"markup"}),
        entry("See you", "Hasta <INFO>"),
        entry("apple", "manzana"),
    };
    const CheckedPoImport checked = checkedPoImport(kView, CommandLists{}, "shop.txt", catalog, false, CheckOptions{});
    ASSERT_TRUE(checked.plan.ok());
    EXPECT_EQ(checked.plan.translated, 2U);
    EXPECT_EQ(checked.plan.leftOut, 2U);
    EXPECT_EQ(described(checked),
              (std::vector<std::string>{"2 color-broken 0 out", "4 markup 2 in", "6 compare-consistency 3 out"}));
    std::string expected = kView;
    expected.replace(expected.find("Bye"), 3, "Adi\xc3\xb3s <INFO>");
    expected.replace(expected.find("See you"), 7, "Hasta <INFO>");
    EXPECT_EQ(checked.translated, expected);
}

// What silences a check lets its translation in: the entry's ignore- flag for that entry alone,
// --exclude for all.
TEST(CheckedPoImport, IgnoreFlagsAndExcludeLetTranslationsIn) {
    std::vector<PoTranslation> catalog{
        entry("Hello ^FF0000friend^000000", "Hola ^FF00amigo^000000", {"color-broken"}),
        entry("apple", "manzana"),
        entry("Bye", "Adi\xc3\xb3s ^00"),
    };
    CheckOptions options;
    options.excluded = {"compare-consistency"};
    const CheckedPoImport checked = checkedPoImport(kView, CommandLists{}, "shop.txt", catalog, false, options);
    EXPECT_EQ(checked.plan.translated, 2U);
    EXPECT_EQ(checked.plan.leftOut, 1U);
    EXPECT_EQ(described(checked), (std::vector<std::string>{"3 color-broken 2 out"}));
    EXPECT_NE(checked.translated.find("Hola ^FF00amigo"), std::string::npos);
    EXPECT_NE(checked.translated.find("mes \"manzana\""), std::string::npos);
    EXPECT_NE(checked.translated.find("mes \"Bye\""), std::string::npos);
}

// A translation the plan itself refuses stops the import before any check.
TEST(CheckedPoImport, ARefusedPlanIsNotChecked) {
    const std::vector<PoTranslation> catalog{entry("Bye", "Adi\xc3\xb3s\namigo"), entry("apple", "manzana")};
    const CheckedPoImport checked = checkedPoImport(kView, CommandLists{}, "shop.txt", catalog, false, CheckOptions{});
    EXPECT_EQ(checked.plan.outcome, PoImportOutcome::LineBreak);
    EXPECT_TRUE(checked.findings.empty());
    EXPECT_TRUE(checked.translated.empty());
}

} // namespace
