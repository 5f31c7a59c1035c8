#include "poformat.h"

#include "common/codepage.h"

#include <QStringView>

#include <unilbrk.h>
#include <utf8.h>

#ifndef _WIN32
#include <iconv.h>
#endif

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <functional>
#include <iterator>
#include <unordered_set>
#include <utility>

namespace vexlor {

namespace {

// gettext's page width: a string's line holds its quotes within 79 columns.
constexpr int kPageWidth = 79;
// What is left for the text of a continuation line, which is `"` … `"`.
constexpr int kTextWidth = kPageWidth - 1 - 1;

// The C escapes gettext writes as such; every other byte below 0x20 goes out as it is.
char escapeLetter(char32_t c) {
    switch (c) {
    case '\a': return 'a';
    case '\b': return 'b';
    case '\f': return 'f';
    case '\n': return 'n';
    case '\r': return 'r';
    case '\t': return 't';
    case '\v': return 'v';
    default: return 0;
    }
}

bool hasBlank(std::string_view file) {
    return file.find_first_of(" \t") != std::string_view::npos;
}

} // namespace

PoFormatter::PoFormatter(QByteArray charset, QString codePage)
    : m_charset(std::move(charset)), m_codePage(std::move(codePage)), m_utf8(m_charset == "UTF-8") {
#ifdef _WIN32
    m_singleByte = !m_utf8 && isSingleBytePage(m_codePage);
#endif
}

PoFormatter::~PoFormatter() {
#ifndef _WIN32
    if (m_converter)
        iconv_close(static_cast<iconv_t>(m_converter));
#endif
}

#ifndef _WIN32
// gettext reads a PO file in another charset through the C library's converter, and breaks its
// lines by the characters that gives, which need not be ours (in Shift_JIS 0x8161 is U+2016 there,
// U+2225 to ICU), nor need it take every text ours does. So the characters here are its own.
bool PoFormatter::decodeInPage(std::string_view bytes, std::vector<Character>& out) {
    if (!m_converter) {
        const iconv_t converter = iconv_open("UTF-32LE", m_charset.constData());
        if (converter == reinterpret_cast<iconv_t>(-1)) {
            m_error = QStringLiteral("the C library has no converter for %1").arg(QString::fromLatin1(m_charset));
            return false;
        }
        m_converter = converter;
    }
    const auto converter = static_cast<iconv_t>(m_converter);
    for (std::size_t at = 0; at < bytes.size();) {
        const auto lead = static_cast<unsigned char>(bytes[at]);
        if (lead < 0x80) {
            out.push_back({lead, 1});
            ++at;
            continue;
        }
        // The shortest run of bytes that makes a character.
        bool made = false;
        for (std::size_t size = 1; size <= 4 && at + size <= bytes.size() && !made; ++size) {
            iconv(converter, nullptr, nullptr, nullptr, nullptr);
            char* in = const_cast<char*>(bytes.data() + at);
            std::size_t inLeft = size;
            unsigned char code[8];
            char* put = reinterpret_cast<char*>(code);
            std::size_t putLeft = sizeof code;
            if (iconv(converter, &in, &inLeft, &put, &putLeft) == static_cast<std::size_t>(-1)) {
                if (errno == EINVAL)
                    continue;
                break;
            }
            if (putLeft != sizeof code - 4)
                break;
            out.push_back({static_cast<char32_t>(code[0] | code[1] << 8 | code[2] << 16 | code[3] << 24),
                           static_cast<std::uint8_t>(size)});
            at += size;
            made = true;
        }
        if (!made) {
            m_error =
                QStringLiteral("a text is not valid in %1 as gettext reads it").arg(QString::fromLatin1(m_charset));
            return false;
        }
    }
    return true;
}
#else
// Windows has no converter of gettext's: the characters are the system's.
bool PoFormatter::decodeInPage(std::string_view bytes, std::vector<Character>& out) {
    const std::optional<QString> text =
        decodeStrictly(QByteArrayView(bytes.data(), static_cast<qsizetype>(bytes.size())), m_codePage);
    if (!text) {
        m_error = QStringLiteral("a text is not valid in %1").arg(m_codePage);
        return false;
    }
    std::size_t total = 0;
    const QStringView view(*text);
    for (qsizetype i = 0; i < view.size();) {
        char32_t code = view[i].unicode();
        qsizetype units = 1;
        if (view[i].isHighSurrogate() && i + 1 < view.size() && view[i + 1].isLowSurrogate()) {
            code = QChar::surrogateToUcs4(view[i], view[i + 1]);
            units = 2;
        }
        std::uint8_t size = 1;
        if (!m_singleByte && code >= 0x80) {
            auto known = m_sizes.find(code);
            if (known == m_sizes.end()) {
                const std::optional<QByteArray> encoded = encodeStrictly(view.mid(i, units), m_codePage);
                known = m_sizes.emplace(code, encoded ? static_cast<std::uint8_t>(encoded->size()) : 0).first;
            }
            size = known->second;
        }
        out.push_back({code, size});
        total += size;
        i += units;
    }
    // Each character as its own bytes must give back the text's bytes, or the wrapping would cut
    // inside one.
    if (total != bytes.size()) {
        m_error = QStringLiteral("a text cannot be split into characters of %1").arg(m_codePage);
        return false;
    }
    return true;
}
#endif

bool PoFormatter::decode(std::string_view bytes, std::vector<Character>& out) {
    out.clear();
    if (bytes.find('\0') != std::string_view::npos) {
        m_error = QStringLiteral("a text holds a NUL byte, which a PO file cannot hold");
        return false;
    }
    // gettext keeps U+0004 to join a msgctxt to its msgid, and refuses a file with one in a string.
    if (bytes.find('\x04') != std::string_view::npos) {
        m_error = QStringLiteral("a text holds the control character U+0004, which a PO file cannot hold");
        return false;
    }
    if (m_utf8
        || std::all_of(bytes.begin(), bytes.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; })) {
        // No overlong form, surrogate or code point past U+10FFFF, nor a sequence cut short.
        if (utf8::find_invalid(bytes.begin(), bytes.end()) != bytes.end()) {
            m_error = QStringLiteral("a text is not valid UTF-8");
            return false;
        }
        for (auto at = bytes.begin(); at != bytes.end();) {
            const auto from = at;
            const auto code = static_cast<char32_t>(utf8::unchecked::next(at));
            out.push_back({code, static_cast<std::uint8_t>(at - from)});
        }
        return true;
    }
    return decodeInPage(bytes, out);
}

void PoFormatter::findBreaks(int column) {
    const std::size_t length = m_piece.size();
    m_breaks.assign(length, static_cast<char>(UC_BREAK_PROHIBITED));
    // Columns never outnumber bytes in UTF-8 or in ASCII, so a piece that fits in bytes fits.
    if (column + static_cast<int>(length) <= kTextWidth && (m_utf8 || m_pieceAscii))
        return;
    if (m_utf8) {
        u8_width_linebreaks(reinterpret_cast<const std::uint8_t*>(m_piece.data()), length, kTextWidth, column, 0,
                            m_overrides.data(), "UTF-8", m_breaks.data());
        return;
    }
    // gettext breaks a text in another charset as its UTF-8 form, with the widths its charset
    // gives (East Asian ambiguous characters are wide in the CJK ones).
    m_utf8Breaks.assign(m_utf8Piece.size(), static_cast<char>(UC_BREAK_PROHIBITED));
    u8_width_linebreaks(reinterpret_cast<const std::uint8_t*>(m_utf8Piece.data()), m_utf8Piece.size(), kTextWidth,
                        column, 0, m_utf8Overrides.data(), m_charset.constData(), m_utf8Breaks.data());
    std::size_t at = 0;
    std::size_t utf8At = 0;
    for (const auto& [size, utf8Size] : m_units) {
        m_breaks[at] = m_utf8Breaks[utf8At];
        at += size;
        utf8At += utf8Size;
    }
}

void PoFormatter::addUnit(std::string_view bytes, char32_t code, bool escaped) {
    const auto undefined = static_cast<char>(UC_BREAK_UNDEFINED);
    const auto prohibited = static_cast<char>(UC_BREAK_PROHIBITED);
    m_piece += bytes;
    // No break inside a character, nor between a backslash and what it escapes.
    m_overrides += undefined;
    m_overrides.append(bytes.size() - 1, prohibited);
    if (m_utf8)
        return;
    const std::size_t before = m_utf8Piece.size();
    if (escaped || code < 0x80) {
        m_utf8Piece += bytes;
    } else {
        m_pieceAscii = false;
        utf8::append(code, std::back_inserter(m_utf8Piece));
    }
    const std::size_t utf8Size = m_utf8Piece.size() - before;
    m_utf8Overrides += undefined;
    m_utf8Overrides.append(utf8Size - 1, prohibited);
    m_units.emplace_back(static_cast<std::uint8_t>(bytes.size()), static_cast<std::uint8_t>(utf8Size));
}

bool PoFormatter::appendString(std::string& out, std::string_view keyword, std::string_view value) {
    // Most texts are short and plain: one line, nothing to escape, nothing to decide.
    bool plain = keyword.size() + 1 + value.size() <= static_cast<std::size_t>(kTextWidth);
    bool ascii = true;
    for (std::size_t i = 0; plain && i < value.size(); ++i) {
        const auto c = static_cast<unsigned char>(value[i]);
        plain = c >= 0x20 && c != '"' && c != '\\';
        ascii = ascii && c < 0x80;
    }
    if (plain && (ascii || (m_utf8 && isStrictUtf8(value)))) {
        out += keyword;
        out += " \"";
        out += value;
        out += "\"\n";
        return true;
    }
    if (!decode(value, m_characters))
        return false;
    const std::size_t count = m_characters.size();
    std::size_t start = 0;
    std::size_t startByte = 0;
    bool firstLine = true;
    // A piece per line of the value: each one that ends in a line break ends a line of the file.
    do {
        std::size_t end = start;
        while (end < count)
            if (m_characters[end++].code == '\n')
                break;
        m_piece.clear();
        m_overrides.clear();
        m_utf8Piece.clear();
        m_utf8Overrides.clear();
        m_units.clear();
        m_pieceAscii = true;
        for (std::size_t i = start; i < end; ++i) {
            const Character c = m_characters[i];
            const char letter = escapeLetter(c.code);
            if (letter != 0 || c.code == '\\' || c.code == '"') {
                const char escape[2] = {'\\', letter != 0 ? letter : static_cast<char>(c.code)};
                addUnit(std::string_view(escape, 1), c.code, true);
                addUnit(std::string_view(escape + 1, 1), c.code, true);
                // The escaped character is one unit: no break after its backslash.
                m_overrides.back() = static_cast<char>(UC_BREAK_PROHIBITED);
                if (!m_utf8)
                    m_utf8Overrides.back() = static_cast<char>(UC_BREAK_PROHIBITED);
            } else {
                addUnit(value.substr(startByte, c.size), c.code, false);
            }
            startByte += c.size;
        }
        // Nor just before the "\n" that ends the piece.
        if (end > start && m_characters[end - 1].code == '\n') {
            m_overrides[m_overrides.size() - 2] = static_cast<char>(UC_BREAK_PROHIBITED);
            if (!m_utf8)
                m_utf8Overrides[m_utf8Overrides.size() - 2] = static_cast<char>(UC_BREAK_PROHIBITED);
        }
        const std::size_t length = m_piece.size();
        int column = firstLine ? static_cast<int>(keyword.size()) + 1 : 0;
        findBreaks(column);
        // A value of several lines, or one that would wrap, starts with an empty string.
        if (firstLine && length > 0
            && (end < count || m_breaks.find(static_cast<char>(UC_BREAK_POSSIBLE)) != std::string::npos)) {
            out += keyword;
            out += " \"\"\n";
            firstLine = false;
            column = 0;
            findBreaks(column);
        }
        if (firstLine) {
            out += keyword;
            out += ' ';
        }
        out += '"';
        for (std::size_t i = 0; i < length; ++i) {
            if (m_breaks[i] == static_cast<char>(UC_BREAK_POSSIBLE))
                out += "\"\n\"";
            out += m_piece[i];
        }
        out += "\"\n";
        start = end;
        firstLine = false;
    } while (start < count);
    return true;
}

void PoFormatter::appendComments(std::string& out, std::string_view marker, std::string_view text) {
    std::size_t at = 0;
    while (at < text.size()) {
        // A CR ends a comment line too: editors show it as one, and a reader of ours refuses a
        // line that a CR alone ends.
        std::size_t end = at;
        while (end < text.size() && text[end] != '\n' && text[end] != '\r')
            ++end;
        if (end == text.size())
            end = std::string_view::npos;
        const std::string_view line =
            text.substr(at, end == std::string_view::npos ? std::string_view::npos : end - at);
        out += marker;
        if (!line.empty())
            out += ' ';
        out += line;
        // gettext joins a line that ends in a backslash to the next one, comments too.
        if (line.ends_with('\\'))
            out += ' ';
        out += '\n';
        if (end == std::string_view::npos)
            break;
        at = end + (text.compare(end, 2, "\r\n") == 0 ? 2 : 1);
    }
}

void PoFormatter::appendReferences(std::string& out, std::string_view file, const std::vector<std::size_t>& lines) {
    if (lines.empty())
        return;
    // Every entry of a file names the same file: its written form is made once.
    if (file != m_referenceFile || m_referenceName.empty()) {
        m_referenceFile = std::string(file);
        while (file.size() >= 2 && file[0] == '.' && file[1] == '/')
            file.remove_prefix(2);
        m_referenceName = std::string(file);
        if (hasBlank(file)) {
            if (m_utf8) {
                m_referenceName = "\xE2\x81\xA8" + m_referenceName + "\xE2\x81\xA9";
            } else {
                const std::optional<QByteArray> open = encodeStrictly(QStringView(u"\u2068"), m_codePage);
                const std::optional<QByteArray> close = encodeStrictly(QStringView(u"\u2069"), m_codePage);
                if (open && close)
                    m_referenceName = open->toStdString() + m_referenceName + close->toStdString();
            }
        }
    }
    const std::string& name = m_referenceName;
    // gettext keeps a file's line once.
    const bool increasing = std::adjacent_find(lines.begin(), lines.end(), std::greater_equal<>()) == lines.end();
    std::unordered_set<std::size_t> seen;
    out += "#:";
    std::size_t column = 2;
    char number[24];
    for (const std::size_t line : lines) {
        if (!increasing && !seen.insert(line).second)
            continue;
        const std::size_t digits =
            static_cast<std::size_t>(std::to_chars(number, number + sizeof number, line).ptr - number);
        const std::size_t length = name.size() + 1 + digits + 1;
        if (column > 2 && column + length > static_cast<std::size_t>(kPageWidth)) {
            out += "\n#:";
            column = 2;
        }
        out += ' ';
        out += name;
        out += ':';
        out.append(number, digits);
        column += length;
    }
    out += '\n';
}

} // namespace vexlor
