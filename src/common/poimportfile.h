#pragma once

#include "common/pofilereader.h"
#include "common/scriptfile.h"

#include "core/exchange/poimport.h"

#include <QByteArray>
#include <QString>

#include <string_view>
#include <vector>

namespace vexlor {

struct PoImportBytes {
    bool ok = false;
    // The script's bytes with the translations in place; the file's own bytes when none changes it.
    QByteArray bytes;
    bool changed = false;
    // On failure, what the PO file holds that the script cannot ("line 7: ..."); the caller names
    // the PO file.
    QString error;
};

// Where a PO entry stands, for a message: "line 12", or its text when the line is not known.
QString poEntryPlace(const PoTranslation& entry);

// The control character a plan refused, for a message: "a NUL character", "the control character U+0007".
QString controlCharacterName(char c);

// Why `plan`, which did not succeed, refuses a translation for `script`: the PO entry, what its
// translation holds, and the script's line ("line 7: the translation holds a line break, which
// would split line 3 of s.txt"). The caller names the PO file.
QString poImportRefusal(const PoImportPlan& plan, const std::vector<PoTranslation>& catalog, const QString& script);

// The refusal of a PO file whose header names another charset than the one its texts are in, as
// the scripts' messages show: those they lack are all there once the file is read as UTF-8. Empty
// when nothing shows it.
QString poCharsetMismatch(const PoFileRead& po, const PoMessageKeys& messages);

// The first translation `plan` would put in that `codePage` cannot hold, named by its PO line
// ("line 7: the character ... in the translation cannot be written in ..."); empty when all fit.
QString unwritableTranslation(const PoImportPlan& plan, const std::vector<PoTranslation>& catalog,
                              const QString& codePage);

// The bytes of `file` once `plan` (made over `file.viewText` with `catalog`) is carried out: every
// byte as it was read, line ends included, but the replaced texts, encoded in the script's code
// page. `sourceText` is the script as it was decoded, in UTF-8 with its own line ends, for a code
// page whose bytes cannot be kept piece by piece: then the whole text is encoded anew, and refused
// when the page would not give back the file's own bytes for the text as it was. A translation
// with a character the code page cannot hold is refused with its PO line.
PoImportBytes poImportBytes(const ScriptFile& file, std::string_view sourceText, const PoImportPlan& plan,
                            const std::vector<PoTranslation>& catalog);

} // namespace vexlor
