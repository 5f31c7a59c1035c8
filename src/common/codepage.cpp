#include "codepage.h"

#include "common/codepageconverter.h"
#include "common/fileio.h"

#include <QStringDecoder>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>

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

QString fromUtf8(std::string_view text) {
    if (!text.starts_with(kUtf8Mark))
        return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
    QStringDecoder decoder(QStringConverter::Utf8,
                           QStringConverter::Flag::Stateless | QStringConverter::Flag::ConvertInitialBom);
    return decoder.decode(QByteArrayView(text.data(), static_cast<qsizetype>(text.size())));
}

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
    QString codeset = QString::fromLatin1(nl_langinfo(CODESET));
    // Under the C locale the codeset is plain ASCII; Qt reads such a system as UTF-8, and
    // refusing every accented letter there would help nobody.
    if (codeset.isEmpty() || codeset == QLatin1String("ANSI_X3.4-1968")
        || codeset.compare(QLatin1String("US-ASCII"), Qt::CaseInsensitive) == 0 || !isKnownCodePage(codeset))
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
    const std::optional<QString> back = converter.decode(*bytes);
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
    // The file's own mark is no part of its text; a U+FEFF anywhere else is.
    const bool mark = converter.isUtf8() && bytes.startsWith(kUtf8Mark);
    std::optional<QString> text = converter.decode(QByteArrayView(bytes).sliced(mark ? sizeof(kUtf8Mark) - 1 : 0));
    if (!text) {
        result.error = QStringLiteral("line %1 is not valid %2 text").arg(firstBadLine(bytes, codePage)).arg(codePage);
        // Nothing is guessed, but the pages it would read in are named, for the user to choose.
        result.readsAs = decodingCodePages(bytes);
        result.readsAs.removeIf([&codePage](const QString& page) {
            return page.compare(codePage, Qt::CaseInsensitive) == 0;
        });
        if (!result.readsAs.isEmpty())
            result.error += QStringLiteral("; it reads cleanly as %1").arg(result.readsAs.join(QStringLiteral(", ")));
        return result;
    }
    result.text = std::move(*text);
    result.byteOrderMark = mark;
    result.ok = true;
    return result;
}

namespace {

// What each byte of a page of one byte per character reads as, in UTF-8; a length of 0 is a
// byte the page does not map (or a NUL, which no script holds).
struct ByteTable {
    std::array<std::array<char, 4>, 256> utf8{};
    std::array<std::uint8_t, 256> length{};
    // Every byte from 1 to 127 reads as the same ASCII character.
    bool asciiAsItself = false;
};

// The code point a decoded piece is, when it is exactly one.
std::optional<char32_t> singleCodePoint(const QString& text) {
    if (text.size() == 1 && !text.at(0).isSurrogate())
        return text.at(0).unicode();
    if (text.size() == 2 && text.at(0).isHighSurrogate() && text.at(1).isLowSurrogate())
        return QChar::surrogateToUcs4(text.at(0), text.at(1));
    return std::nullopt;
}

bool decodesCleanly(CodePageConverter& converter, const QByteArray& bytes, QString* text = nullptr) {
    const std::optional<QString> decoded = converter.decode(bytes);
    if (text && decoded)
        *text = *decoded;
    return decoded.has_value();
}

// The table of a page whose decoder reads each byte alone: every byte is one character or an
// error whatever stands beside it. Multi-byte pages show it by a byte that fails alone but reads
// with the next; stateful ones are left out by keepsUnchangedBytes.
std::unique_ptr<ByteTable> makeByteTable(const QString& codePage) {
    if (!keepsUnchangedBytes(codePage))
        return nullptr;
    CodePageConverter converter(codePage);
    if (!converter.isValid())
        return nullptr;
    auto table = std::make_unique<ByteTable>();
    std::array<QString, 256> alone;
    QByteArray valid;
    for (int b = 0; b < 256; ++b) {
        const QByteArray byte(1, static_cast<char>(b));
        if (!decodesCleanly(converter, byte, &alone[b])) {
            for (int next = 0; next < 256; ++next) {
                if (decodesCleanly(converter, byte + static_cast<char>(next)))
                    return nullptr;
            }
            continue;
        }
        const std::optional<char32_t> point = singleCodePoint(alone[b]);
        if (!point)
            return nullptr;
        valid += static_cast<char>(b);
        if (b == 0)
            continue;
        const QByteArray utf8 = alone[b].toUtf8();
        std::memcpy(table->utf8[b].data(), utf8.constData(), static_cast<std::size_t>(utf8.size()));
        table->length[b] = static_cast<std::uint8_t>(utf8.size());
    }
    // Every pair of bytes that read alone must read as the two characters.
    QByteArray pairs;
    QString expected;
    for (const char first : valid) {
        for (const char second : valid) {
            pairs += first;
            pairs += second;
            expected += alone[static_cast<unsigned char>(first)];
            expected += alone[static_cast<unsigned char>(second)];
        }
    }
    QString decoded;
    if (!decodesCleanly(converter, pairs, &decoded) || decoded != expected)
        return nullptr;
    table->asciiAsItself = true;
    for (int b = 1; b < 128; ++b)
        table->asciiAsItself =
            table->asciiAsItself && table->length[b] == 1 && table->utf8[b][0] == static_cast<char>(b);
    return table;
}

// Made once per code page; null for a page that is not one byte per character.
const ByteTable* byteTable(const QString& codePage) {
    static std::mutex mutex;
    static std::map<QString, std::unique_ptr<ByteTable>> tables;
    const std::lock_guard lock(mutex);
    auto found = tables.find(codePage);
    if (found == tables.end())
        found = tables.emplace(codePage, makeByteTable(codePage)).first;
    return found->second.get();
}

constexpr std::uint64_t kLowBits = 0x0101010101010101ULL;
constexpr std::uint64_t kHighBits = 0x8080808080808080ULL;

// Eight bytes of ASCII with no NUL among them.
bool isPlainAscii(const char* p) {
    std::uint64_t word;
    std::memcpy(&word, p, 8);
    return ((word | ((word - kLowBits) & ~word)) & kHighBits) == 0;
}

// False, writing nothing, when a byte has no character in the table.
bool decodeByTable(const ByteTable& table, std::string_view bytes, std::string& out) {
    const char* const begin = bytes.data();
    const char* const end = begin + bytes.size();
    // Runs of ASCII, which most pages read as itself, are passed eight bytes at a time; other
    // bytes eight at a time without a branch each.
    const bool skipAscii = table.asciiAsItself;
    std::size_t size = 0;
    bool unmapped = false;
    const char* p = begin;
    const auto measure = [&](const char* upTo) {
        for (; p < upTo; ++p) {
            const std::uint8_t length = table.length[static_cast<unsigned char>(*p)];
            size += length;
            unmapped |= length == 0;
        }
    };
    while (end - p >= 8) {
        if (skipAscii && isPlainAscii(p)) {
            size += 8;
            p += 8;
            continue;
        }
        measure(p + 8);
    }
    measure(end);
    if (unmapped)
        return false;
    // Four bytes are copied for every character, whatever its length: room for the last one's.
    out.resize(size + 3);
    char* to = out.data();
    p = begin;
    const auto write = [&](const char* upTo) {
        for (; p < upTo; ++p) {
            const auto b = static_cast<unsigned char>(*p);
            std::memcpy(to, table.utf8[b].data(), 4);
            to += table.length[b];
        }
    };
    while (end - p >= 8) {
        if (skipAscii && isPlainAscii(p)) {
            const char* run = p + 8;
            while (end - run >= 8 && isPlainAscii(run))
                run += 8;
            std::memcpy(to, p, static_cast<std::size_t>(run - p));
            to += run - p;
            p = run;
            continue;
        }
        write(p + 8);
    }
    write(end);
    out.resize(size);
    return true;
}

// Strict UTF-8 as a state machine whose step is one shift: each byte's entry holds, for every
// state, the next state as the shift that finds that state's own field (six bits a state).
// Rejecting is the state 0, which no byte leaves.
namespace utf8state {
constexpr int kReject = 0, kAccept = 6, kOneMore = 12, kTwoMore = 18, kThreeMore = 24, kAfterE0 = 30, kAfterED = 36,
              kAfterF0 = 42, kAfterF4 = 48;

constexpr std::uint64_t entry(int b) {
    const auto in = [b](int low, int high) { return b >= low && b <= high; };
    std::uint64_t next = 0;
    const auto set = [&next](int from, int to) { next |= static_cast<std::uint64_t>(to) << from; };
    if (in(0x00, 0x7F))
        set(kAccept, kAccept);
    else if (in(0xC2, 0xDF))
        set(kAccept, kOneMore);
    else if (b == 0xE0)
        set(kAccept, kAfterE0);
    else if (b == 0xED)
        set(kAccept, kAfterED);
    else if (in(0xE1, 0xEF))
        set(kAccept, kTwoMore);
    else if (b == 0xF0)
        set(kAccept, kAfterF0);
    else if (b == 0xF4)
        set(kAccept, kAfterF4);
    else if (in(0xF1, 0xF3))
        set(kAccept, kThreeMore);
    if (in(0x80, 0xBF)) {
        set(kOneMore, kAccept);
        set(kTwoMore, kOneMore);
        set(kThreeMore, kTwoMore);
    }
    // Past the first byte, the ranges that keep out overlong forms, surrogates and code points
    // beyond U+10FFFF.
    if (in(0xA0, 0xBF))
        set(kAfterE0, kOneMore);
    if (in(0x80, 0x9F))
        set(kAfterED, kOneMore);
    if (in(0x90, 0xBF))
        set(kAfterF0, kTwoMore);
    if (in(0x80, 0x8F))
        set(kAfterF4, kTwoMore);
    return next;
}

constexpr std::array<std::uint64_t, 256> kTable = [] {
    std::array<std::uint64_t, 256> table{};
    for (int b = 0; b < 256; ++b)
        table[b] = entry(b);
    return table;
}();
} // namespace utf8state

} // namespace

bool isSingleBytePage(const QString& codePage) {
    return isKnownCodePage(codePage) && byteTable(codePage) != nullptr;
}

bool isStrictUtf8(std::string_view bytes) {
    using namespace utf8state;
    const char* p = bytes.data();
    const char* const end = p + bytes.size();
    std::uint64_t state = kAccept;
    const auto step = [&state](char c) { state = kTable[static_cast<unsigned char>(c)] >> (state & 63); };
    while (end - p >= 8) {
        // Scripts are mostly ASCII: eight bytes at a time between characters.
        std::uint64_t word;
        std::memcpy(&word, p, 8);
        if ((state & 63) == kAccept && (word & kHighBits) == 0) {
            p += 8;
            continue;
        }
        for (int i = 0; i < 8; ++i)
            step(p[i]);
        p += 8;
        if ((state & 63) == kReject)
            return false;
    }
    for (; p < end; ++p)
        step(*p);
    return (state & 63) == kAccept;
}

Utf8DecodeResult decodeToUtf8(const QByteArray& bytes, const QString& codePage) {
    Utf8DecodeResult result;
    const std::string_view view(bytes.constData(), static_cast<std::size_t>(bytes.size()));
    if (CodePageConverter(codePage).isUtf8()) {
        // Checked as Qt's decoder checks it, the file's own mark taken off. A NUL byte is refused below.
        if (view.find('\0') == std::string_view::npos && isStrictUtf8(view)) {
            result.ok = true;
            result.byteOrderMark = view.starts_with(kUtf8Mark);
            result.text.assign(view.substr(result.byteOrderMark ? sizeof(kUtf8Mark) - 1 : 0));
            return result;
        }
    } else if (const ByteTable* table = isKnownCodePage(codePage) ? byteTable(codePage) : nullptr) {
        if (decodeByTable(*table, view, result.text)) {
            result.ok = true;
            return result;
        }
    }
    // The other pages, and bytes that do not read, which the message needs decoding for anyway.
    DecodeResult decoded = decodeText(bytes, codePage);
    result.ok = decoded.ok;
    result.text = decoded.text.toStdString();
    result.error = std::move(decoded.error);
    result.readsAs = std::move(decoded.readsAs);
    result.byteOrderMark = decoded.byteOrderMark;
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
    const std::optional<QString> back = m_converter.decode(*bytes);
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

std::size_t encodedLength(std::string_view utf8, const QString& codePage) {
    const EncodeResult encoded =
        encodeText(QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size())), codePage);
    return encoded.ok ? static_cast<std::size_t>(encoded.bytes.size()) : 0;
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

Utf8DecodeResult readTextFile(const QString& path, const QString& codePage) {
    Utf8DecodeResult result;
    QByteArray bytes;
    if (!readFileBytes(path, bytes, result.error, QStringLiteral("the script")))
        return result;
    return decodeToUtf8(bytes, codePage);
}

} // namespace vexlor
