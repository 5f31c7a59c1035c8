#include "pieces.h"

#include <algorithm>

namespace vexlor {

PieceReader::PieceReader(std::string_view viewText, const ClassifiedText& classified)
    : m_text(viewText), m_classified(classified) {}

void PieceReader::addPiece(std::vector<Piece>& out, FragmentClass c, std::size_t from, std::size_t to) const {
    out.push_back(Piece{c, m_text.substr(from, to - from)});
}

bool PieceReader::nextLine(std::vector<Piece>& out) {
    if (m_lineStart >= m_text.size())
        return false;
    // A line ends at LF, and a CR just before it belongs to the break, as the pass reads it.
    const std::size_t begin = m_lineStart;
    const std::size_t lf = std::min(m_text.find('\n', begin), m_text.size());
    const std::size_t end = (lf > begin && lf < m_text.size() && m_text[lf - 1] == '\r') ? lf - 1 : lf;
    m_lineStart = lf + 1;

    // The pass gave the comment, from its "//" to the break, a class of its own.
    const FragmentClass* const classes = m_classified.classes.data();
    const auto cut =
        static_cast<std::size_t>(std::find(classes + begin, classes + end, FragmentClass::Comment) - classes);
    if (begin < cut && classes[begin] == FragmentClass::InvalidLine) {
        addPiece(out, FragmentClass::InvalidLine, begin, cut);
    } else {
        // Every literal of the line is a span; the code and the quotes lie between them.
        const std::vector<FragmentSpan>& spans = m_classified.fragments;
        std::size_t at = begin;
        bool quoted = false;
        for (; m_span < spans.size() && spans[m_span].start < cut; ++m_span) {
            const std::size_t open = spans[m_span].start - 1;
            const std::size_t close = spans[m_span].start + spans[m_span].length;
            addPiece(out, FragmentClass::Code, at, open);
            addPiece(out, FragmentClass::QuoteMark, open, open + 1);
            addPiece(out, spans[m_span].fragmentClass, open + 1, close);
            addPiece(out, FragmentClass::QuoteMark, close, close + 1);
            at = close + 1;
            quoted = true;
        }
        if (quoted || begin < end)
            addPiece(out, FragmentClass::Code, at, cut);
    }
    if (cut < end)
        out.push_back(Piece{FragmentClass::Comment, m_text.substr(cut, end - cut), true});
    else
        out.push_back(Piece{FragmentClass::Code, {}, true});
    return true;
}

} // namespace vexlor
