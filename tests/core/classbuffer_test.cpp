/*
 * Holds ClassBuffer to a plain std::vector that gets the same edits. Each of 400 steps replaces a
 * random range in both and then reads another range through contiguous, while whole-content
 * comparisons through at come every twentieth step and at the end. The seed is fixed, so a failing
 * step comes back on the next run. A second test works through an empty buffer and ranges that run
 * past the end.
 */
#include "core/script/classbuffer.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

using namespace vexlor;

namespace {

void expectSame(ClassBuffer& buffer, const std::vector<FragmentClass>& expected, int step) {
    ASSERT_EQ(buffer.size(), expected.size()) << "step " << step;
    for (std::size_t i = 0; i < expected.size(); ++i)
        ASSERT_EQ(buffer.at(i), expected[i]) << "step " << step << " at " << i;
    EXPECT_EQ(buffer.at(expected.size()), FragmentClass::Code);
}

// Replacements anywhere, of any size, and reads of any range, against a plain vector.
TEST(ClassBuffer, FollowsEveryReplacementAsAPlainVectorDoes) {
    std::mt19937 random(20261218);
    std::vector<FragmentClass> expected(5000);
    for (auto& c : expected)
        c = static_cast<FragmentClass>(random() % kFragmentClassCount);
    ClassBuffer buffer(expected);
    for (int step = 0; step < 400; ++step) {
        // The + 1 lets a replacement start right at the end, and keeps the modulus above zero when
        // nothing is left.
        const std::size_t start = random() % (expected.size() + 1);
        const std::size_t length = std::min<std::size_t>(random() % 40, expected.size() - start);
        // A step takes out at most 39 elements and puts in up to 59, or up to 2999 on every
        // fiftieth.
        const std::size_t count = random() % (step % 50 == 0 ? 3000 : 60);
        const auto c = static_cast<FragmentClass>(random() % kFragmentClassCount);
        buffer.replace(start, length, count, c);
        expected.erase(expected.begin() + static_cast<std::ptrdiff_t>(start),
                       expected.begin() + static_cast<std::ptrdiff_t>(start + length));
        expected.insert(expected.begin() + static_cast<std::ptrdiff_t>(start), count, c);
        if (step % 20 == 0)
            expectSame(buffer, expected, step);
        const std::size_t from = random() % (expected.size() + 1);
        const std::size_t size = std::min<std::size_t>(random() % 500, expected.size() - from);
        const FragmentClass* range = buffer.contiguous(from, size);
        for (std::size_t i = 0; i < size; ++i)
            ASSERT_EQ(range[i], expected[from + i]) << "step " << step << " range at " << from + i;
    }
    expectSame(buffer, expected, -1);
}

TEST(ClassBuffer, EmptyAndClippedRanges) {
    ClassBuffer empty;
    EXPECT_EQ(empty.size(), 0U);
    EXPECT_EQ(empty.at(0), FragmentClass::Code);
    empty.replace(10, 5, 3, FragmentClass::Message); // clipped to the end
    ASSERT_EQ(empty.size(), 3U);
    EXPECT_EQ(empty.at(2), FragmentClass::Message);
    // Two of the three elements lie from index 1 on, so the length of 100 is cut to 2.
    empty.replace(1, 100, 0, FragmentClass::Code);
    EXPECT_EQ(empty.size(), 1U);
}

} // namespace
