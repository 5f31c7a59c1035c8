/*
 * Turns review items, given by line and literal, into marks on fragment places and answers
 * questions about them. set() does the matching in one forward walk and leaves m_marks sorted by
 * place with one mark a place. The lookups are binary searches that depend on that order, and
 * remove() keeps it. Pointers handed out lead into m_marks and hold only until the next set() or
 * remove().
 */
#include "reviewmarks.h"

#include <algorithm>

namespace vexlor {

namespace {

bool placeBefore(const ReviewMark& mark, const FragmentPlace& place) {
    return mark.place < place;
}

} // namespace

void ReviewMarks::set(std::string_view viewText, const std::vector<FragmentSpan>& spans,
                      const std::vector<ReviewItem>& review) {
    // Old marks go first, so an empty review list leaves none.
    m_marks.clear();
    std::vector<const ReviewItem*> items;
    items.reserve(review.size());
    for (const ReviewItem& item : review)
        items.push_back(&item);
    // Kept in the order of the list within a line, so that the first item on a literal wins.
    std::stable_sort(items.begin(), items.end(),
                     [](const ReviewItem* a, const ReviewItem* b) { return a->line < b->line; });

    // One walk over the text and the spans together, line by line.
    std::size_t span = 0;
    // lineStart and line move together and never go back, which works because the items are sorted
    // by line. The spans must be in order of their start for the same reason.
    std::size_t lineStart = 0;
    std::size_t line = 1;
    for (const ReviewItem* item : items) {
        // Lines count from 1, so 0 names no line and the item gets no mark.
        if (item->line == 0)
            continue;
        while (line < item->line && lineStart < viewText.size()) {
            const std::size_t lf = viewText.find('\n', lineStart);
            lineStart = lf == std::string_view::npos ? viewText.size() : lf + 1;
            ++line;
        }
        // The text ended before this line. The items that follow are on the same line or later
        // ones, so none of them can match either.
        if (line != item->line)
            break;
        while (span < spans.size() && spans[span].start < lineStart)
            ++span;
        // An item for the whole line is put on the line's first literal.
        const std::size_t wanted = item->literal == kWholeLine ? 0 : item->literal;
        const std::size_t lineEnd = std::min(viewText.find('\n', lineStart), viewText.size());
        // A copy, so that `span` stays at the line's first literal and the next item on the same
        // line counts from there again.
        std::size_t k = span;
        for (std::size_t n = 0; n < wanted && k < spans.size() && spans[k].start < lineEnd; ++n)
            ++k;
        // The line has too few literals: an item for literal 2 on a line with two of them, 0 and
        // 1, is dropped.
        if (k >= spans.size() || spans[k].start >= lineEnd)
            continue;
        const FragmentPlace place = placeOf(viewText, lineStart, static_cast<std::int32_t>(line - 1),
                                            static_cast<std::size_t>(spans[k].start) - 1);
        m_marks.push_back(ReviewMark{place, {*item}});
    }
    // Items on one line may name their literals in any order. Sorting by place brings equal places
    // side by side, as the joining below needs, and being stable it keeps the items' order.
    std::stable_sort(m_marks.begin(), m_marks.end(),
                     [](const ReviewMark& a, const ReviewMark& b) { return a.place < b.place; });
    // One mark a literal, with every item that stands on it.
    std::vector<ReviewMark> joined;
    joined.reserve(m_marks.size());
    for (ReviewMark& mark : m_marks) {
        if (!joined.empty() && joined.back().place == mark.place)
            joined.back().items.push_back(std::move(mark.items.front()));
        else
            joined.push_back(std::move(mark));
    }
    m_marks = std::move(joined);
}

ReviewKind ReviewMark::kind() const {
    // One changed source outweighs any number of new texts on the same literal.
    const bool changed = std::any_of(items.begin(), items.end(), [](const ReviewItem& item) {
        return item.kind == ReviewKind::SourceChanged;
    });
    return changed ? ReviewKind::SourceChanged : ReviewKind::New;
}

std::size_t ReviewMarks::count(ReviewKind kind) const {
    // Counts marks, not items: a literal with both kinds counts once, as SourceChanged.
    return static_cast<std::size_t>(
        std::count_if(m_marks.begin(), m_marks.end(), [kind](const ReviewMark& m) { return m.kind() == kind; }));
}

const ReviewMark* ReviewMarks::at(const FragmentPlace& place) const {
    const auto it = std::lower_bound(m_marks.begin(), m_marks.end(), place, placeBefore);
    return it != m_marks.end() && it->place == place ? &*it : nullptr;
}

const ReviewMark* ReviewMarks::next(const FragmentPlace& place, bool forward) const {
    if (forward) {
        // upper_bound skips a mark on the place itself, so stepping from a marked literal moves
        // on. The place need not carry a mark, and the search does not wrap round at the end.
        const auto it = std::upper_bound(m_marks.begin(), m_marks.end(), place,
                                         [](const FragmentPlace& p, const ReviewMark& m) { return p < m.place; });
        return it == m_marks.end() ? nullptr : &*it;
    }
    // The first mark not before the place; the one in front of it is the nearest earlier mark,
    // unless this is already the first.
    const auto it = std::lower_bound(m_marks.begin(), m_marks.end(), place, placeBefore);
    return it == m_marks.begin() ? nullptr : &*std::prev(it);
}

bool ReviewMarks::remove(const FragmentPlace& place) {
    const auto it = std::lower_bound(m_marks.begin(), m_marks.end(), place, placeBefore);
    if (it == m_marks.end() || !(it->place == place))
        return false;
    // The mark goes with every item on it.
    m_marks.erase(it);
    return true;
}

} // namespace vexlor
