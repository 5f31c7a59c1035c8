#include "codepage.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringDecoder>
#include <QStringEncoder>

#ifdef Q_OS_WIN
#include <windows.h>
#else
#include <langinfo.h>
#endif

namespace vexlor {

namespace {

// Line number (from 1) of byte `offset`, counting CR LF, LF and CR as one break each.
int lineOfByte(const QByteArray& bytes, qsizetype offset) {
    int line = 1;
    for (qsizetype i = 0; i < offset && i < bytes.size(); ++i) {
        if (bytes[i] == '\n' || (bytes[i] == '\r' && (i + 1 >= bytes.size() || bytes[i + 1] != '\n')))
            ++line;
    }
    return line;
}

// Finds the first line that does not decode on its own. Line breaks are ASCII and never part
// of a multi-byte sequence in the pages we offer, so each line can be decoded alone.
int firstBadLine(const QByteArray& bytes, const QString& codePage) {
    qsizetype start = 0;
    while (start <= bytes.size()) {
        qsizetype end = start;
        while (end < bytes.size() && bytes[end] != '\n' && bytes[end] != '\r')
            ++end;
        QStringDecoder decoder(codePage.toLatin1().constData(), QStringConverter::Flag::Stateless);
        const QString decoded = decoder.decode(QByteArrayView(bytes).sliced(start, end - start));
        Q_UNUSED(decoded);
        if (decoder.hasError())
            return lineOfByte(bytes, start);
        if (end >= bytes.size())
            break;
        start = end + 1;
    }
    return lineOfByte(bytes, bytes.size());
}

} // namespace

QString systemCodePageName() {
#ifdef Q_OS_WIN
    const UINT acp = GetACP();
    if (acp == CP_UTF8)
        return QStringLiteral("UTF-8");
    if (acp >= 1250 && acp <= 1258)
        return QStringLiteral("windows-%1").arg(acp);
    return QStringLiteral("CP%1").arg(acp);
#else
    const QString codeset = QString::fromLatin1(nl_langinfo(CODESET));
    // Under the C locale the codeset is plain ASCII; Qt reads such a system as UTF-8, and
    // refusing every accented letter there would help nobody.
    if (codeset.isEmpty() || codeset == QLatin1String("ANSI_X3.4-1968")
        || codeset.compare(QLatin1String("US-ASCII"), Qt::CaseInsensitive) == 0
        || !isKnownCodePage(codeset))
        return QStringLiteral("UTF-8");
    return codeset;
#endif
}

QString effectiveCodePage(const QString& setting) {
    const QString trimmed = setting.trimmed();
    return trimmed.isEmpty() ? systemCodePageName() : trimmed;
}

bool isKnownCodePage(const QString& name) {
    if (name.isEmpty())
        return false;
    const QByteArray latin = name.toLatin1();
    return QStringDecoder(latin.constData()).isValid() && QStringEncoder(latin.constData()).isValid();
}

QStringList commonCodePages() {
    return {QStringLiteral("windows-1250"), QStringLiteral("windows-1251"), QStringLiteral("windows-1252"),
            QStringLiteral("windows-1253"), QStringLiteral("windows-1254"), QStringLiteral("windows-1257"),
            QStringLiteral("CP949"),        QStringLiteral("Shift_JIS"),    QStringLiteral("GBK"),
            QStringLiteral("Big5"),         QStringLiteral("UTF-8")};
}

DecodeResult decodeText(const QByteArray& bytes, const QString& codePage) {
    DecodeResult result;
    if (!isKnownCodePage(codePage)) {
        result.error = QStringLiteral("unknown code page \"%1\"").arg(codePage);
        return result;
    }
    QStringDecoder decoder(codePage.toLatin1().constData(), QStringConverter::Flag::Stateless);
    result.text = decoder.decode(bytes);
    if (decoder.hasError()) {
        result.text.clear();
        result.error = QStringLiteral("line %1 is not valid %2 text").arg(firstBadLine(bytes, codePage)).arg(codePage);
        return result;
    }
    result.byteOrderMark = bytes.startsWith("\xEF\xBB\xBF") && decoder.name() != nullptr
        && QStringConverter::encodingForName(decoder.name()) == QStringConverter::Utf8;
    result.ok = true;
    return result;
}

namespace {

struct Unwritable {
    qsizetype index = -1;
    QString character;
    QString codePoint;
};

// The first character that does not fit, one code point at a time.
Unwritable findUnwritable(const QString& text, const QByteArray& codePage) {
    for (qsizetype i = 0; i < text.size();) {
        const qsizetype width = (text.at(i).isHighSurrogate() && i + 1 < text.size()) ? 2 : 1;
        const QString one = text.mid(i, width);
        QStringEncoder probe(codePage.constData(), QStringConverter::Flag::Stateless);
        const QByteArray encoded = probe.encode(one);
        Q_UNUSED(encoded);
        if (probe.hasError()) {
            const auto cp = static_cast<uint>(one.toUcs4().value(0));
            return {i, one, QString::number(cp, 16).toUpper().rightJustified(4, QLatin1Char('0'))};
        }
        i += width;
    }
    return {};
}

} // namespace

QString unwritableCharacter(const QString& text, const QString& codePage) {
    const Unwritable found = findUnwritable(text, codePage.toLatin1());
    if (found.index < 0)
        return {};
    return QStringLiteral("the character \"%1\" (U+%2) cannot be written in %3").arg(found.character, found.codePoint, codePage);
}

EncodeResult encodeText(const QString& text, const QString& codePage, bool byteOrderMark) {
    EncodeResult result;
    if (!isKnownCodePage(codePage)) {
        result.error = QStringLiteral("unknown code page \"%1\"").arg(codePage);
        return result;
    }
    const QByteArray name = codePage.toLatin1();
    QStringEncoder encoder(name.constData(), QStringConverter::Flag::Stateless);
    // A stateless encoder writes no mark of its own; the mark is the encoded U+FEFF.
    result.bytes = encoder.encode(byteOrderMark ? QChar(0xFEFF) + text : text);
    if (!encoder.hasError()) {
        result.ok = true;
        return result;
    }
    result.bytes.clear();
    const Unwritable found = findUnwritable(text, name);
    if (found.index < 0) {
        result.error = QStringLiteral("the text cannot be written in %1").arg(codePage);
        return result;
    }
    const QByteArray before = text.left(found.index).toUtf8();
    const int line = lineOfByte(before, before.size());
    result.error = QStringLiteral("the character \"%1\" (U+%2) on line %3 cannot be written in %4")
                       .arg(found.character, found.codePoint)
                       .arg(line)
                       .arg(codePage);
    return result;
}

QString writeWholeFile(const QString& path, const QByteArray& bytes) {
    QSaveFile file(path);
    // Never a half-written file, even where the file cannot be replaced by a rename.
    file.setDirectWriteFallback(false);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        return file.errorString();
    return {};
}

bool readFileBytes(const QString& path, QByteArray& bytes, QString& error) {
    const QFileInfo info(path);
    if (!info.exists()) {
        error = QStringLiteral("file not found");
        return false;
    }
    if (info.isDir()) {
        error = QStringLiteral("it is a folder, not a file");
        return false;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        error = file.errorString();
        return false;
    }
    bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        error = file.errorString();
        return false;
    }
    return true;
}

DecodeResult readTextFile(const QString& path, const QString& codePage) {
    DecodeResult result;
    QByteArray bytes;
    if (!readFileBytes(path, bytes, result.error))
        return result;
    return decodeText(bytes, codePage);
}

} // namespace vexlor
