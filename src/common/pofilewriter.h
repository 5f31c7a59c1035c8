#pragma once

#include "core/exchange/poentries.h"
#include "core/exchange/potranslation.h"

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

struct PoFileOptions {
    // The script's path as the references name it, in `charset`.
    QByteArray reference;
    QString language;
    // The charset the header declares, as gettext names it; the texts of the entries are in it.
    QByteArray charset = QByteArrayLiteral("UTF-8");
    // One per entry, or none: every entry untranslated. A fuzzy one gets the flag, and its other
    // translations go into translator comments.
    const std::vector<PairedTranslation>* translations = nullptr;
};

// The same with translations, in any charset gettext declares.
PoFileText poFileText(const std::vector<PoEntry>& entries, const PoFileOptions& options);

} // namespace vexlor
