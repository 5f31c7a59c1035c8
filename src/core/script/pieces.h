#pragma once

#include "core/script/classifier.h"
#include "core/script/grammar.h"

#include <cstddef>
#include <string_view>
#include <vector>

namespace vexlor {

// One piece of a line: a view into the line. The last piece of every line carries the line
// break, which is not part of the line's text.
struct Piece {
    FragmentClass fragmentClass = FragmentClass::Code;
    std::string_view text;
    bool lineBreak = false;

    std::size_t size() const { return text.size() + (lineBreak ? kLineBreak.size() : 0); }
    // The same class and the same bytes, wherever they lie.
    friend bool operator==(const Piece&, const Piece&) = default;
};

// The lines of a classified view text cut into their pieces, as the batch tool prints them:
// code, quote, literal, quote, ..., code, then the break; a line without quotes is one piece of
// code, an invalid line one piece, and an empty line its break alone. The pieces come from the
// classes and spans the pass already gave, so the grammar is not run a second time.
class PieceReader final {
public:
    // `classified` is classifyViewText(viewText) with its spans collected; both must outlive
    // the reader.
    PieceReader(std::string_view viewText, const ClassifiedText& classified);

    // Appends the pieces of the next line to `out`: views into the view text. False once every
    // line has been read.
    bool nextLine(std::vector<Piece>& out);

private:
    void addPiece(std::vector<Piece>& out, FragmentClass c, std::size_t from, std::size_t to) const;

    std::string_view m_text;
    const ClassifiedText& m_classified;
    std::size_t m_lineStart = 0;
    std::size_t m_span = 0;
};

} // namespace vexlor
