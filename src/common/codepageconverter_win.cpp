// The Windows backend: Qt built without ICU knows only the Unicode encodings and Latin-1, so the
// legacy pages come from the system's own conversions.
#include "common/codepageconverter.h"

#include <QStringDecoder>
#include <QStringEncoder>

#include <algorithm>
#include <climits>

#include <windows.h>

namespace vexlor {

namespace {

struct NamedPage {
    const char* name;
    UINT page;
};

// The names the window offers, and the usual other names of the same pages.
constexpr NamedPage kNamedPages[] = {
    {"ISO-8859-1", 28591}, {"ISO8859-1", 28591},   {"ISO_8859-1", 28591},  {"latin1", 28591},
    {"Latin-1", 28591},    {"ISO-8859-2", 28592},  {"ISO-8859-5", 28595},  {"ISO-8859-7", 28597},
    {"ISO-8859-9", 28599}, {"ISO-8859-15", 28605}, {"Shift_JIS", 932},     {"Shift-JIS", 932},
    {"SJIS", 932},         {"GBK", 936},           {"GB2312", 936},        {"GB18030", 54936},
    {"Big5", 950},         {"EUC-KR", 51949},      {"EUC-JP", 20932},      {"KOI8-R", 20866},
    {"KOI8-U", 21866},     {"US-ASCII", 20127},    {"UTF-8", CP_UTF8},     {"UTF8", CP_UTF8},
    {"UTF-7", CP_UTF7},    {"ISO-2022-JP", 50220}, {"ISO-2022-KR", 50225}, {"HZ-GB-2312", 52936},
};

// Pages that carry a state from one character to the next in escapes or shifts.
bool shiftsState(UINT page) {
    return (page >= 50220 && page <= 50229) || page == 52936 || page == CP_UTF7 || (page >= 57002 && page <= 57011);
}

// Where the API takes no flags at all: it cannot report bad bytes or missing characters, so
// each conversion is checked by converting back.
bool takesNoFlags(UINT page) {
    return page == 42 || page == 50220 || page == 50221 || page == 50222 || page == 50225 || page == 50227
        || page == 50229 || page == CP_UTF7 || (page >= 57002 && page <= 57011);
}

// Where missing characters can only be reported as invalid input: every character has bytes.
bool coversUnicode(UINT page) {
    return page == CP_UTF8 || page == 54936;
}

UINT pageNumber(const QString& name) {
    for (const NamedPage& named : kNamedPages) {
        if (name.compare(QLatin1String(named.name), Qt::CaseInsensitive) == 0)
            return named.page;
    }
    // windows-1252, CP932, IBM037, ... Parsed by hand: a shared QRegularExpression crashed in
    // its JIT when the batch tool's worker threads matched with it at once.
    for (const char* prefix : {"windows", "cp", "ibm", "ms"}) {
        QStringView rest(name);
        if (!rest.startsWith(QLatin1String(prefix), Qt::CaseInsensitive))
            continue;
        rest = rest.sliced(qstrlen(prefix));
        if (rest.startsWith(QLatin1Char('-')) || rest.startsWith(QLatin1Char('_')))
            rest = rest.sliced(1);
        if (rest.size() < 2 || rest.size() > 5 || !std::all_of(rest.begin(), rest.end(), [](QChar c) {
                return c >= QLatin1Char('0') && c <= QLatin1Char('9');
            }))
            return 0;
        return rest.toUInt();
    }
    return 0;
}

std::optional<QString> toWide(UINT page, DWORD flags, QByteArrayView bytes) {
    if (bytes.isEmpty())
        return QString();
    if (bytes.size() > INT_MAX)
        return std::nullopt;
    const int length = static_cast<int>(bytes.size());
    const int units = MultiByteToWideChar(page, flags, bytes.data(), length, nullptr, 0);
    if (units <= 0)
        return std::nullopt;
    QString text(units, Qt::Uninitialized);
    if (MultiByteToWideChar(page, flags, bytes.data(), length, reinterpret_cast<wchar_t*>(text.data()), units) != units)
        return std::nullopt;
    return text;
}

std::optional<QByteArray> toMultiByte(UINT page, DWORD flags, bool reportDefault, QStringView text) {
    if (text.isEmpty())
        return QByteArray();
    if (text.size() > INT_MAX)
        return std::nullopt;
    const auto* wide = reinterpret_cast<const wchar_t*>(text.utf16());
    const int length = static_cast<int>(text.size());
    BOOL usedDefault = FALSE;
    LPBOOL used = reportDefault ? &usedDefault : nullptr;
    const int size = WideCharToMultiByte(page, flags, wide, length, nullptr, 0, nullptr, used);
    if (size <= 0 || usedDefault)
        return std::nullopt;
    QByteArray bytes(size, Qt::Uninitialized);
    if (WideCharToMultiByte(page, flags, wide, length, bytes.data(), size, nullptr, used) != size || usedDefault)
        return std::nullopt;
    return bytes;
}

} // namespace

struct CodePageConverter::State {
    // A Windows code page, or 0 for the Unicode encodings Qt converts itself (UTF-16, UTF-32).
    UINT page = 0;
    std::optional<QStringConverter::Encoding> unicode;

    std::optional<QString> decode(QByteArrayView bytes) const {
        if (unicode) {
            // Without ConvertInitialBom the decoder swallows a U+FEFF that opens the bytes.
            QStringDecoder decoder(*unicode,
                                   QStringConverter::Flag::Stateless | QStringConverter::Flag::ConvertInitialBom);
            QString text = decoder.decode(bytes);
            if (decoder.hasError())
                return std::nullopt;
            return text;
        }
        if (takesNoFlags(page)) {
            std::optional<QString> text = toWide(page, 0, bytes);
            // Bad bytes came out as substitutes: they do not give the same bytes back.
            if (!text || toMultiByte(page, 0, false, *text) != bytes.toByteArray())
                return std::nullopt;
            return text;
        }
        return toWide(page, MB_ERR_INVALID_CHARS, bytes);
    }

    std::optional<QByteArray> encode(QStringView text) const {
        if (unicode) {
            QStringEncoder encoder(*unicode, QStringConverter::Flag::Stateless);
            QByteArray bytes = encoder.encode(text);
            if (encoder.hasError())
                return std::nullopt;
            return bytes;
        }
        if (takesNoFlags(page)) {
            std::optional<QByteArray> bytes = toMultiByte(page, 0, false, text);
            // A missing character came out as a substitute: it does not read back as itself.
            if (!bytes || toWide(page, 0, *bytes) != text.toString())
                return std::nullopt;
            return bytes;
        }
        if (coversUnicode(page))
            return toMultiByte(page, WC_ERR_INVALID_CHARS, false, text);
        // No best fit ("ä" written as "a"), and a character written as the page's default
        // character is reported instead.
        return toMultiByte(page, WC_NO_BEST_FIT_CHARS, true, text);
    }
};

CodePageConverter::CodePageConverter(const QString& codePage) : m_state(std::make_unique<State>()) {
    const std::optional<QStringConverter::Encoding> builtIn =
        QStringConverter::encodingForName(codePage.toLatin1().constData());
    if (builtIn && *builtIn != QStringConverter::Utf8 && *builtIn != QStringConverter::Latin1
        && *builtIn != QStringConverter::System) {
        m_state->unicode = builtIn;
        return;
    }
    const UINT page = pageNumber(codePage);
    if (page != 0 && IsValidCodePage(page))
        m_state->page = page;
}

CodePageConverter::~CodePageConverter() = default;
CodePageConverter::CodePageConverter(CodePageConverter&&) noexcept = default;
CodePageConverter& CodePageConverter::operator=(CodePageConverter&&) noexcept = default;

bool CodePageConverter::isValid() const {
    return m_state->unicode.has_value() || m_state->page != 0;
}

std::optional<QString> CodePageConverter::decode(QByteArrayView bytes) {
    if (!isValid())
        return std::nullopt;
    return m_state->decode(bytes);
}

std::optional<QByteArray> CodePageConverter::encode(QStringView text) {
    if (!isValid())
        return std::nullopt;
    return m_state->encode(text);
}

bool CodePageConverter::isUtf8() const {
    return m_state->page == CP_UTF8;
}

bool CodePageConverter::isStateful() const {
    return m_state->page != 0 && shiftsState(m_state->page);
}

} // namespace vexlor
