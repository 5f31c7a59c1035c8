/*
 * Carries edits made on a CR LF view text back to the source file's own bytes, as a list of
 * segments taken from the source or from new text. Both planners walk source and view lines in
 * step, use up the replacements in ascending offset order, and give no plan when lines or
 * replacements do not match up. One compares a loaded with a current view; the other copies
 * everything but the replaced literals. The segments are views, so the texts they point into must
 * outlive the plan. Two further helpers build whole strings instead.
 */
#include "writeplan.h"

#include <cstring>

namespace vexlor {

namespace {

// The lines of a view text, one at a time; each ends in CR LF.
class ViewLines {
public:
    explicit ViewLines(std::string_view text) : m_text(text) {}
    bool done() const { return m_at >= m_text.size(); }
    // The next line without its break; false when the text does not end in CR LF.
    bool next(std::string_view& line) {
        const void* found = std::memchr(m_text.data() + m_at, '\n', m_text.size() - m_at);
        // Also reached at the end of the text, where no bytes are left to search: a view with
        // fewer lines than the source fails here.
        if (found == nullptr)
            return false;
        const auto lf = static_cast<std::size_t>(static_cast<const char*>(found) - m_text.data());
        // An LF at the line's very start has no CR of its own; the byte before it would belong to
        // the previous line or lie before the text.
        if (lf == m_at || m_text[lf - 1] != '\r')
            return false;
        line = m_text.substr(m_at, lf - 1 - m_at);
        m_at = lf + 1;
        return true;
    }

private:
    std::string_view m_text;
    std::size_t m_at = 0;
};

// The lines of a file as the loader splits them (CR LF, LF or a lone CR), with their breaks.
class SourceLines {
public:
    explicit SourceLines(std::string_view text) : m_text(text) {}
    bool done() const { return m_at >= m_text.size(); }
    // Call only while done() is false, or the remaining size wraps. For "a\rb\r\n" the first call
    // finds the LF at 4 and the CR at 1 and gives "a" with a lone CR; the second reuses that LF,
    // finds the CR at 3 and takes both bytes as the break.
    void next(std::string_view& line, std::string_view& lineBreak) {
        const std::size_t size = m_text.size();
        // The next LF is looked for again only once it is passed, so CR-only files stay linear.
        if (m_lf < m_at || m_lf == kUnknown) {
            const void* found = std::memchr(m_text.data() + m_at, '\n', size - m_at);
            m_lf = found == nullptr ? size : static_cast<std::size_t>(static_cast<const char*>(found) - m_text.data());
        }
        const void* cr = std::memchr(m_text.data() + m_at, '\r', m_lf - m_at);
        std::size_t end = m_lf;
        std::size_t after = m_lf < size ? m_lf + 1 : size;
        if (cr != nullptr) {
            end = static_cast<std::size_t>(static_cast<const char*>(cr) - m_text.data());
            // If a lone CR is the last byte, m_lf equals size and this gives size + 1. The substr
            // below clips the break to the CR, and done() holds because it tests with >=.
            after = end + 1 == m_lf ? m_lf + 1 : end + 1;
        }
        line = m_text.substr(m_at, end - m_at);
        lineBreak = m_text.substr(end, after - end);
        m_at = after;
    }

private:
    // Means no search was made yet, unlike m_lf == size, which means that no LF is left.
    static constexpr std::size_t kUnknown = static_cast<std::size_t>(-1);
    std::string_view m_text;
    std::size_t m_at = 0;
    std::size_t m_lf = kUnknown;
};

// A line with n quotes gives n + 1 pieces, so odd indices lie after an opening quote: mes "Hi";
// gives [mes ], [Hi], [;]. Backslashes are not looked at. Empty pieces are kept, and their data()
// still points into the line, which the planners need to work out offsets.
std::vector<std::string_view> splitAtQuotes(std::string_view line) {
    std::vector<std::string_view> pieces;
    std::size_t start = 0;
    for (std::size_t quote = line.find('"'); quote != std::string_view::npos; quote = line.find('"', start)) {
        pieces.push_back(line.substr(start, quote - start));
        start = quote + 1;
    }
    pieces.push_back(line.substr(start));
    return pieces;
}

class Plan {
public:
    void add(bool original, std::string_view bytes, std::size_t line) {
        if (bytes.empty())
            return;
        // Stretches that follow each other in the same text become one: an unchanged file is a
        // single segment.
        if (!m_segments.empty()) {
            WriteSegment& last = m_segments.back();
            if (last.original == original && last.bytes.data() + last.bytes.size() == bytes.data()) {
                // The joined segment keeps the line number of its first stretch.
                last.bytes = std::string_view(last.bytes.data(), last.bytes.size() + bytes.size());
                return;
            }
        }
        m_segments.push_back(WriteSegment{original, bytes, line});
    }
    std::vector<WriteSegment> take() { return std::move(m_segments); }

private:
    std::vector<WriteSegment> m_segments;
};

} // namespace

// Replacement offsets count in currentView, from the byte after an opening quote. With source mes
// "Hi"; and an LF, both views alike and a replacement {5, 2, Yo}, the plan is three segments: the
// source up to and including the opening quote, the new Yo, then the source from the closing quote
// through its LF.
std::optional<std::vector<WriteSegment>> planScriptWrite(std::string_view source, std::string_view loadedView,
                                                         std::string_view currentView,
                                                         const std::vector<LiteralReplacement>& replacements) {
    SourceLines sourceLines(source);
    ViewLines loadedLines(loadedView);
    ViewLines currentLines(currentView);

    Plan plan;
    std::size_t next = 0; // the first replacement not yet used
    for (std::size_t lineNumber = 1; !sourceLines.done(); ++lineNumber) {
        std::string_view src;
        std::string_view lineBreak;
        std::string_view org;
        std::string_view cur;
        sourceLines.next(src, lineBreak);
        // Lines are paired by number, so a view that has gained or lost a line gives no plan.
        if (!loadedLines.next(org) || !currentLines.next(cur))
            return std::nullopt;
        const std::size_t curStart = static_cast<std::size_t>(cur.data() - currentView.data());
        // The end is included because an empty piece after a quote that closes the line starts
        // exactly there.
        const bool replaced = next < replacements.size() && replacements[next].offset <= curStart + cur.size();

        if (!replaced && cur == org) {
            plan.add(true, src, lineNumber);
        } else {
            const std::vector<std::string_view> curPieces = splitAtQuotes(cur);
            const std::vector<std::string_view> orgPieces = splitAtQuotes(org);
            const std::vector<std::string_view> srcPieces = splitAtQuotes(src);
            // Should the decoder ever have made or swallowed a quote, the line is encoded anew.
            const bool aligned = curPieces.size() == orgPieces.size() && orgPieces.size() == srcPieces.size();
            for (std::size_t k = 0; k < curPieces.size(); ++k) {
                const std::string_view piece = curPieces[k];
                if (k > 0) {
                    // The quote is the byte just before piece k. Taken from the source, it joins
                    // the source stretches beside it.
                    if (aligned)
                        plan.add(true,
                                 source.substr(static_cast<std::size_t>(srcPieces[k].data() - source.data()) - 1, 1),
                                 lineNumber);
                    else
                        plan.add(false,
                                 currentView.substr(static_cast<std::size_t>(piece.data() - currentView.data()) - 1, 1),
                                 lineNumber);
                }
                const auto offset = static_cast<std::size_t>(piece.data() - currentView.data());
                if (next < replacements.size() && replacements[next].offset == offset) {
                    // A merge replaces a literal's whole contents, nothing less.
                    if (k % 2 == 0 || replacements[next].length != piece.size())
                        return std::nullopt;
                    // A record that brings back the text as it was loaded keeps its bytes too.
                    if (aligned && replacements[next].text == piece && piece == orgPieces[k])
                        plan.add(true, srcPieces[k], lineNumber);
                    else
                        plan.add(false, replacements[next].text, lineNumber);
                    // One replacement at most is used per piece; a second at the same offset is
                    // refused at a later piece or by the final check.
                    ++next;
                } else if (next < replacements.size() && replacements[next].offset < offset + piece.size()) {
                    // The replacement starts inside this piece, or at an offset already passed
                    // because the list is out of order.
                    return std::nullopt;
                } else if (aligned && piece == orgPieces[k]) {
                    // On a changed line, each piece that still reads as loaded keeps its source
                    // bytes.
                    plan.add(true, srcPieces[k], lineNumber);
                } else {
                    plan.add(false, piece, lineNumber);
                }
            }
        }
        // The line's own break, whatever it is, and none after a last line that had none.
        plan.add(true, lineBreak, lineNumber);
    }
    // Catches views with more lines than the source and replacements past the last line. An empty
    // source needs empty views and no replacements.
    if (!loadedLines.done() || !currentLines.done() || next != replacements.size())
        return std::nullopt;
    return plan.take();
}

// Here viewText is the source's view before the replacements, and nothing but literals may change.
// To replace only B in mes "A","B"; the offset is 9: the literal at 5 is passed over, source bytes
// 0 to 8 are copied, the new text follows, and copying resumes at byte 10, the closing quote.
std::optional<std::vector<WriteSegment>> planInPlaceWrite(std::string_view source, std::string_view viewText,
                                                          const std::vector<LiteralReplacement>& replacements) {
    SourceLines sourceLines(source);
    ViewLines viewLines(viewText);
    Plan plan;
    std::size_t next = 0;
    for (std::size_t lineNumber = 1; !sourceLines.done(); ++lineNumber) {
        std::string_view src;
        std::string_view lineBreak;
        std::string_view view;
        sourceLines.next(src, lineBreak);
        if (!viewLines.next(view))
            return std::nullopt;
        const auto viewStart = static_cast<std::size_t>(view.data() - viewText.data());
        if (next < replacements.size() && replacements[next].offset <= viewStart + view.size()) {
            const std::vector<std::string_view> viewPieces = splitAtQuotes(view);
            const std::vector<std::string_view> srcPieces = splitAtQuotes(src);
            // Literals are found in the source by piece index, so the counts must agree; there is
            // no falling back to the view's text.
            if (viewPieces.size() != srcPieces.size())
                return std::nullopt;
            // The line up to the replaced piece, then the new text, then on from its closing quote.
            std::size_t copied = static_cast<std::size_t>(src.data() - source.data());
            for (std::size_t k = 1; k < viewPieces.size() && next < replacements.size(); k += 2) {
                const LiteralReplacement& replacement = replacements[next];
                const auto offset = static_cast<std::size_t>(viewPieces[k].data() - viewText.data());
                // It starts before this literal but matched no earlier one, so it points into
                // code, inside a literal or at one already replaced.
                if (replacement.offset < offset)
                    return std::nullopt;
                // It belongs to a later literal, or to none, which the check after the loop finds.
                if (replacement.offset != offset)
                    continue;
                if (replacement.length != viewPieces[k].size())
                    return std::nullopt;
                ++next;
                // Counts as used, but copied stays put, so the next stretch takes the literal's
                // source bytes along.
                if (replacement.text == viewPieces[k])
                    continue;
                const auto at = static_cast<std::size_t>(srcPieces[k].data() - source.data());
                plan.add(true, source.substr(copied, at - copied), lineNumber);
                plan.add(false, replacement.text, lineNumber);
                copied = at + srcPieces[k].size();
            }
            // A replacement that starts on this line but at no literal of it.
            if (next < replacements.size() && replacements[next].offset <= viewStart + view.size())
                return std::nullopt;
            // Without a break, lineBreak is empty but still points at the end of the source, so
            // the subtraction holds.
            const auto lineEnd = static_cast<std::size_t>(lineBreak.data() - source.data()) + lineBreak.size();
            plan.add(true, source.substr(copied, lineEnd - copied), lineNumber);
        } else {
            // The break directly follows the line in the source, so one view spans both.
            plan.add(true, std::string_view(src.data(), src.size() + lineBreak.size()), lineNumber);
        }
    }
    if (!viewLines.done() || next != replacements.size())
        return std::nullopt;
    return plan.take();
}

// Pairs lines by number and ignores the original's text: "a\nb" with the view "x\r\ny\r\n" gives
// "x\ny". Differing line counts give nothing.
std::optional<std::string> withLineBreaksOf(std::string_view original, std::string_view viewText) {
    SourceLines originalLines(original);
    ViewLines viewLines(viewText);
    std::string out;
    // Enough for the whole result, as no source break is longer than the view's CR LF.
    out.reserve(viewText.size());
    while (!originalLines.done()) {
        std::string_view unused;
        std::string_view lineBreak;
        std::string_view line;
        originalLines.next(unused, lineBreak);
        if (!viewLines.next(line))
            return std::nullopt;
        out.append(line);
        out.append(lineBreak);
    }
    if (!viewLines.done())
        return std::nullopt;
    return out;
}

// The replacements must be sorted, lie within the text and not overlap, since the gap before each
// is found by subtraction.
std::string withReplacements(std::string_view viewText, const std::vector<LiteralReplacement>& replacements) {
    std::string text;
    text.reserve(viewText.size());
    std::size_t from = 0;
    for (const LiteralReplacement& replacement : replacements) {
        text.append(viewText.substr(from, replacement.offset - from));
        text.append(replacement.text);
        from = replacement.offset + replacement.length;
    }
    text.append(viewText.substr(from));
    return text;
}

} // namespace vexlor
