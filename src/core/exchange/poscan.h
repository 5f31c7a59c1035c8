#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace vexlor {

// One entry of a PO file as its bytes show it: what gettext's library knows of every message but
// does not tell.
struct PoScannedEntry {
    // The 1-based line of its msgid keyword.
    std::size_t line = 0;
    // The domain it belongs to, as its directive names it; "messages" before any.
    std::string domain;
    // Where the library ends a text at its first NUL (a NUL byte, or an escape such as "\0"):
    // in the msgctxt or msgid, and in the msgstr (of a plural entry, msgstr[0]).
    bool nulInKey = false;
    bool nulInTranslation = false;
    // The flags of its last "#," line ("fuzzy", "c-format", "ignore-color-leak"), in their order:
    // gettext's reader, too, takes that line's flags alone.
    std::vector<std::string> flags = {};
};

struct PoScan {
    // Every msgid keyword outside a "#|" comment, obsolete ones included, in the order of the file.
    std::vector<PoScannedEntry> entries;
    // The line of the first text that holds a NUL; 0 when none does.
    std::size_t nulLine = 0;
    // The line of the first comment that a CR alone seems to end before more PO syntax: an editor
    // shows that on a line of its own, but gettext reads it as part of the comment. 0 when none.
    std::size_t crInCommentLine = 0;
};

// Reads the bytes of a PO file as gettext's lexer does: lines end in LF only, a backslash before
// a line end joins the lines, and in `charset` (the header's) a double-byte East Asian character
// whose second byte is a quote or a backslash is one character, not PO syntax. What does not
// parse is skipped: the library refuses that file anyway.
PoScan scanPoFile(std::string_view bytes, std::string_view charset);

} // namespace vexlor
