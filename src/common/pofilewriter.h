#pragma once

#include "exchange/poentries.h"

#include <QByteArray>
#include <QString>

#include <vector>

namespace vexlor {

struct PoFileText {
    bool ok = false;
    QByteArray bytes;
    QString error;
};

// The PO file of a script's entries, in UTF-8, as gettext's own library writes it: a header entry
// (charset, generator, and `language` when it is not empty), then every entry untranslated with
// `referencePath` and its lines as references and its script lines as extracted comments.
// The texts of `entries` are UTF-8. Nothing is written to disk here: the caller writes the bytes.
PoFileText poFileText(const std::vector<PoEntry>& entries, const QString& referencePath, const QString& language);

} // namespace vexlor
