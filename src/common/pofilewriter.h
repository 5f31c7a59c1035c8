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

// The PO file of a script's entries, in UTF-8, laid out as gettext's tools write it: a header entry
// (charset, generator, and `language` when it is not empty), then every entry untranslated with
// `referencePath` and its lines as references and its script lines as extracted comments.
// The texts of `entries` are UTF-8. Nothing is written to disk here: the caller writes the bytes.
PoFileText poFileText(const std::vector<PoEntry>& entries, const QString& referencePath, const QString& language);

// The time a PO file is made, as its header dates it ("2026-12-31 23:00+0000", in UTC): now, or,
// where the environment sets SOURCE_DATE_EPOCH to seconds since 1970, then, so that a build or a
// test gives the same bytes every time.
QByteArray poHeaderDate();

struct PoFileOptions {
    // The script's path as the references name it, in `charset`.
    QByteArray reference;
    // The header's Project-Id-Version and Last-Translator, in `charset`; the translator may be
    // empty, as gettext leaves a field it does not know.
    QByteArray project;
    QByteArray translator;
    // POT-Creation-Date and PO-Revision-Date; poHeaderDate() when empty.
    QByteArray date;
    QString language;
    // The charset the header declares, as gettext names it; the texts of the entries are in it.
    QByteArray charset = QByteArrayLiteral("UTF-8");
    // For any other charset: the code page whose bytes the texts are in.
    QString codePage;
    // One per entry, or none: every entry untranslated. A fuzzy one gets the flag, and its other
    // translations go into translator comments.
    const std::vector<PairedTranslation>* translations = nullptr;
};

// The same with translations, in any charset gettext declares.
PoFileText poFileText(const std::vector<PoEntry>& entries, const PoFileOptions& options);

} // namespace vexlor
