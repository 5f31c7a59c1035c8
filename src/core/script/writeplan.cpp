#include "script/writeplan.h"

#include "script/grammar.h"

namespace vexlor {

namespace {

constexpr std::string_view kCrLf = "\r\n";

// The lines of a view text, each of which ends in CR LF; none when one does not.
std::optional<std::vector<std::string_view>> viewLines(std::string_view text) {
    std::vector<std::string_view> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t end = text.find(kCrLf, start);
        if (end == std::string_view::npos)
            return std::nullopt;
        lines.push_back(text.substr(start, end - start));
        start = end + kCrLf.size();
    }
    return lines;
}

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
        // Stretches that follow each other in the same text become one: an unchanged file with
        // CR LF ends is a single segment.
        if (!m_segments.empty()) {
            WriteSegment& last = m_segments.back();
            if (last.original == original && last.bytes.data() + last.bytes.size() == bytes.data()) {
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

std::optional<std::vector<WriteSegment>> planScriptWrite(std::string_view source, std::string_view loadedView,
                                                         std::string_view currentView,
                                                         const std::vector<LiteralReplacement>& replacements) {
    const std::vector<std::string_view> sourceLines = splitLines(source);
    const auto loaded = viewLines(loadedView);
    const auto current = viewLines(currentView);
    if (!loaded || !current || loaded->size() != sourceLines.size() || current->size() != sourceLines.size())
        return std::nullopt;

    Plan plan;
    std::size_t next = 0; // the first replacement not yet used
    for (std::size_t i = 0; i < sourceLines.size(); ++i) {
        const std::string_view src = sourceLines[i];
        const std::string_view cur = (*current)[i];
        const std::string_view org = (*loaded)[i];
        const std::size_t lineNumber = i + 1;
        const std::size_t srcEnd = static_cast<std::size_t>(src.data() - source.data()) + src.size();
        const std::size_t breakEnd =
            i + 1 < sourceLines.size() ? static_cast<std::size_t>(sourceLines[i + 1].data() - source.data()) : source.size();
        const std::string_view lineBreak = source.substr(srcEnd, breakEnd - srcEnd);
        const std::size_t curStart = static_cast<std::size_t>(cur.data() - currentView.data());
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
                    if (aligned)
                        plan.add(true, source.substr(static_cast<std::size_t>(srcPieces[k].data() - source.data()) - 1, 1),
                                 lineNumber);
                    else
                        plan.add(false, currentView.substr(static_cast<std::size_t>(piece.data() - currentView.data()) - 1, 1),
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
                    ++next;
                } else if (next < replacements.size() && replacements[next].offset < offset + piece.size()) {
                    return std::nullopt;
                } else if (aligned && piece == orgPieces[k]) {
                    plan.add(true, srcPieces[k], lineNumber);
                } else {
                    plan.add(false, piece, lineNumber);
                }
            }
        }
        if (lineBreak == kCrLf) {
            plan.add(true, lineBreak, lineNumber);
        } else {
            plan.add(false, kCrLf, lineNumber);
        }
    }
    if (next != replacements.size())
        return std::nullopt;
    return plan.take();
}

} // namespace vexlor
