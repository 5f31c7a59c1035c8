#include "core/script/fragmentindex.h"

#include "referencegrammar.h"

#include <gtest/gtest.h>

using namespace vexlor;

namespace {

TEST(FragmentIndex, CountsTheFragmentsAtOrBeforeAPlaceByClass) {
    // A title, two messages on one line, a code string, an empty literal, a broken line, a comment.
    const RenderedScript r = renderScript("mes \"[T]\";\nmenu \"a\",L,\"b\",-;\nset .@x$, \"c\";\nmes \"\";\n"
                                          "mes \"odd;\n// mes \"no\";\n",
                                          CommandLists{});
    const FragmentIndex index(r.text, r.classes);
    EXPECT_EQ(index.size(), 4u);
    const auto messages = [](FragmentClass c) { return c == FragmentClass::Message; };
    const auto all = [](FragmentClass) { return true; };
    EXPECT_EQ(index.count(FragmentPlace{1, 2}, messages).ordinal, 2u); // "b": the second quote pair
    EXPECT_EQ(index.count(FragmentPlace{1, 2}, messages).total, 2u);
    EXPECT_EQ(index.count(FragmentPlace{0, 0}, all).ordinal, 1u);
    EXPECT_EQ(index.count(FragmentPlace{2, 0}, all).ordinal, 4u);
    EXPECT_EQ(index.count(FragmentPlace{5, 0}, all).total, 4u);
    // The place of a quote: its line and how many quotes come before it there.
    EXPECT_EQ(placeOf(r.text, r.text.find("menu"), 1, r.text.find("\"b\"")), (FragmentPlace{1, 2}));
}

} // namespace
