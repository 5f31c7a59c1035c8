#pragma once

#include <cstddef>
#include <utility>
#include <vector>

namespace vexlor {

// The pairs (original line, translated line), 0-based and in order, of a longest common
// subsequence of two sequences of line codes (equal numbers, equal codes), as a diff finds it.
std::vector<std::pair<std::size_t, std::size_t>> alignLines(const std::vector<std::size_t>& original,
                                                            const std::vector<std::size_t>& translated);

} // namespace vexlor
