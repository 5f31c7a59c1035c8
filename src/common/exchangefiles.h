#pragma once

#include "common/codepage.h"

#include "core/exchange/glsimport.h"

#include <QString>

#include <string_view>

namespace vexlor {

// A file beside the script, the extension of the script's file name replaced (or added) by
// `extension` (".po", ".pot").
QString besideScript(const QString& script, const QString& extension);

// Reads a GLS file. A byte-order mark (UTF-8, UTF-16) says which encoding a translator's editor
// saved it in; without one it is in the script's code page.
Utf8DecodeResult readGlsFile(const QString& path, const QString& scriptCodePage);

// The first record of a merge whose text holds a character the code page cannot write,
// described with its GLS line; empty when every record fits.
QString unwritableRecord(const MergeResult& merged, const QString& codePage);

} // namespace vexlor
