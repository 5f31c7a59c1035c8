#pragma once

#include <QByteArray>
#include <QString>

namespace vexlor {

struct PoCharset {
    bool ok = false;
    QByteArray name; // as a PO header declares it
    QString error;
};

// The name under which a PO file in `codePage` declares its charset, one that gettext's tools
// know. Refused: a page they have no name for, and one whose bytes could be taken for the quotes,
// backslashes and line breaks of the PO syntax (stateful or not ASCII-compatible pages).
PoCharset poCharsetOf(const QString& codePage);

// The code page a PO file's declared charset names, as gettext's tools read it: the Windows
// pages where gettext's CPnnn is one (CP874, CP949 and CP950 are other pages to ICU, which would
// read a Thai NBSP as a tone mark); any other name as it is.
QString codePageOfPoCharset(const QString& charset);

} // namespace vexlor
