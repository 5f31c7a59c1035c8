#include "linealign.h"

#include <algorithm>
#include <cstddef>
#include <unordered_map>

namespace vexlor {

namespace {

constexpr std::size_t kNoEntry = static_cast<std::size_t>(-1);

// Beyond this many edits a search gives up looking for the best split of a range, so that two
// scripts far apart still align in time near linear in their size. Such a range is then cut at
// the lines that stand once on each side, in the longest run in order of them (an NPC's header
// is such a line) when most of them are in it, or else where the search got furthest; what
// aligns there is a long common subsequence, not always the longest.
constexpr std::ptrdiff_t kMaxCost = 1024;

// Myers' O(ND) difference in linear space: each range is split at the middle of a shortest edit
// path and both halves are aligned alone.
class LineAligner {
public:
    LineAligner(const std::vector<std::size_t>& a, const std::vector<std::size_t>& b,
                std::vector<std::pair<std::size_t, std::size_t>>& pairs)
        : m_a(a), m_b(b), m_pairs(pairs) {}

    void align(std::ptrdiff_t aLo, std::ptrdiff_t aHi, std::ptrdiff_t bLo, std::ptrdiff_t bHi) {
        while (aLo < aHi && bLo < bHi && at(m_a, aLo) == at(m_b, bLo))
            match(aLo++, bLo++);
        std::ptrdiff_t suffix = 0;
        while (aLo < aHi - suffix && bLo < bHi - suffix && at(m_a, aHi - suffix - 1) == at(m_b, bHi - suffix - 1))
            ++suffix;
        std::ptrdiff_t x = 0;
        std::ptrdiff_t y = 0;
        if (aLo < aHi - suffix && bLo < bHi - suffix) {
            const Split found = split(aLo, aHi - suffix, bLo, bHi - suffix, x, y);
            const bool cut = found == Split::TooCostly && alignAtUniqueLines(aLo, aHi - suffix, bLo, bHi - suffix);
            // x < 0: the search got nowhere to split at.
            if (!cut && found != Split::None && x >= 0) {
                align(aLo, x, bLo, y);
                align(x, aHi - suffix, y, bHi - suffix);
            }
        }
        for (std::ptrdiff_t i = suffix; i > 0; --i)
            match(aHi - i, bHi - i);
    }

private:
    static std::size_t at(const std::vector<std::size_t>& v, std::ptrdiff_t i) {
        return v[static_cast<std::size_t>(i)];
    }
    void match(std::ptrdiff_t i, std::ptrdiff_t j) {
        m_pairs.emplace_back(static_cast<std::size_t>(i), static_cast<std::size_t>(j));
    }

    // Aligns the lines that stand once in each side of the range, the longest run of them in the
    // same order on both, and the ranges between them; false when there is none, or when it holds
    // less than half of those lines.
    bool alignAtUniqueLines(std::ptrdiff_t aLo, std::ptrdiff_t aHi, std::ptrdiff_t bLo, std::ptrdiff_t bHi) {
        struct Seen {
            std::ptrdiff_t inA = 0;
            std::ptrdiff_t inB = 0;
            std::ptrdiff_t b = 0;
        };
        std::unordered_map<std::size_t, Seen> seen;
        seen.reserve(static_cast<std::size_t>(aHi - aLo));
        for (std::ptrdiff_t i = aLo; i < aHi; ++i)
            ++seen[at(m_a, i)].inA;
        for (std::ptrdiff_t j = bLo; j < bHi; ++j) {
            if (const auto it = seen.find(at(m_b, j)); it != seen.end()) {
                ++it->second.inB;
                it->second.b = j;
            }
        }
        // Those lines in the order of a; the longest run increasing in b, by patience sorting.
        std::vector<std::pair<std::ptrdiff_t, std::ptrdiff_t>> unique;
        for (std::ptrdiff_t i = aLo; i < aHi; ++i)
            if (const Seen& s = seen[at(m_a, i)]; s.inA == 1 && s.inB == 1)
                unique.emplace_back(i, s.b);
        if (unique.empty())
            return false;
        std::vector<std::size_t> tails;
        std::vector<std::size_t> previous(unique.size(), kNoEntry);
        for (std::size_t u = 0; u < unique.size(); ++u) {
            const auto pile =
                std::lower_bound(tails.begin(), tails.end(), unique[u].second,
                                 [&unique](std::size_t t, std::ptrdiff_t b) { return unique[t].second < b; });
            if (pile != tails.begin())
                previous[u] = *(pile - 1);
            if (pile == tails.end())
                tails.push_back(u);
            else
                *pile = u;
        }
        std::vector<std::size_t> run;
        for (std::size_t u = tails.back(); u != kNoEntry; u = previous[u])
            run.push_back(u);
        // Unique lines mostly out of order (lines shuffled) say little of how the rest aligns.
        if (run.size() * 2 < unique.size())
            return false;
        std::reverse(run.begin(), run.end());
        for (const std::size_t u : run) {
            align(aLo, unique[u].first, bLo, unique[u].second);
            match(unique[u].first, unique[u].second);
            aLo = unique[u].first + 1;
            bLo = unique[u].second + 1;
        }
        align(aLo, aHi, bLo, bHi);
        return true;
    }

    enum class Split { Found, None, TooCostly };

    // Where to split a range that has no common first or last line: None when nothing in it
    // aligns; TooCostly past kMaxCost edits, with where the search got furthest (-1 for nowhere).
    Split split(std::ptrdiff_t aLo, std::ptrdiff_t aHi, std::ptrdiff_t bLo, std::ptrdiff_t bHi, std::ptrdiff_t& splitA,
                std::ptrdiff_t& splitB) {
        const std::ptrdiff_t n = aHi - aLo;
        const std::ptrdiff_t m = bHi - bLo;
        const std::ptrdiff_t maxD = (n + m + 1) / 2;
        const std::ptrdiff_t offset = maxD;
        const auto length = static_cast<std::size_t>(2 * maxD + 2);
        m_forward.assign(length, -1);
        m_backward.assign(length, -1);
        const auto v = [offset](std::vector<std::ptrdiff_t>& array, std::ptrdiff_t k) -> std::ptrdiff_t& {
            return array[static_cast<std::size_t>(offset + k)];
        };
        v(m_forward, 1) = 0;
        v(m_backward, 1) = 0;
        const std::ptrdiff_t delta = n - m;
        const bool front = delta % 2 != 0;
        std::ptrdiff_t k1start = 0, k1end = 0, k2start = 0, k2end = 0;
        std::ptrdiff_t bestX = 0, bestY = 0;
        for (std::ptrdiff_t d = 0; d < maxD; ++d) {
            if (d > kMaxCost) {
                const bool somewhere = bestX + bestY > 0 && bestX + bestY < n + m;
                splitA = somewhere ? aLo + bestX : -1;
                splitB = somewhere ? bLo + bestY : -1;
                return Split::TooCostly;
            }
            for (std::ptrdiff_t k1 = -d + k1start; k1 <= d - k1end; k1 += 2) {
                std::ptrdiff_t x1 = (k1 == -d || (k1 != d && v(m_forward, k1 - 1) < v(m_forward, k1 + 1)))
                                      ? v(m_forward, k1 + 1)
                                      : v(m_forward, k1 - 1) + 1;
                std::ptrdiff_t y1 = x1 - k1;
                while (x1 < n && y1 < m && at(m_a, aLo + x1) == at(m_b, bLo + y1)) {
                    ++x1;
                    ++y1;
                }
                v(m_forward, k1) = x1;
                if (x1 > n) {
                    k1end += 2;
                } else if (y1 > m) {
                    k1start += 2;
                } else {
                    if (x1 + y1 > bestX + bestY) {
                        bestX = x1;
                        bestY = y1;
                    }
                    const std::ptrdiff_t k2 = delta - k1;
                    if (front && offset + k2 >= 0 && offset + k2 < static_cast<std::ptrdiff_t>(length)
                        && v(m_backward, k2) != -1 && x1 >= n - v(m_backward, k2)) {
                        splitA = aLo + x1;
                        splitB = bLo + y1;
                        return Split::Found;
                    }
                }
            }
            for (std::ptrdiff_t k2 = -d + k2start; k2 <= d - k2end; k2 += 2) {
                std::ptrdiff_t x2 = (k2 == -d || (k2 != d && v(m_backward, k2 - 1) < v(m_backward, k2 + 1)))
                                      ? v(m_backward, k2 + 1)
                                      : v(m_backward, k2 - 1) + 1;
                std::ptrdiff_t y2 = x2 - k2;
                while (x2 < n && y2 < m && at(m_a, aHi - x2 - 1) == at(m_b, bHi - y2 - 1)) {
                    ++x2;
                    ++y2;
                }
                v(m_backward, k2) = x2;
                if (x2 > n) {
                    k2end += 2;
                } else if (y2 > m) {
                    k2start += 2;
                } else if (!front) {
                    const std::ptrdiff_t k1 = delta - k2;
                    if (offset + k1 >= 0 && offset + k1 < static_cast<std::ptrdiff_t>(length)
                        && v(m_forward, k1) != -1) {
                        const std::ptrdiff_t x1 = v(m_forward, k1);
                        if (x1 >= n - x2) {
                            splitA = aLo + x1;
                            splitB = bLo + x1 - k1;
                            return Split::Found;
                        }
                    }
                }
            }
        }
        return Split::None;
    }

    const std::vector<std::size_t>& m_a;
    const std::vector<std::size_t>& m_b;
    std::vector<std::pair<std::size_t, std::size_t>>& m_pairs;
    std::vector<std::ptrdiff_t> m_forward;
    std::vector<std::ptrdiff_t> m_backward;
};

} // namespace

std::vector<std::pair<std::size_t, std::size_t>> alignLines(const std::vector<std::size_t>& original,
                                                            const std::vector<std::size_t>& translated) {
    std::vector<std::pair<std::size_t, std::size_t>> pairs;
    LineAligner aligner(original, translated, pairs);
    aligner.align(0, static_cast<std::ptrdiff_t>(original.size()), 0, static_cast<std::ptrdiff_t>(translated.size()));
    return pairs;
}

namespace {

// Lines that agree in a row, to pick up again after a difference; so many that a line common
// everywhere ("}") does not pick up on its own.
constexpr std::size_t kRun = 3;

std::size_t runCode(const std::vector<std::size_t>& v, std::size_t at) {
    std::size_t h = 0;
    for (std::size_t k = 0; k < kRun; ++k)
        h = (h ^ v[at + k]) * 0x100000001B3u + k;
    return h;
}

bool sameRun(const std::vector<std::size_t>& a, std::size_t x, const std::vector<std::size_t>& b, std::size_t y) {
    for (std::size_t k = 0; k < kRun; ++k)
        if (a[x + k] != b[y + k])
            return false;
    return true;
}

// alignLines over a stretch of each, its pairs moved to where the stretches start.
void alignStretch(const std::vector<std::size_t>& a, std::size_t aFrom, std::size_t aTo,
                  const std::vector<std::size_t>& b, std::size_t bFrom, std::size_t bTo,
                  std::vector<std::pair<std::size_t, std::size_t>>& pairs) {
    if (aFrom == aTo || bFrom == bTo)
        return;
    const std::vector<std::size_t> x(a.begin() + static_cast<std::ptrdiff_t>(aFrom),
                                     a.begin() + static_cast<std::ptrdiff_t>(aTo));
    const std::vector<std::size_t> y(b.begin() + static_cast<std::ptrdiff_t>(bFrom),
                                     b.begin() + static_cast<std::ptrdiff_t>(bTo));
    for (const auto& [i, j] : alignLines(x, y))
        pairs.emplace_back(aFrom + i, bFrom + j);
}

} // namespace

std::vector<std::pair<std::size_t, std::size_t>> alignSimilarLines(const std::vector<std::size_t>& a,
                                                                   const std::vector<std::size_t>& b) {
    std::vector<std::pair<std::size_t, std::size_t>> pairs;
    std::unordered_map<std::size_t, std::size_t> ahead;
    std::size_t i = 0;
    std::size_t j = 0;
    while (i < a.size() && j < b.size()) {
        if (a[i] == b[j]) {
            pairs.emplace_back(i++, j++);
            continue;
        }
        // The nearest place both pick up again, looked for close by first.
        std::size_t x = kNoEntry;
        std::size_t y = kNoEntry;
        for (const std::size_t window : {std::size_t{256}, std::size_t{8192}}) {
            ahead.clear();
            for (std::size_t at = j; at + kRun <= b.size() && at < j + window; ++at)
                ahead.try_emplace(runCode(b, at), at);
            std::size_t best = kNoEntry;
            for (std::size_t at = i; at + kRun <= a.size() && at < i + window && at - i < best; ++at) {
                const auto found = ahead.find(runCode(a, at));
                if (found == ahead.end() || !sameRun(a, at, b, found->second))
                    continue;
                if (const std::size_t cost = (at - i) + (found->second - j); cost < best) {
                    best = cost;
                    x = at;
                    y = found->second;
                }
            }
            if (x != kNoEntry)
                break;
        }
        if (x == kNoEntry) {
            alignStretch(a, i, a.size(), b, j, b.size(), pairs);
            return pairs;
        }
        alignStretch(a, i, x, b, j, y, pairs);
        i = x;
        j = y;
    }
    return pairs;
}

} // namespace vexlor
