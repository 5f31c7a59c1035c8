#include "poscan.h"

#include <cstdint>

namespace vexlor {

namespace {

// How the lexer groups bytes into characters: only the double-byte pages whose second byte can be
// ASCII need it; in UTF-8 and the pages of one byte per character every byte can be taken alone.
enum class LeadBytes : std::uint8_t { None, ShiftJis, TwoByte, Gb18030, Johab };

LeadBytes leadBytesOf(std::string_view charset) {
    std::string key;
    for (const char c : charset) {
        if (c == '-' || c == '_' || c == ' ')
            continue;
        key += (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
    }
    for (const char* name : {"SHIFTJIS", "SJIS", "CP932", "MS932", "WINDOWS31J", "MSKANJI", "CSSHIFTJIS"})
        if (key == name)
            return LeadBytes::ShiftJis;
    for (const char* name : {"GBK", "CP936", "MS936", "WINDOWS936", "BIG5", "BIG5HKSCS", "CP950", "WINDOWS950",
                             "BIGFIVE", "CNBIG5", "CP949", "UHC", "WINDOWS949"})
        if (key == name)
            return LeadBytes::TwoByte;
    if (key == "GB18030")
        return LeadBytes::Gb18030;
    if (key == "JOHAB")
        return LeadBytes::Johab;
    return LeadBytes::None;
}

bool isOctal(char c) {
    return c >= '0' && c <= '7';
}

bool isHex(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

int hexValue(char c) {
    return c <= '9' ? c - '0' : (c >= 'a' ? c - 'a' + 10 : c - 'A' + 10);
}

bool startsName(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == '$';
}

bool continuesName(char c) {
    return startsName(c) || (c >= '0' && c <= '9');
}

// gettext's lex_getc: one character at a time, a backslash before a line end taken out with it.
class Reader {
public:
    struct Char {
        std::size_t at = 0;
        std::size_t length = 0; // 0 at the end
        char first = '\0';
        bool is(char c) const { return length == 1 && first == c; }
    };

    explicit Reader(std::string_view bytes) : m_bytes(bytes) {}

    // Until the header is read the library has no charset, and takes every byte alone.
    void useLeadBytes(LeadBytes lead) { m_lead = lead; }
    std::size_t line() const { return m_line; }

    Char get() {
        for (;;) {
            if (m_at >= m_bytes.size())
                return Char{m_at, 0, '\0'};
            const Char c{m_at, lengthAt(m_at), m_bytes[m_at]};
            m_at += c.length;
            if (c.is('\n')) {
                ++m_line;
                return c;
            }
            if (c.is('\\') && m_at < m_bytes.size() && m_bytes[m_at] == '\n') {
                ++m_at;
                ++m_line;
                continue;
            }
            return c;
        }
    }

    void unget(const Char& c) {
        if (c.length == 0)
            return;
        if (c.is('\n'))
            --m_line;
        m_at = c.at;
    }

    // A CR alone in a comment, with PO syntax after it that an editor shows on a line of its own.
    bool hidesSyntaxAt(const Char& c) const {
        if (!c.is('\r'))
            return false;
        std::size_t at = c.at + 1;
        if (at < m_bytes.size() && m_bytes[at] == '\n')
            return false;
        while (at < m_bytes.size()
               && (m_bytes[at] == ' ' || m_bytes[at] == '\t' || m_bytes[at] == '\r' || m_bytes[at] == '\f'
                   || m_bytes[at] == '\v'))
            ++at;
        return at < m_bytes.size() && m_bytes[at] != '\n' && m_bytes[at] != '#';
    }

    std::string_view bytesOf(const Char& c) const { return m_bytes.substr(c.at, c.length); }

private:
    // A lead byte starts a character only before a byte that can follow it: else the converter the
    // library uses takes the lead byte alone, and a line end after it is still a line end.
    std::size_t lengthAt(std::size_t at) const {
        const auto byte = [this, at](std::size_t k) {
            return at + k < m_bytes.size() ? static_cast<unsigned char>(m_bytes[at + k]) : 0u;
        };
        const auto in = [](unsigned b, unsigned low, unsigned high) { return b >= low && b <= high; };
        const unsigned b = byte(0);
        const unsigned next = byte(1);
        switch (m_lead) {
        case LeadBytes::None: return 1;
        case LeadBytes::ShiftJis:
            return (in(b, 0x81, 0x9F) || in(b, 0xE0, 0xFC)) && (in(next, 0x40, 0x7E) || in(next, 0x80, 0xFC)) ? 2 : 1;
        case LeadBytes::TwoByte: return in(b, 0x81, 0xFE) && (in(next, 0x40, 0x7E) || in(next, 0x80, 0xFE)) ? 2 : 1;
        case LeadBytes::Gb18030:
            if (in(b, 0x81, 0xFE) && in(next, 0x30, 0x39) && in(byte(2), 0x81, 0xFE) && in(byte(3), 0x30, 0x39))
                return 4;
            return in(b, 0x81, 0xFE) && (in(next, 0x40, 0x7E) || in(next, 0x80, 0xFE)) ? 2 : 1;
        case LeadBytes::Johab:
            return (in(b, 0x84, 0xD3) || in(b, 0xD8, 0xDE) || in(b, 0xE0, 0xF9))
                        && (in(next, 0x31, 0x7E) || in(next, 0x91, 0xFE))
                     ? 2
                     : 1;
        }
        return 1;
    }

    std::string_view m_bytes;
    std::size_t m_at = 0;
    std::size_t m_line = 1;
    LeadBytes m_lead = LeadBytes::None;
};

// gettext's control_sequence, after the backslash: the one byte the escape stands for.
char escaped(Reader& reader) {
    Reader::Char c = reader.get();
    if (c.length == 1) {
        switch (c.first) {
        case 'n': return '\n';
        case 't': return '\t';
        case 'b': return '\b';
        case 'r': return '\r';
        case 'f': return '\f';
        case 'v': return '\v';
        case 'a': return '\a';
        case '\\':
        case '"': return c.first;
        case 'x':
            c = reader.get();
            if (c.length != 1 || !isHex(c.first))
                break;
            {
                unsigned value = 0;
                for (;;) {
                    value = value * 16 + static_cast<unsigned>(hexValue(c.first));
                    c = reader.get();
                    if (c.length == 1 && isHex(c.first))
                        continue;
                    reader.unget(c);
                    return static_cast<char>(value & 0xFF);
                }
            }
        default:
            if (!isOctal(c.first))
                break;
            {
                unsigned value = 0;
                for (int digits = 1;; ++digits) {
                    value = value * 8 + static_cast<unsigned>(c.first - '0');
                    if (digits == 3)
                        return static_cast<char>(value & 0xFF);
                    c = reader.get();
                    if (c.length == 1 && isOctal(c.first))
                        continue;
                    reader.unget(c);
                    return static_cast<char>(value & 0xFF);
                }
            }
        }
    }
    // An invalid escape, which the library reports.
    reader.unget(c);
    return ' ';
}

// The rest of a string after its opening quote, escapes resolved, as the library holds it before
// it cuts it at a NUL.
std::string stringAfterQuote(Reader& reader) {
    std::string value;
    for (;;) {
        const Reader::Char c = reader.get();
        // The end of the file or of the line ends it too, with an error of the library's.
        if (c.length == 0 || c.is('\n') || c.is('"'))
            return value;
        if (c.is('\\'))
            value += escaped(reader);
        else
            value += reader.bytesOf(c);
    }
}

enum class Keyword : std::uint8_t { None, Domain, Context, Id, Plural, Translation };

Keyword keywordOf(std::string_view name) {
    if (name == "domain")
        return Keyword::Domain;
    if (name == "msgctxt")
        return Keyword::Context;
    if (name == "msgid")
        return Keyword::Id;
    if (name == "msgid_plural")
        return Keyword::Plural;
    if (name == "msgstr")
        return Keyword::Translation;
    return Keyword::None;
}

} // namespace

PoScan scanPoFile(std::string_view bytes, std::string_view charset) {
    PoScan scan;
    Reader reader(bytes);
    const LeadBytes lead = leadBytesOf(charset);
    // The lexer's state: "#~" and "#|" hold to the end of their line.
    bool obsolete = false;
    bool previous = false;
    // Where the strings that follow belong.
    Keyword target = Keyword::None;
    bool translationIndexZero = true;
    bool afterTranslationKeyword = false;
    // The flags of the "#," lines since the last entry, for the next one.
    std::vector<std::string> pendingFlags;
    std::string domain = "messages";
    // The entry being read: a NUL in its msgctxt, whether it has one, and whether it may be the header.
    bool nulInContext = false;
    bool entryHasContext = false;
    bool emptyId = true;
    bool entryObsolete = false;
    // The header's charset takes effect once its msgstr is read, at the next token but a string.
    bool headerPending = false;
    bool headerRead = false;

    for (;;) {
        const Reader::Char c = reader.get();
        if (c.length == 0)
            break;
        if (c.length != 1)
            continue;
        const std::size_t line = reader.line();
        switch (c.first) {
        case '\n':
            obsolete = false;
            previous = false;
            continue;
        case ' ':
        case '\t':
        case '\r':
        case '\f':
        case '\v': continue;
        case '#': {
            Reader::Char next = reader.get();
            if (next.is('~')) {
                obsolete = true;
                const Reader::Char bar = reader.get();
                if (bar.is('|'))
                    previous = true;
                else
                    reader.unget(bar);
                continue;
            }
            if (next.is('|')) {
                previous = true;
                continue;
            }
            // A comment, to the end of its line; the library does not reset "#|" after one.
            const bool flagLine = next.is(',');
            std::string flag;
            const auto endFlag = [&] {
                const std::size_t first = flag.find_first_not_of(" \t");
                if (first != std::string::npos)
                    pendingFlags.push_back(flag.substr(first, flag.find_last_not_of(" \t") - first + 1));
                flag.clear();
            };
            // As in gettext's own reader, the last "#," line of an entry holds its flags.
            if (flagLine) {
                pendingFlags.clear();
                next = reader.get();
            }
            while (next.length != 0 && !next.is('\n')) {
                if (scan.crInCommentLine == 0 && reader.hidesSyntaxAt(next))
                    scan.crInCommentLine = reader.line();
                if (flagLine && next.is(','))
                    endFlag();
                else if (flagLine && next.length == 1)
                    flag += next.first;
                next = reader.get();
            }
            if (flagLine)
                endFlag();
            obsolete = false;
            continue;
        }
        case '"': {
            const std::string value = stringAfterQuote(reader);
            afterTranslationKeyword = false;
            if (previous)
                continue;
            const bool nul = value.find('\0') != std::string::npos;
            if (nul && scan.nulLine == 0)
                scan.nulLine = line;
            switch (target) {
            case Keyword::Context: nulInContext = nulInContext || nul; break;
            case Keyword::Id:
                emptyId = emptyId && value.empty();
                scan.entries.back().nulInKey = scan.entries.back().nulInKey || nul;
                break;
            case Keyword::Translation:
                if (translationIndexZero && !scan.entries.empty())
                    scan.entries.back().nulInTranslation = scan.entries.back().nulInTranslation || nul;
                break;
            case Keyword::Domain:
                domain = value;
                target = Keyword::None;
                break;
            case Keyword::None:
            case Keyword::Plural: break;
            }
            continue;
        }
        case '[': {
            // msgstr[n]: only the first form is the entry's msgstr.
            if (!afterTranslationKeyword)
                continue;
            Reader::Char digit = reader.get();
            while (digit.is(' ') || digit.is('\t'))
                digit = reader.get();
            std::string number;
            for (; digit.length == 1 && digit.first >= '0' && digit.first <= '9'; digit = reader.get())
                number += digit.first;
            reader.unget(digit);
            translationIndexZero = !number.empty() && number.find_first_not_of('0') == std::string::npos;
            afterTranslationKeyword = false;
            continue;
        }
        default: break;
        }
        afterTranslationKeyword = false;
        if (!startsName(c.first))
            continue;
        std::string name(1, c.first);
        Reader::Char next = reader.get();
        for (; next.length == 1 && continuesName(next.first); next = reader.get())
            name += next.first;
        reader.unget(next);
        if (headerPending) {
            headerPending = false;
            headerRead = true;
            reader.useLeadBytes(lead);
        }
        if (previous) {
            // "#| msgid ...": the text an entry had before, none of its own.
            target = Keyword::None;
            continue;
        }
        const Keyword keyword = keywordOf(name);
        switch (keyword) {
        case Keyword::Context: nulInContext = false; break;
        case Keyword::Id:
            scan.entries.push_back(PoScannedEntry{line, domain, target == Keyword::Context && nulInContext, false,
                                                  std::move(pendingFlags)});
            pendingFlags.clear();
            entryHasContext = target == Keyword::Context;
            emptyId = true;
            entryObsolete = obsolete;
            break;
        case Keyword::Translation:
            translationIndexZero = true;
            afterTranslationKeyword = true;
            headerPending = !headerRead && !entryHasContext && emptyId && !entryObsolete && !scan.entries.empty();
            break;
        case Keyword::Domain:
        case Keyword::Plural:
        case Keyword::None: break;
        }
        target = keyword;
    }
    return scan;
}

} // namespace vexlor
