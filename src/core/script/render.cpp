#include "core/script/render.h"

namespace vexlor {

RenderedScript renderScript(std::string_view source, const CommandLists& lists) {
    RenderedScript out;
    // Each line gains at most a CR LF, so this bounds the view's size.
    const std::size_t estimate = source.size() + source.size() / 16 + 2;
    out.text.reserve(estimate);
    out.classes.reserve(estimate);
    GrammarState state;
    std::vector<Piece> pieces;
    for (const std::string_view line : splitLines(source)) {
        pieces.clear();
        ParseLine(line, state, out.results, lists, pieces);
        for (const Piece& piece : pieces) {
            out.text.append(piece.text);
            if (piece.lineBreak)
                out.text.append(kLineBreak);
            out.classes.resize(out.classes.size() + piece.size(), piece.fragmentClass);
        }
    }
    return out;
}

} // namespace vexlor
