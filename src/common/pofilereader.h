#pragma once

#include "exchange/poimport.h"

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
    // On failure, what went wrong ("line 12: ..."); the caller names the file.
    QString error;
    std::size_t errorLine = 0;
};

// Reads a PO file through gettext's own library. A file that does not parse is refused with the
// first error and its line; so is a text that does not decode in the charset of its header.
PoFileRead readPoFile(const QString& path);

} // namespace vexlor
