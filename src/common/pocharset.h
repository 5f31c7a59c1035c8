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

} // namespace vexlor
