#pragma once

#include <cstddef>
#include <utility>
#include <vector>

namespace vexlor {

// The pairs (original line, translated line), 0-based and in order, of a longest common
// subsequence of two sequences of line codes (equal numbers, equal codes), as a diff finds it.
std::vector<std::pair<std::size_t, std::size_t>> alignLines(const std::vector<std::size_t>& original,
                                                            const std::vector<std::size_t>& translated);

// The same for two long sequences that differ in few places, in time near linear in their
// length: they are walked side by side, and after each difference they pick up again at the
// nearest place where a few codes in a row agree, the stretch between aligned as alignLines
// aligns it. Not always the longest common subsequence where a stretch repeats nearby.
std::vector<std::pair<std::size_t, std::size_t>> alignSimilarLines(const std::vector<std::size_t>& a,
                                                                   const std::vector<std::size_t>& b);

} // namespace vexlor
