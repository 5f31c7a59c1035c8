#pragma once

#include "core/merge/scriptmerge.h"
#include "core/script/classifier.h"
#include "core/script/fragmentindex.h"

#include <cstddef>
#include <optional>
#include <string_view>
#include <vector>

namespace vexlor {

// One place a carry-over onto a new version left for the translator to look at: the literal it
// stands on, by its line and the quote that opens it, which no edit moves, and what to show
// there (more than one item where the translation joined lines whose sources changed).
struct ReviewMark {
    FragmentPlace place;
    std::vector<ReviewItem> items;
    // A changed source under a translation outweighs a new text on the same literal.
    ReviewKind kind() const;
};

// The places of a carry-over still to look at, for as long as the script stays open; in order.
class ReviewMarks {
public:
    // The marks for `review`, the review list of a merge whose result shows as `viewText` with
    // `spans` its literals (classifyViewText). A whole-line item stands on the line's first
    // literal; an item on a line without one has nowhere to stand and is left out. Items on one
    // literal make one mark.
    void set(std::string_view viewText, const std::vector<FragmentSpan>& spans, const std::vector<ReviewItem>& review);
    void clear() { m_marks.clear(); }
    bool empty() const { return m_marks.empty(); }
    const std::vector<ReviewMark>& marks() const { return m_marks; }
    // The marks of that kind.
    std::size_t count(ReviewKind kind) const;

    const ReviewMark* at(const FragmentPlace& place) const;
    // The first mark after `place` (forward) or before it; none past the last or the first.
    const ReviewMark* next(const FragmentPlace& place, bool forward) const;
    // False when no mark stood there.
    bool remove(const FragmentPlace& place);

private:
    std::vector<ReviewMark> m_marks;
};

} // namespace vexlor
