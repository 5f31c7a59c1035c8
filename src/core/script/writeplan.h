#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vexlor {

// One stretch of a script file about to be written: either bytes exactly as they were read,
// or UTF-8 text that still has to be encoded in the script's code page.
struct WriteSegment {
    bool original = false;
    std::string_view bytes;
    // The script line (from 1) it belongs to, for naming a character that cannot be written.
    std::size_t line = 0;
};

// A literal's new text, as the GLS merge puts it in: `offset` and `length` locate the literal's
// contents in the current view text.
struct LiteralReplacement {
    std::size_t offset = 0;
    std::size_t length = 0;
    std::string_view text;
};

// How to write the current view text back over the file it was loaded from, so that nothing
// the user did not change is re-encoded: a line whose text is as loaded is written as the bytes
// read, and in a changed line every piece between quotes that is as loaded is too. Every line,
// changed or not, ends as it did in the file (CR LF, LF or a lone CR), and a last line without a
// break gets none. `source` is the file's bytes (without a byte-order mark), `loadedView` the
// view text they gave, `currentView` the view text now, every line of both followed by CR LF;
// editing never changes the number of lines nor the quotes of a line, and in the code pages this
// is used for a quote byte is never part of another character, so line n of the view is line n
// of the file and its k-th quote the line's k-th 0x22 byte. `replacements`, sorted by offset, put
// new texts in place of whole literals of `currentView`; one that equals the literal as loaded
// keeps its bytes as well.
// None when the file's lines do not line up with the view's; the caller then encodes it all.
// The segments point into the three texts and the replacements' texts.
std::optional<std::vector<WriteSegment>> planScriptWrite(std::string_view source, std::string_view loadedView,
                                                         std::string_view currentView,
                                                         const std::vector<LiteralReplacement>& replacements = {});

// How to write `replacements` into the file they were planned for with nothing else changed, line
// ends included: every byte of `source` as it is, but the contents of each replaced literal.
// `viewText` is the view text `source` gave, every line followed by CR LF, and `replacements`,
// sorted by offset, locate whole literals of it; as for planScriptWrite, line n of the view is
// line n of the file and its k-th quote the line's k-th quote byte. A replacement equal to the
// literal keeps its bytes. None when a replaced line does not line up with the file's.
std::optional<std::vector<WriteSegment>> planInPlaceWrite(std::string_view source, std::string_view viewText,
                                                          const std::vector<LiteralReplacement>& replacements);

// `viewText` with `replacements`, sorted by offset, in place of the literals they locate.
std::string withReplacements(std::string_view viewText, const std::vector<LiteralReplacement>& replacements);

// `viewText`, every line followed by CR LF, with the line breaks of `original` instead: the
// decoded text the view was loaded from, so that a file written whole keeps its line ends too.
// Each line ends as the same line of `original` did, a last line without a break gets none.
// None when the two do not have the same number of lines.
std::optional<std::string> withLineBreaksOf(std::string_view original, std::string_view viewText);

} // namespace vexlor
