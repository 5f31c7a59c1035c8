/*
 * Renders a small script and an empty one and checks three results that must agree: the text, one
 * fragment class per byte of it, and the flags that say whether text or code was found.
 */
#include "referencegrammar.h"

#include <gtest/gtest.h>

using namespace vexlor;

namespace {

TEST(Render, EveryLineEndsInCrLfWithOneClassPerByte) {
    // LF, CR LF and a last line without a break all come out as CR LF.
    const RenderedScript r = renderScript("mes \"Hi\";\nL_A:\r\n// end", CommandLists{});
    EXPECT_EQ(r.text, "mes \"Hi\";\r\nL_A:\r\n// end\r\n");
    // Asserted, since the lookups below use offsets in text as indexes into classes.
    ASSERT_EQ(r.classes.size(), r.text.size());
    const std::string_view text = r.text;
    EXPECT_EQ(r.classes[text.find('H')], FragmentClass::Message);
    EXPECT_EQ(r.classes[text.find('"')], FragmentClass::QuoteMark);
    EXPECT_EQ(r.classes[text.find("L_A")], FragmentClass::Code);
    EXPECT_EQ(r.classes[text.find("// end")], FragmentClass::Comment);
    EXPECT_EQ(r.classes.back(), FragmentClass::Comment);
    EXPECT_TRUE(r.results.hasText);
}

TEST(Render, EmptyScriptHasNoText) {
    const RenderedScript r = renderScript("", CommandLists{});
    EXPECT_TRUE(r.text.empty());
    EXPECT_TRUE(r.classes.empty());
    EXPECT_FALSE(r.results.hasText || r.results.hasCode);
}

} // namespace
