#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <string_view>

namespace vexlor {

// Core text is UTF-8 in string views; this is where it becomes a QString.
inline QString fromUtf8(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// The code page a script is read and written in. An empty name stands for the system's.
QString systemCodePageName();
QString effectiveCodePage(const QString& setting);
bool isKnownCodePage(const QString& name);
// The legacy pages the window offers besides the system default.
QStringList commonCodePages();

struct DecodeResult {
    bool ok = false;
    QString text;
    QString error;
    // The text began with a byte-order mark, which is not part of the text; saving puts it back.
    bool byteOrderMark = false;
};

// Decodes a whole script. A byte sequence that is not valid in the code page is refused
// with a message naming the code page and the line; nothing is substituted.
DecodeResult decodeText(const QByteArray& bytes, const QString& codePage);

struct EncodeResult {
    bool ok = false;
    QByteArray bytes;
    QString error;
};

// Encodes a text; a character the code page cannot hold is refused with its line.
EncodeResult encodeText(const QString& text, const QString& codePage, bool byteOrderMark = false);

// The first character of `text` the code page has no bytes for, described; empty when all fit.
QString unwritableCharacter(const QString& text, const QString& codePage);

// Writes a whole file through a temporary one that replaces it only when complete; the
// failure's description, or empty on success. A failed write leaves the old file as it was.
QString writeWholeFile(const QString& path, const QByteArray& bytes);

// Reads a whole file; a missing file, a folder and a read failure are errors.
bool readFileBytes(const QString& path, QByteArray& bytes, QString& error);
// Reads a whole file and decodes it.
DecodeResult readTextFile(const QString& path, const QString& codePage);

} // namespace vexlor
