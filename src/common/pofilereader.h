#pragma once

#include "core/exchange/poimport.h"

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <vector>

namespace vexlor {

struct PoFileRead {
    bool ok = false;
    // The charset the header declares; empty when it declares none.
    QString charset;
    // Every entry but the header, in the order of the file, its texts converted to UTF-8.
    std::vector<PoTranslation> entries;
    // Where the header names a charset other than UTF-8 but every text is valid UTF-8 as well:
    // the entries whose msgctxt or msgid would then read otherwise, as they read in UTF-8. What
    // a header that lies about its charset is found by.
    std::vector<PoKeyReading> utf8Keys;
    // On failure, what went wrong ("line 12: ..."); the caller names the file.
    QString error;
    std::size_t errorLine = 0;
};

// Reads a PO file through gettext's own library. A file that does not parse is refused with the
// first error and its line; so is a text that does not decode in the charset of its header, and
// what the library would read otherwise than an editor shows it: lines that end in CR only, a
// msgctxt or msgid it would cut short at a NUL. A UTF-8 byte-order mark is taken off first. A
// translation it would cut short at a NUL keeps the NUL, for the import to refuse.
PoFileRead readPoFile(const QString& path);
// The same for the bytes of a PO file.
PoFileRead readPoBytes(QByteArray bytes);

} // namespace vexlor
