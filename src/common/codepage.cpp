#include "codepage.h"

#include "codepageconverter.h"
#include "fileio.h"

#include <algorithm>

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
    CodePageConverter converter(codePage);
    qsizetype start = 0;
    while (start <= bytes.size()) {
        qsizetype end = start;
        while (end < bytes.size() && bytes[end] != '\n' && bytes[end] != '\r')
            ++end;
        if (!converter.decode(QByteArrayView(bytes).sliced(start, end - start)))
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
    // CP932, CP949, ...: the names the system's own conversions know them by.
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
    return CodePageConverter(name).isValid();
}

QStringList commonCodePages() {
    // Every Windows ANSI page, Latin-1, the East Asian pages and UTF-8.
    return {QStringLiteral("windows-874"),  QStringLiteral("windows-1250"), QStringLiteral("windows-1251"),
            QStringLiteral("windows-1252"), QStringLiteral("windows-1253"), QStringLiteral("windows-1254"),
            QStringLiteral("windows-1255"), QStringLiteral("windows-1256"), QStringLiteral("windows-1257"),
            QStringLiteral("windows-1258"), QStringLiteral("ISO-8859-1"),   QStringLiteral("CP949"),
            QStringLiteral("Shift_JIS"),    QStringLiteral("GBK"),          QStringLiteral("Big5"),
            QStringLiteral("UTF-8")};
}

QStringList decodingCodePages(const QByteArray& bytes) {
    QStringList pages;
    if (bytes.contains('\0'))
        return pages;
    for (const QString& page : commonCodePages()) {
        if (CodePageConverter(page).decode(bytes))
            pages << page;
    }
    return pages;
}

std::optional<QByteArray> encodeStrictly(QStringView text, const QString& codePage) {
    CodePageConverter converter(codePage);
    std::optional<QByteArray> bytes = converter.encode(text);
    if (!bytes)
        return std::nullopt;
    const std::optional<QString> back = converter.decode(*bytes, true);
    if (!back || *back != text)
        return std::nullopt;
    return bytes;
}

std::optional<QString> decodeStrictly(QByteArrayView bytes, const QString& codePage) {
    return CodePageConverter(codePage).decode(bytes);
}

DecodeResult decodeText(const QByteArray& bytes, const QString& codePage) {
    DecodeResult result;
    if (!isKnownCodePage(codePage)) {
        result.error = QStringLiteral("unknown code page \"%1\"").arg(codePage);
        return result;
    }
    // No script holds a NUL byte; in a page where ASCII is itself, one means binary data (or a
    // UTF-16 file), which a single-byte page would otherwise take for text.
    if (const qsizetype nul = bytes.indexOf('\0'); nul >= 0 && keepsUnchangedBytes(codePage)) {
        result.error = QStringLiteral("line %1 holds a NUL byte: this is not a %2 text file")
                           .arg(lineOfByte(bytes, nul))
                           .arg(codePage);
        return result;
    }
    CodePageConverter converter(codePage);
    std::optional<QString> text = converter.decode(bytes);
    if (!text) {
        result.error = QStringLiteral("line %1 is not valid %2 text").arg(firstBadLine(bytes, codePage)).arg(codePage);
        // Nothing is guessed, but the pages it would read in are named, for the user to choose.
        result.readsAs = decodingCodePages(bytes);
        result.readsAs.removeIf([&codePage](const QString& page) { return page.compare(codePage, Qt::CaseInsensitive) == 0; });
        if (!result.readsAs.isEmpty())
            result.error += QStringLiteral("; it reads cleanly as %1").arg(result.readsAs.join(QStringLiteral(", ")));
        return result;
    }
    result.text = std::move(*text);
    result.byteOrderMark = bytes.startsWith("\xEF\xBB\xBF") && converter.isUtf8();
    result.ok = true;
    return result;
}

namespace {

QString codePointOf(QStringView character) {
    const QList<uint> points = character.toUcs4();
    const uint cp = points.isEmpty() ? 0 : points.first();
    return QString::number(cp, 16).toUpper().rightJustified(4, QLatin1Char('0'));
}

qsizetype characterWidth(QStringView text, qsizetype i) {
    return (text.at(i).isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) ? 2 : 1;
}

} // namespace

CodePageWriter::CodePageWriter(const QString& codePage)
    : m_codePage(codePage), m_refusesNul(keepsUnchangedBytes(codePage)), m_converter(codePage) {}

bool CodePageWriter::append(QStringView text, QByteArray& out) {
    if (!m_converter.isValid())
        return false;
    // What is written must read back, and a NUL byte reads as binary data there.
    if (m_refusesNul && text.contains(QChar(0)))
        return false;
    const std::optional<QByteArray> bytes = m_converter.encode(text);
    if (!bytes)
        return false;
    const std::optional<QString> back = m_converter.decode(*bytes, true);
    if (!back || *back != text)
        return false;
    out += *bytes;
    return true;
}

bool CodePageWriter::appendUtf8(std::string_view text, QByteArray& out) {
    if (!m_asciiAsItself) {
        std::array<bool, 128> same{};
        QByteArray bytes;
        for (char16_t c = 0; c < 128; ++c) {
            bytes.clear();
            same[c] = append(QStringView(&c, 1), bytes) && bytes == QByteArray(1, static_cast<char>(c));
        }
        m_asciiAsItself = same;
    }
    const auto& same = *m_asciiAsItself;
    if (std::all_of(text.begin(), text.end(), [&same](char c) {
            const auto b = static_cast<unsigned char>(c);
            return b < 128 && same[b];
        })) {
        out.append(text.data(), static_cast<qsizetype>(text.size()));
        return true;
    }
    return append(fromUtf8(text), out);
}

qsizetype CodePageWriter::firstUnwritable(QStringView text) {
    QByteArray scratch;
    for (qsizetype i = 0; i < text.size();) {
        const qsizetype width = characterWidth(text, i);
        scratch.clear();
        if (!append(text.sliced(i, width), scratch))
            return i;
        i += width;
    }
    return -1;
}

QString CodePageWriter::describeUnwritable(QStringView text) {
    const qsizetype at = firstUnwritable(text);
    if (at < 0)
        return {};
    const QStringView character = text.sliced(at, characterWidth(text, at));
    return QStringLiteral("the character \"%1\" (U+%2)").arg(character.toString(), codePointOf(character));
}

bool keepsUnchangedBytes(const QString& codePage) {
    CodePageConverter converter(codePage);
    // Seven-bit pages that switch state with escape sequences or shifts would put those around a
    // piece written alone; their quote and line-break bytes alone do not show it.
    if (!converter.isValid() || converter.isStateful())
        return false;
    const QByteArray structural("\"\r\n");
    return converter.encode(QString::fromLatin1(structural)) == structural
        && converter.decode(structural) == QString::fromLatin1(structural);
}

EncodeResult encodeText(const QString& text, const QString& codePage, bool byteOrderMark) {
    EncodeResult result;
    if (!isKnownCodePage(codePage)) {
        result.error = QStringLiteral("unknown code page \"%1\"").arg(codePage);
        return result;
    }
    CodePageWriter writer(codePage);
    // A stateless encoder writes no mark of its own; the mark is the encoded U+FEFF.
    const QString full = byteOrderMark ? QChar(0xFEFF) + text : text;
    if (writer.append(full, result.bytes)) {
        result.ok = true;
        return result;
    }
    result.bytes.clear();
    const qsizetype at = writer.firstUnwritable(full);
    if (at < 0) {
        result.error = QStringLiteral("the text cannot be written in %1").arg(codePage);
        return result;
    }
    const QByteArray before = QStringView(full).first(at).toUtf8();
    const int line = lineOfByte(before, before.size());
    const QStringView character = QStringView(full).sliced(at, characterWidth(full, at));
    result.error = QStringLiteral("the character \"%1\" (U+%2) on line %3 cannot be written in %4")
                       .arg(character.toString(), codePointOf(character))
                       .arg(line)
                       .arg(codePage);
    return result;
}

QString unwritableCharacter(const QString& text, const QString& codePage) {
    CodePageWriter writer(codePage);
    const QString problem = writer.describeUnwritable(text);
    if (problem.isEmpty())
        return {};
    return QStringLiteral("%1 cannot be written in %2").arg(problem, codePage);
}

DecodeResult readTextFile(const QString& path, const QString& codePage) {
    DecodeResult result;
    QByteArray bytes;
    if (!readFileBytes(path, bytes, result.error, QStringLiteral("the script")))
        return result;
    return decodeText(bytes, codePage);
}

} // namespace vexlor
