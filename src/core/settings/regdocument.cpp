#include "regdocument.h"

#include <utf8.h>

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <string>
#include <utility>

namespace vexlor::regformat {
namespace {

constexpr std::string_view kHeader = "Windows Registry Editor Version 5.00";
constexpr std::string_view kEol = "\r\n";
// regedit wraps hex data so that no line passes this column.
constexpr std::size_t kHexLineWidth = 80;
constexpr std::uint32_t kRegSz = 1;

// ---------------------------------------------------------------------------------------------
// Text helpers. Registry names fold case; ASCII folding is all the file needs.

char foldAscii(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

bool equalsNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (foldAscii(a[i]) != foldAscii(b[i]))
            return false;
    }
    return true;
}

bool startsWithNoCase(std::string_view s, std::string_view prefix) {
    return s.size() >= prefix.size() && equalsNoCase(s.substr(0, prefix.size()), prefix);
}

// True when `path` names a key strictly below `key`.
bool isBelow(std::string_view path, std::string_view key) {
    return path.size() > key.size() + 1 && path[key.size()] == '\\' && startsWithNoCase(path, key);
}

bool isBlank(char c) {
    return c == ' ' || c == '\t';
}

std::string_view trimLeft(std::string_view s) {
    while (!s.empty() && isBlank(s.front()))
        s.remove_prefix(1);
    return s;
}

std::string_view trimRight(std::string_view s) {
    while (!s.empty() && isBlank(s.back()))
        s.remove_suffix(1);
    return s;
}

std::string_view trim(std::string_view s) {
    return trimRight(trimLeft(s));
}

bool isControl(char c) {
    return static_cast<unsigned char>(c) < 0x20;
}

bool hasControl(std::string_view s, bool allowTab) {
    for (char c : s) {
        if (isControl(c) && !(allowTab && c == '\t'))
            return true;
    }
    return false;
}

int hexDigit(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// ---------------------------------------------------------------------------------------------
// UTF-8 and UTF-16. utfcpp refuses a malformed sequence whole; here each one costs a single
// U+FFFD and the text around it is kept.

// The first unit of `units` that is a surrogate without its other half.
std::u16string_view::const_iterator findLoneSurrogate(std::u16string_view::const_iterator from,
                                                      std::u16string_view::const_iterator end) {
    while (from != end) {
        if (*from >= 0xD800 && *from <= 0xDBFF && end - from > 1 && from[1] >= 0xDC00 && from[1] <= 0xDFFF)
            from += 2;
        else if (*from >= 0xD800 && *from <= 0xDFFF)
            return from;
        else
            ++from;
    }
    return end;
}

// UTF-16 code units in either byte order into UTF-8. A lone surrogate becomes U+FFFD when
// `lenient` (the data of one value, as the A API would turn it into '?'); otherwise it makes
// the text unreadable and the result is false.
bool utf16ToUtf8(std::string_view bytes, bool bigEndian, std::string& out, bool lenient) {
    std::u16string units(bytes.size() / 2, u'\0');
    for (std::size_t k = 0; k < units.size(); ++k) {
        const auto first = static_cast<unsigned char>(bytes[2 * k]);
        const auto second = static_cast<unsigned char>(bytes[2 * k + 1]);
        units[k] = static_cast<char16_t>(bigEndian ? (first << 8) | second : first | (second << 8));
    }
    out.reserve(out.size() + units.size());
    const std::u16string_view all(units);
    bool ok = true;
    for (auto from = all.begin();;) {
        const auto lone = findLoneSurrogate(from, all.end());
        utf8::utf16to8(from, lone, std::back_inserter(out));
        if (lone == all.end())
            return ok;
        if (!lenient)
            ok = false;
        utf8::append(0xFFFD, std::back_inserter(out));
        from = lone + 1;
    }
}

// Each byte that starts no valid sequence becomes U+FFFD; the store only ever passes valid text.
std::string utf8ToUtf16le(std::string_view s) {
    std::u16string units;
    units.reserve(s.size() + 1);
    for (auto from = s.begin();;) {
        const auto bad = utf8::find_invalid(from, s.end());
        utf8::utf8to16(from, bad, std::back_inserter(units));
        if (bad == s.end())
            break;
        units.push_back(u'\uFFFD');
        from = bad + 1;
    }
    std::string out;
    out.reserve(units.size() * 2 + 2);
    for (const char16_t unit : units) {
        out += static_cast<char>(unit & 0xFF);
        out += static_cast<char>(unit >> 8);
    }
    return out;
}

// A quoted name or text starting at s[pos]; regedit escapes only '\' and '"', and a backslash
// before anything else is taken literally, as a hand-written path would mean it.
bool parseQuoted(std::string_view s, std::size_t& pos, std::string& out) {
    if (pos >= s.size() || s[pos] != '"')
        return false;
    ++pos;
    while (pos < s.size()) {
        std::size_t stop = pos;
        while (stop < s.size() && s[stop] != '"' && s[stop] != '\\')
            ++stop;
        out.append(s.substr(pos, stop - pos));
        pos = stop;
        if (pos == s.size())
            break;
        if (s[pos] == '"') {
            ++pos;
            return true;
        }
        const bool escape = pos + 1 < s.size() && (s[pos + 1] == '\\' || s[pos + 1] == '"');
        out += s[escape ? pos + 1 : pos];
        pos += escape ? 2 : 1;
    }
    return false;
}

// "xx,xx,..." into bytes; an empty list is zero bytes.
bool parseHexList(std::string_view list, std::string& bytes) {
    if (trim(list).empty())
        return true;
    while (true) {
        const auto comma = list.find(',');
        const std::string_view token = trim(list.substr(0, comma));
        if (token.empty() || token.size() > 2)
            return false;
        int value = 0;
        for (char c : token) {
            const int d = hexDigit(c);
            if (d < 0)
                return false;
            value = value * 16 + d;
        }
        bytes += static_cast<char>(value);
        if (comma == std::string_view::npos)
            return true;
        list.remove_prefix(comma + 1);
    }
}

// The file's lines as UTF-8, each marked when it could not be decoded or holds a character no
// line of text holds.
struct TextLines {
    std::string decoded; // the text of a UTF-16 file
    std::vector<std::string_view> lines;
    std::vector<char> bad;
};

// One value starting at lines[i] (hex data may continue over the lines after it with a
// trailing backslash); i is left on the value's last line.
std::optional<Entry> parseValue(const TextLines& text, std::size_t& i) {
    const std::vector<std::string_view>& lines = text.lines;
    Entry entry;
    entry.lines.emplace_back(lines[i]);
    const std::string_view s = trimLeft(lines[i]);
    std::size_t pos = 0;
    if (s.empty())
        return std::nullopt;
    if (s[0] == '@') {
        pos = 1;
    } else if (!parseQuoted(s, pos, entry.name)) {
        return std::nullopt;
    }
    while (pos < s.size() && isBlank(s[pos]))
        ++pos;
    if (pos >= s.size() || s[pos] != '=')
        return std::nullopt;
    ++pos;
    while (pos < s.size() && isBlank(s[pos]))
        ++pos;
    const std::string_view rest = s.substr(pos);

    if (!rest.empty() && rest[0] == '"') {
        std::size_t at = 0;
        if (!parseQuoted(rest, at, entry.data) || !trim(rest.substr(at)).empty())
            return std::nullopt;
        entry.kind = Entry::Kind::Text;
        return entry;
    }
    entry.kind = Entry::Kind::Other;
    if (trim(rest) == "-")
        return entry; // regedit's deletion of a value: kept, reads as absent
    if (startsWithNoCase(rest, "dword:")) {
        const std::string_view digits = trim(rest.substr(6));
        if (digits.empty() || digits.size() > 8)
            return std::nullopt;
        for (char c : digits) {
            if (hexDigit(c) < 0)
                return std::nullopt;
        }
        return entry;
    }
    if (!startsWithNoCase(rest, "hex"))
        return std::nullopt;

    std::uint32_t type = 3; // REG_BINARY for plain "hex:"
    std::size_t at = 3;
    if (at < rest.size() && rest[at] == '(') {
        const auto close = rest.find(')', at);
        if (close == std::string_view::npos || close == at + 1 || close - at - 1 > 8)
            return std::nullopt;
        type = 0;
        for (std::size_t k = at + 1; k < close; ++k) {
            const int d = hexDigit(rest[k]);
            if (d < 0)
                return std::nullopt;
            type = type * 16 + static_cast<std::uint32_t>(d);
        }
        at = close + 1;
    }
    if (at >= rest.size() || rest[at] != ':')
        return std::nullopt;

    std::string list;
    std::string_view piece = trimRight(rest.substr(at + 1));
    while (!piece.empty() && piece.back() == '\\') {
        piece.remove_suffix(1);
        list += piece;
        if (i + 1 >= lines.size()) {
            piece = {};
            break;
        }
        ++i;
        if (text.bad[i])
            return std::nullopt;
        entry.lines.emplace_back(lines[i]);
        piece = trim(lines[i]);
    }
    list += piece;

    std::string bytes;
    if (!parseHexList(list, bytes))
        return std::nullopt;
    if (type == kRegSz) {
        utf16ToUtf8(bytes, false, entry.data, true);
        entry.kind = Entry::Kind::Text;
    }
    return entry;
}

enum class Encoding { Utf8, Utf16Le, Utf16Be };

// Without a byte-order mark UTF-16 still shows: the header and the names are ASCII, so most
// units near the start have a zero high byte, and a text line never holds a NUL.
std::optional<Encoding> sniffUtf16(std::string_view bytes) {
    const std::size_t n = std::min<std::size_t>(bytes.size(), 512) & ~std::size_t{1};
    std::size_t zeroLow = 0;  // at even offsets
    std::size_t zeroHigh = 0; // at odd offsets
    for (std::size_t k = 0; k < n; ++k) {
        if (bytes[k] == '\0')
            ++(k % 2 == 0 ? zeroLow : zeroHigh);
    }
    const std::size_t units = n / 2;
    if (zeroHigh > 0 && zeroHigh * 4 >= units && zeroLow * 8 < zeroHigh)
        return Encoding::Utf16Le;
    if (zeroLow > 0 && zeroLow * 4 >= units && zeroHigh * 8 < zeroLow)
        return Encoding::Utf16Be;
    return std::nullopt;
}

// Splits UTF-16 into lines at U+000A and decodes each on its own, so that one damaged line
// (a lone surrogate, a byte missing at the end) does not take the others with it.
void decodeUtf16(std::string_view bytes, bool bigEndian, TextLines& out) {
    std::vector<std::pair<std::size_t, std::size_t>> spans;
    const std::size_t units = bytes.size() / 2;
    auto isLf = [&](std::size_t k) {
        return bigEndian ? bytes[2 * k] == '\0' && bytes[2 * k + 1] == '\n'
                         : bytes[2 * k] == '\n' && bytes[2 * k + 1] == '\0';
    };
    bool endsWithLf = false;
    for (std::size_t k = 0; k < units;) {
        std::size_t end = k;
        while (end < units && !isLf(end))
            ++end;
        const std::size_t from = out.decoded.size();
        const bool ok = utf16ToUtf8(bytes.substr(2 * k, 2 * (end - k)), bigEndian, out.decoded, false);
        spans.emplace_back(from, out.decoded.size() - from);
        out.bad.push_back(static_cast<char>(!ok));
        endsWithLf = end < units;
        k = end + 1;
    }
    if (bytes.size() % 2 != 0) {
        if (spans.empty() || endsWithLf) {
            spans.emplace_back(out.decoded.size(), 0);
            out.bad.push_back(true);
        } else {
            out.bad.back() = true;
        }
    }
    for (const auto& [from, size] : spans)
        out.lines.push_back(std::string_view(out.decoded).substr(from, size));
}

// The lines of a file's bytes; `bytes` has to outlive the result when it is UTF-8.
TextLines decodeLines(std::string_view bytes) {
    TextLines text;
    std::optional<Encoding> encoding;
    if (bytes.starts_with("\xFF\xFE")) {
        encoding = Encoding::Utf16Le;
        bytes.remove_prefix(2);
    } else if (bytes.starts_with("\xFE\xFF")) {
        encoding = Encoding::Utf16Be;
        bytes.remove_prefix(2);
    } else if (bytes.starts_with("\xEF\xBB\xBF")) {
        encoding = Encoding::Utf8;
        bytes.remove_prefix(3);
    } else {
        encoding = sniffUtf16(bytes).value_or(Encoding::Utf8);
    }
    if (*encoding != Encoding::Utf8) {
        decodeUtf16(bytes, *encoding == Encoding::Utf16Be, text);
    } else {
        while (!bytes.empty()) {
            const auto lf = bytes.find('\n');
            text.lines.push_back(bytes.substr(0, lf));
            text.bad.push_back(static_cast<char>(!isValidUtf8(text.lines.back())));
            if (lf == std::string_view::npos)
                break;
            bytes.remove_prefix(lf + 1);
        }
    }
    for (std::size_t i = 0; i < text.lines.size(); ++i) {
        std::string_view& line = text.lines[i];
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        if (hasControl(line, true))
            text.bad[i] = true;
    }
    return text;
}

// A section's line, "[path]" or "[-path]"; none when it is not one.
std::optional<Section> parseSectionLine(std::string_view line) {
    const std::string_view t = trim(line);
    if (t.size() < 3 || t.front() != '[' || t.back() != ']')
        return std::nullopt;
    Section section;
    std::string_view path = t.substr(1, t.size() - 2);
    if (path[0] == '-') {
        section.removal = true;
        path.remove_prefix(1);
    }
    if (path.empty())
        return std::nullopt;
    section.path = path;
    section.header = line;
    return section;
}

std::string quoted(std::string_view s) {
    std::string out;
    out.reserve(s.size() + 2);
    out += '"';
    for (char c : s) {
        if (c == '\\' || c == '"')
            out += '\\';
        out += c;
    }
    out += '"';
    return out;
}

// A plain line when the text fits in quotes; otherwise regedit's hex(1) form (UTF-16LE with a
// terminating NUL), which holds line breaks and every other character exactly.
Entry makeTextEntry(std::string_view name, std::string_view text) {
    Entry entry;
    entry.kind = Entry::Kind::Text;
    entry.name = name;
    entry.data = text;
    std::string line = name.empty() ? std::string("@") : quoted(name);
    line += '=';
    if (!hasControl(text, true)) {
        line += quoted(text);
        entry.lines.push_back(std::move(line));
        return entry;
    }
    static constexpr char kDigits[] = "0123456789abcdef";
    const std::string bytes = utf8ToUtf16le(text) + std::string(2, '\0');
    line += "hex(1):";
    bool lineHasBytes = false;
    for (std::size_t k = 0; k < bytes.size(); ++k) {
        const auto b = static_cast<unsigned char>(bytes[k]);
        std::string token{kDigits[b >> 4], kDigits[b & 0xF]};
        if (k + 1 < bytes.size())
            token += ',';
        if (lineHasBytes && line.size() + token.size() + 1 > kHexLineWidth) {
            entry.lines.push_back(line + '\\');
            line = "  ";
        }
        line += token;
        lineHasBytes = true;
    }
    entry.lines.push_back(std::move(line));
    return entry;
}

// ---------------------------------------------------------------------------------------------
// Keys.

// Key names are not empty and hold no control character; an empty path is the root itself.
bool isValidKeyPath(std::string_view keyPath) {
    if (keyPath.empty())
        return true;
    if (!isValidUtf8(keyPath) || hasControl(keyPath, false) || keyPath.front() == '\\' || keyPath.back() == '\\'
        || keyPath.find("\\\\") != std::string_view::npos)
        return false;
    return true;
}

// The key's last section, made (with the sections of its missing parents, as regedit exports
// them) when the key does not exist yet. Names that exist keep the case they have.
Section& ensureKey(Document& doc, std::string_view root, std::string_view keyPath) {
    std::string path(root);
    std::size_t index = doc.sections.size();

    auto visit = [&](const std::string& candidate) {
        // The key's last section; or, when only keys below it have sections, their spelling.
        std::optional<std::size_t> own;
        std::string spelled = candidate;
        for (std::size_t k = 0; k < doc.sections.size(); ++k) {
            const Section& s = doc.sections[k];
            if (s.removal)
                continue;
            if (equalsNoCase(s.path, candidate)) {
                if (!own)
                    spelled = s.path;
                own = k;
            } else if (!own && isBelow(s.path, candidate)) {
                spelled = s.path.substr(0, candidate.size());
            }
        }
        if (!own) {
            // After the parent and everything below it, so the tree stays in order.
            std::string parent = spelled.substr(0, spelled.rfind('\\'));
            std::size_t at = doc.sections.size();
            for (std::size_t k = doc.sections.size(); k-- > 0;) {
                const Section& s = doc.sections[k];
                if (!s.removal && (equalsNoCase(s.path, parent) || isBelow(s.path, parent))) {
                    at = k + 1;
                    break;
                }
            }
            Section section;
            section.path = spelled;
            section.header = "[" + spelled + "]";
            doc.sections.insert(doc.sections.begin() + static_cast<std::ptrdiff_t>(at), std::move(section));
            own = at;
        }
        path = doc.sections[*own].path;
        index = *own;
    };

    if (keyPath.empty()) {
        visit(path);
    } else {
        while (true) {
            const auto slash = keyPath.find('\\');
            visit(path + "\\" + std::string(keyPath.substr(0, slash)));
            if (slash == std::string_view::npos)
                break;
            keyPath.remove_prefix(slash + 1);
        }
    }
    return doc.sections[index];
}

} // namespace

// Overlong forms, surrogates and values above U+10FFFF included.
bool isValidUtf8(std::string_view s) {
    return utf8::is_valid(s.begin(), s.end());
}

ParsedFile parseFile(std::string_view bytes) {
    ParsedFile result;
    if (bytes.empty())
        return result; // nothing to lose: an empty store
    const TextLines text = decodeLines(bytes);
    if (text.lines.empty() || text.bad[0] || trimRight(text.lines[0]) != kHeader) {
        result.notAStore = true;
        result.badLines.push_back(1);
        return result;
    }

    Document& doc = result.doc;
    // After a section line that could not be read, the key of the lines below it is unknown
    // until the next section.
    bool keyUnknown = false;
    for (std::size_t i = 1; i < text.lines.size(); ++i) {
        const std::size_t lineNumber = i + 1;
        if (text.bad[i]) {
            result.badLines.push_back(lineNumber);
            continue;
        }
        const std::string_view t = trim(text.lines[i]);
        if (t.empty())
            continue;
        if (t[0] == '[') {
            auto section = parseSectionLine(text.lines[i]);
            keyUnknown = !section;
            if (section)
                doc.sections.push_back(std::move(*section));
            else
                result.badLines.push_back(lineNumber);
            continue;
        }
        if (keyUnknown) {
            result.badLines.push_back(lineNumber);
            continue;
        }
        if (t[0] == ';') {
            Entry comment;
            comment.lines.emplace_back(text.lines[i]);
            (doc.sections.empty() ? doc.preamble : doc.sections.back().entries).push_back(std::move(comment));
            continue;
        }
        if (doc.sections.empty()) {
            result.badLines.push_back(lineNumber);
            continue;
        }
        auto entry = parseValue(text, i);
        if (!entry) {
            result.badLines.push_back(lineNumber);
            continue;
        }
        doc.sections.back().entries.push_back(std::move(*entry));
    }
    return result;
}

std::string serialize(const Document& doc) {
    std::string out;
    out.append(kHeader).append(kEol).append(kEol);
    for (const Entry& entry : doc.preamble) {
        for (const std::string& line : entry.lines)
            out.append(line).append(kEol);
    }
    if (!doc.preamble.empty())
        out.append(kEol);
    for (const Section& section : doc.sections) {
        out.append(section.header).append(kEol);
        for (const Entry& entry : section.entries) {
            for (const std::string& line : entry.lines)
                out.append(line).append(kEol);
        }
        out.append(kEol);
    }
    return out;
}

std::optional<std::string_view> rootName(RootKey root) {
    switch (root) {
    case HKEY_LOCAL_MACHINE_VALUE: return std::string_view("HKEY_LOCAL_MACHINE");
    case HKEY_CURRENT_USER_VALUE: return std::string_view("HKEY_CURRENT_USER");
    case HKEY_CLASSES_ROOT_VALUE: return std::string_view("HKEY_CLASSES_ROOT");
    default: return std::nullopt;
    }
}

// A value name has to fit between quotes on one line.
bool isValidValueName(std::string_view name) {
    return isValidUtf8(name) && !hasControl(name, true);
}

std::optional<std::string> fullPath(RootKey root, std::string_view keyPath) {
    const auto name = rootName(root);
    if (!name || !isValidKeyPath(keyPath))
        return std::nullopt;
    std::string path(*name);
    if (!keyPath.empty())
        path.append("\\").append(keyPath);
    return path;
}

// The last value of that name in the key's sections: a later line wins, as on import.
const Entry* findValue(const Document& doc, std::string_view path, std::string_view name) {
    const Entry* found = nullptr;
    for (const Section& section : doc.sections) {
        if (section.removal || !equalsNoCase(section.path, path))
            continue;
        for (const Entry& entry : section.entries) {
            if (entry.kind != Entry::Kind::Comment && equalsNoCase(entry.name, name))
                found = &entry;
        }
    }
    return found;
}

void applyWrite(Document& doc, std::string_view root, std::string_view keyPath, std::string_view name,
                std::string_view text) {
    Section& key = ensureKey(doc, root, keyPath);
    const std::string path = key.path;
    Entry* existing = nullptr;
    for (Section& section : doc.sections) {
        if (section.removal || !equalsNoCase(section.path, path))
            continue;
        for (Entry& entry : section.entries) {
            if (entry.kind != Entry::Kind::Comment && equalsNoCase(entry.name, name))
                existing = &entry;
        }
    }
    if (existing) {
        *existing = makeTextEntry(existing->name, text);
        return;
    }
    key.entries.push_back(makeTextEntry(name, text));
}

bool canDelete(const Document& doc, std::string_view path) {
    bool found = false;
    for (const Section& section : doc.sections) {
        if (section.removal)
            continue;
        if (isBelow(section.path, path))
            return false;
        found = found || equalsNoCase(section.path, path);
    }
    return found;
}

bool applyDelete(Document& doc, std::string_view path) {
    if (!canDelete(doc, path))
        return false;
    std::erase_if(doc.sections,
                  [&](const Section& section) { return !section.removal && equalsNoCase(section.path, path); });
    return true;
}

} // namespace vexlor::regformat
