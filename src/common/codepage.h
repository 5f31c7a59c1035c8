#pragma once

#include "common/codepageconverter.h"
#include "common/fileio.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace vexlor {

// The UTF-8 byte-order mark, which is no part of a text.
inline constexpr char kUtf8Mark[] = "\xEF\xBB\xBF";

// Core text is UTF-8 in string views; this is where it becomes a QString. Not through
// QString::fromUtf8 (nor fromStdString) alone: it drops a U+FEFF that opens the text, which in a
// piece of a script is a character like any other.
QString fromUtf8(std::string_view text);

// The code page a script is read and written in. An empty name stands for the system's.
QString systemCodePageName();
QString effectiveCodePage(const QString& setting);
bool isKnownCodePage(const QString& name);
// The legacy pages the window offers besides the system default.
QStringList commonCodePages();
// Those of them in which `bytes` read cleanly, as text (no NUL byte).
QStringList decodingCodePages(const QByteArray& bytes);

// The bytes of `text` in a code page, or nothing when a character has none there or reads
// back as another; and the text of `bytes`, or nothing when they are not valid there. For
// callers that need the conversion alone, without a message.
std::optional<QByteArray> encodeStrictly(QStringView text, const QString& codePage);
std::optional<QString> decodeStrictly(QByteArrayView bytes, const QString& codePage);

struct DecodeResult {
    bool ok = false;
    QString text;
    QString error;
    // When the bytes do not decode: the other offered pages they read cleanly in.
    QStringList readsAs;
    // The text began with a byte-order mark, which is not part of the text; saving puts it back.
    bool byteOrderMark = false;
};

// Decodes a whole script. A byte sequence that is not valid in the code page is refused
// with a message naming the code page and the line; nothing is substituted.
DecodeResult decodeText(const QByteArray& bytes, const QString& codePage);

// The same as DecodeResult, the text as UTF-8.
struct Utf8DecodeResult {
    bool ok = false;
    std::string text;
    QString error;
    QStringList readsAs;
    bool byteOrderMark = false;
};

// Decodes as decodeText does, with its verdicts and messages, straight to UTF-8: UTF-8 is
// checked and taken as it is, a page of one byte per character goes through a table made from
// the page's own decoder, and any other page (or bytes that do not read) through decodeText.
Utf8DecodeResult decodeToUtf8(const QByteArray& bytes, const QString& codePage);

// Whether the page's decoder reads every byte alone, as one character or as an error.
bool isSingleBytePage(const QString& codePage);

// Whether `bytes` are UTF-8 as Qt's decoder accepts it: no overlong form, no surrogate, nothing
// past U+10FFFF, no sequence cut short.
bool isStrictUtf8(std::string_view bytes);

struct EncodeResult {
    bool ok = false;
    QByteArray bytes;
    QString error;
};

// Encodes texts in one code page and refuses what does not decode back to the same text: some
// encoders (Qt's own Latin-1 one) put "?" for a character they lack and report nothing.
class CodePageWriter final {
public:
    explicit CodePageWriter(const QString& codePage);

    // Appends the bytes of `text`; false, appending nothing, when a character cannot be written.
    bool append(QStringView text, QByteArray& out);
    // The same for UTF-8 text; ASCII the page holds as itself is copied without converting.
    bool appendUtf8(std::string_view text, QByteArray& out);
    // Where the first character that cannot be written starts, or -1.
    qsizetype firstUnwritable(QStringView text);
    // That character described for a message ("the character "Ж" (U+0416)"); empty when all fit.
    QString describeUnwritable(QStringView text);

private:
    QString m_codePage;
    // Where a NUL byte marks binary data on reading, a NUL character is not written.
    bool m_refusesNul = false;
    // One converter for every piece: making one for each character made long texts slow.
    CodePageConverter m_converter;
    // Which ASCII characters are their own byte in this page, both ways; found on first use.
    std::optional<std::array<bool, 128>> m_asciiAsItself;
};

// Whether a file in this code page can be written back piece by piece, the bytes of what did not
// change kept as read: quotes and line breaks are the bytes 0x22, 0x0D and 0x0A both ways and no
// state carries from one character to the next, so those bytes are never part of other characters.
bool keepsUnchangedBytes(const QString& codePage);

// Encodes a text; a character the code page cannot hold is refused with its line.
EncodeResult encodeText(const QString& text, const QString& codePage, bool byteOrderMark = false);
// The size in bytes of a UTF-8 text in the code page; 0 when it cannot hold the text.
std::size_t encodedLength(std::string_view utf8, const QString& codePage);

// The first character of `text` the code page has no bytes for, described; empty when all fit.
QString unwritableCharacter(const QString& text, const QString& codePage);

// Reads a whole file and decodes it.
Utf8DecodeResult readTextFile(const QString& path, const QString& codePage);

} // namespace vexlor
