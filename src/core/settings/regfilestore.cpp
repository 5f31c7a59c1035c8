#include "settings/regfilestore.h"

#include <algorithm>
#include <cstddef>
#include <fstream>
#include <optional>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#ifdef _WIN32
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#else
#include <cerrno>
#include <mutex>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace vexlor {
namespace {

namespace fs = std::filesystem;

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
    return path.size() > key.size() + 1 && path[key.size()] == '\\'
        && startsWithNoCase(path, key);
}

bool isBlank(char c) { return c == ' ' || c == '\t'; }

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

std::string_view trim(std::string_view s) { return trimRight(trimLeft(s)); }

bool isControl(char c) { return static_cast<unsigned char>(c) < 0x20; }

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
// UTF-8 and UTF-16LE, by hand: core links nothing but the standard library.

// Decodes the sequence at s[i] and steps past it; false for anything malformed (overlong forms,
// surrogates and values above U+10FFFF included).
bool nextCodePoint(std::string_view s, std::size_t& i, char32_t& cp) {
    const auto b0 = static_cast<unsigned char>(s[i]);
    if (b0 < 0x80) {
        cp = b0;
        ++i;
        return true;
    }
    std::size_t length = 0;
    char32_t least = 0;
    if ((b0 & 0xE0) == 0xC0) {
        length = 2;
        cp = b0 & 0x1F;
        least = 0x80;
    } else if ((b0 & 0xF0) == 0xE0) {
        length = 3;
        cp = b0 & 0x0F;
        least = 0x800;
    } else if ((b0 & 0xF8) == 0xF0) {
        length = 4;
        cp = b0 & 0x07;
        least = 0x10000;
    } else {
        return false;
    }
    if (s.size() - i < length)
        return false;
    for (std::size_t k = 1; k < length; ++k) {
        const auto b = static_cast<unsigned char>(s[i + k]);
        if ((b & 0xC0) != 0x80)
            return false;
        cp = (cp << 6) | (b & 0x3F);
    }
    if (cp < least || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
        return false;
    i += length;
    return true;
}

bool isValidUtf8(std::string_view s) {
    char32_t cp = 0;
    for (std::size_t i = 0; i < s.size();) {
        if (!nextCodePoint(s, i, cp))
            return false;
    }
    return true;
}

void appendUtf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

// Strict for whole files (an odd byte count or a lone surrogate makes the file corrupt);
// lenient for the data of one value, where a stray unit becomes U+FFFD as the A API would
// turn it into '?'.
bool utf16leToUtf8(std::string_view bytes, std::string& out, bool lenient) {
    if (bytes.size() % 2 != 0 && !lenient)
        return false;
    const std::size_t units = bytes.size() / 2;
    auto unit = [&](std::size_t k) {
        return static_cast<char32_t>(static_cast<unsigned char>(bytes[2 * k])
                                     | (static_cast<unsigned char>(bytes[2 * k + 1]) << 8));
    };
    out.reserve(out.size() + units);
    for (std::size_t k = 0; k < units; ++k) {
        char32_t u = unit(k);
        if (u >= 0xD800 && u <= 0xDBFF && k + 1 < units && unit(k + 1) >= 0xDC00
            && unit(k + 1) <= 0xDFFF) {
            u = 0x10000 + ((u - 0xD800) << 10) + (unit(k + 1) - 0xDC00);
            ++k;
        } else if (u >= 0xD800 && u <= 0xDFFF) {
            if (!lenient)
                return false;
            u = 0xFFFD;
        }
        appendUtf8(out, u);
    }
    return true;
}

void appendUnit(std::string& out, char32_t unit) {
    out += static_cast<char>(unit & 0xFF);
    out += static_cast<char>((unit >> 8) & 0xFF);
}

std::string utf8ToUtf16le(std::string_view s) {
    std::string out;
    out.reserve(s.size() * 2 + 2);
    for (std::size_t i = 0; i < s.size();) {
        char32_t cp = 0;
        if (!nextCodePoint(s, i, cp)) {
            cp = 0xFFFD;
            ++i;
        }
        if (cp >= 0x10000) {
            cp -= 0x10000;
            appendUnit(out, 0xD800 + (cp >> 10));
            appendUnit(out, 0xDC00 + (cp & 0x3FF));
        } else {
            appendUnit(out, cp);
        }
    }
    return out;
}

// ---------------------------------------------------------------------------------------------
// The file's content. Every line that is not rewritten by a change is kept as it stands, so
// that values of other types and comments survive a write untouched.

struct Entry {
    enum class Kind { Comment, Text, Other };
    Kind kind = Kind::Comment;
    std::string name;               // empty for the key's default value
    std::string data;               // a string value's characters, NULs included
    std::vector<std::string> lines; // as in the file, line ends excluded
};

struct Section {
    std::string path;    // root name and key path, in the case first written
    std::string header;  // the section's line as in the file
    bool removal = false; // regedit's "[-key]": kept as it is, names no key
    std::vector<Entry> entries;
};

struct Document {
    std::vector<Entry> preamble; // comments before the first section
    std::vector<Section> sections;
};

// A quoted name or text starting at s[pos]; regedit escapes only '\' and '"', and a backslash
// before anything else is taken literally, as a hand-written path would mean it.
bool parseQuoted(std::string_view s, std::size_t& pos, std::string& out) {
    if (pos >= s.size() || s[pos] != '"')
        return false;
    ++pos;
    while (pos < s.size()) {
        const char c = s[pos];
        if (c == '"') {
            ++pos;
            return true;
        }
        if (c == '\\' && pos + 1 < s.size() && (s[pos + 1] == '\\' || s[pos + 1] == '"')) {
            out += s[pos + 1];
            pos += 2;
            continue;
        }
        out += c;
        ++pos;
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

// One value starting at lines[i] (hex data may continue over the lines after it with a
// trailing backslash); i is left on the value's last line.
std::optional<Entry> parseValue(const std::vector<std::string_view>& lines, std::size_t& i) {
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
        entry.lines.emplace_back(lines[i]);
        piece = trim(lines[i]);
    }
    list += piece;

    std::string bytes;
    if (!parseHexList(list, bytes))
        return std::nullopt;
    if (type == kRegSz) {
        utf16leToUtf8(bytes, entry.data, true);
        entry.kind = Entry::Kind::Text;
    }
    return entry;
}

// nullopt when the text is not a store: wrong first line, a line that does not parse, or a
// character no text file holds.
std::optional<Document> parseDocument(std::string_view text) {
    std::vector<std::string_view> lines;
    while (!text.empty()) {
        const auto lf = text.find('\n');
        std::string_view line = text.substr(0, lf);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        if (hasControl(line, true))
            return std::nullopt;
        lines.push_back(line);
        if (lf == std::string_view::npos)
            break;
        text.remove_prefix(lf + 1);
    }
    if (lines.empty() || trimRight(lines[0]) != kHeader)
        return std::nullopt;

    Document doc;
    for (std::size_t i = 1; i < lines.size(); ++i) {
        const std::string_view t = trim(lines[i]);
        if (t.empty())
            continue;
        if (t[0] == ';') {
            Entry comment;
            comment.lines.emplace_back(lines[i]);
            (doc.sections.empty() ? doc.preamble : doc.sections.back().entries)
                .push_back(std::move(comment));
            continue;
        }
        if (t[0] == '[') {
            if (t.back() != ']' || t.size() < 3)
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
            section.header = lines[i];
            doc.sections.push_back(std::move(section));
            continue;
        }
        if (doc.sections.empty())
            return std::nullopt;
        auto entry = parseValue(lines, i);
        if (!entry)
            return std::nullopt;
        doc.sections.back().entries.push_back(std::move(*entry));
    }
    return doc;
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

std::optional<std::string_view> rootName(RootKey root) {
    switch (root) {
    case HKEY_LOCAL_MACHINE_VALUE:
        return std::string_view("HKEY_LOCAL_MACHINE");
    case HKEY_CLASSES_ROOT_VALUE:
        return std::string_view("HKEY_CLASSES_ROOT");
    default:
        return std::nullopt;
    }
}

// Key names are not empty and hold no control character; an empty path is the root itself.
bool isValidKeyPath(std::string_view keyPath) {
    if (keyPath.empty())
        return true;
    if (!isValidUtf8(keyPath) || hasControl(keyPath, false) || keyPath.front() == '\\'
        || keyPath.back() == '\\' || keyPath.find("\\\\") != std::string_view::npos)
        return false;
    return true;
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
            doc.sections.insert(doc.sections.begin() + static_cast<std::ptrdiff_t>(at),
                                std::move(section));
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

void applyWrite(Document& doc, std::string_view root, std::string_view keyPath,
                std::string_view name, std::string_view text) {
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

// False when nothing changes: the key is absent or has subkeys.
bool applyDelete(Document& doc, std::string_view path) {
    bool found = false;
    for (const Section& section : doc.sections) {
        if (section.removal)
            continue;
        if (isBelow(section.path, path))
            return false;
        found = found || equalsNoCase(section.path, path);
    }
    if (!found)
        return false;
    std::erase_if(doc.sections, [&](const Section& section) {
        return !section.removal && equalsNoCase(section.path, path);
    });
    return true;
}

// ---------------------------------------------------------------------------------------------
// The file.

enum class LoadStatus { Missing, Loaded, Corrupt, Unreadable };

struct Loaded {
    LoadStatus status = LoadStatus::Missing;
    Document doc;
};

bool readBytes(const fs::path& file, std::string& bytes) {
    std::ifstream in(file, std::ios::binary);
    if (!in)
        return false;
    char buffer[65536];
    while (in.read(buffer, sizeof buffer) || in.gcount() > 0)
        bytes.append(buffer, static_cast<std::size_t>(in.gcount()));
    return !in.bad();
}

Loaded loadStore(const fs::path& file) {
    Loaded result;
    std::error_code ec;
    const fs::file_status status = fs::status(file, ec);
    if (status.type() == fs::file_type::not_found)
        return result;
    result.status = LoadStatus::Unreadable;
    if (ec || status.type() != fs::file_type::regular)
        return result; // a folder or a device is never read, nor replaced
    std::string bytes;
    if (!readBytes(file, bytes))
        return result;
    result.status = LoadStatus::Loaded;
    if (bytes.empty())
        return result; // nothing to lose: an empty store

    std::string text;
    std::string_view view = bytes;
    if (view.starts_with("\xFF\xFE")) {
        if (!utf16leToUtf8(view.substr(2), text, false)) {
            result.status = LoadStatus::Corrupt;
            return result;
        }
        view = text;
    } else if (view.starts_with("\xEF\xBB\xBF")) {
        view.remove_prefix(3);
    }
    if (!isValidUtf8(view)) {
        result.status = LoadStatus::Corrupt;
        return result;
    }
    auto doc = parseDocument(view);
    if (!doc) {
        result.status = LoadStatus::Corrupt;
        return result;
    }
    result.doc = std::move(*doc);
    return result;
}

fs::path withSuffix(const fs::path& file, std::string_view suffix) {
    fs::path p = file;
    p += std::string(suffix);
    return p;
}

#ifdef _WIN32

// LockFileEx excludes the other handles of this process as well as other processes.
struct WritersGuard {};

class FileLock {
public:
    explicit FileLock(const fs::path& lockFile) {
        m_handle = CreateFileW(lockFile.c_str(), GENERIC_READ | GENERIC_WRITE,
                               FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                               OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (m_handle == INVALID_HANDLE_VALUE)
            return;
        OVERLAPPED overlapped{};
        if (!LockFileEx(m_handle, LOCKFILE_EXCLUSIVE_LOCK, 0, MAXDWORD, MAXDWORD, &overlapped)) {
            CloseHandle(m_handle);
            m_handle = INVALID_HANDLE_VALUE;
        }
    }
    ~FileLock() {
        if (m_handle == INVALID_HANDLE_VALUE)
            return;
        OVERLAPPED overlapped{};
        UnlockFileEx(m_handle, 0, MAXDWORD, MAXDWORD, &overlapped);
        CloseHandle(m_handle);
    }
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;
    bool locked() const { return m_handle != INVALID_HANDLE_VALUE; }

private:
    HANDLE m_handle = INVALID_HANDLE_VALUE;
};

bool writeSynced(const fs::path& path, std::string_view bytes, const fs::path&) {
    HANDLE h = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        return false;
    bool ok = true;
    while (ok && !bytes.empty()) {
        const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), 1u << 30));
        DWORD written = 0;
        ok = WriteFile(h, bytes.data(), chunk, &written, nullptr) && written > 0;
        bytes.remove_prefix(written);
    }
    ok = ok && FlushFileBuffers(h);
    return CloseHandle(h) && ok;
}

bool replaceFile(const fs::path& from, const fs::path& to) {
    // A reader holding the file open makes the move fail for a moment; try again briefly.
    for (int attempt = 0; attempt < 50; ++attempt) {
        if (MoveFileExW(from.c_str(), to.c_str(),
                        MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
            return true;
        Sleep(10);
    }
    return false;
}

void syncFolder(const fs::path&) {}

#else

// One writer at a time inside this process, also where flock() falls back to per-process
// locks (NFS); the lock file orders the processes.
std::mutex& writersMutex() {
    static std::mutex mutex;
    return mutex;
}

struct WritersGuard {
    std::lock_guard<std::mutex> lock{writersMutex()};
};

class FileLock {
public:
    // flock() belongs to the open file, so separate opens exclude each other even inside one
    // process, unlike fcntl() locks, which one close() in the process would drop.
    explicit FileLock(const fs::path& lockFile) {
        m_fd = ::open(lockFile.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
        if (m_fd < 0)
            return;
        while (::flock(m_fd, LOCK_EX) != 0) {
            if (errno != EINTR) {
                ::close(m_fd);
                m_fd = -1;
                return;
            }
        }
    }
    ~FileLock() {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;
    bool locked() const { return m_fd >= 0; }

private:
    int m_fd = -1;
};

// Writes `bytes` to `path` and waits until they are on disk; the new file takes the
// permissions of `like` when that exists.
bool writeSynced(const fs::path& path, std::string_view bytes, const fs::path& like) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0)
        return false;
    struct stat info {};
    if (::stat(like.c_str(), &info) == 0)
        (void)::fchmod(fd, info.st_mode & 07777);
    bool ok = true;
    while (ok && !bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0) {
            ok = errno == EINTR;
            continue;
        }
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    ok = ok && ::fsync(fd) == 0;
    return ::close(fd) == 0 && ok;
}

bool replaceFile(const fs::path& from, const fs::path& to) {
    std::error_code ec;
    fs::rename(from, to, ec);
    return !ec;
}

// Makes the rename itself durable.
void syncFolder(const fs::path& folder) {
    const int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        (void)::fsync(fd);
        ::close(fd);
    }
}

#endif

// Moves a corrupt store out of the way under the first free name: "<file>.corrupt", then
// "<file>.corrupt.1" and so on, so that no earlier copy is lost.
bool setAside(const fs::path& file) {
    for (int n = 0; n < 1000; ++n) {
        const fs::path target =
            withSuffix(file, n == 0 ? std::string(".corrupt") : ".corrupt." + std::to_string(n));
        std::error_code ec;
        if (fs::symlink_status(target, ec).type() != fs::file_type::not_found)
            continue;
        fs::rename(file, target, ec);
        return !ec;
    }
    return false;
}

// A store kept as a link (in a folder of dotfiles, say) is replaced where the link points, so
// that the link survives.
fs::path linkTarget(const fs::path& file) {
    std::error_code ec;
    if (!fs::is_symlink(fs::symlink_status(file, ec)))
        return file;
    fs::path target = fs::canonical(file, ec);
    return ec ? file : target;
}

// Runs `change` on the store under the lock and replaces the file when it reports a change.
// A writer (`create`) makes the folder and the file and sets a corrupt store aside first; a
// deleter changes only a sound store that exists.
template <typename Change>
bool modifyStore(const fs::path& storeFile, bool create, Change&& change) {
    const fs::path file = linkTarget(storeFile);
    std::error_code ec;
    const fs::file_status status = fs::status(file, ec);
    if (status.type() == fs::file_type::not_found) {
        if (!create)
            return false;
    } else if (ec || status.type() != fs::file_type::regular) {
        return false;
    }
    const fs::path folder = file.parent_path();
    if (create && !folder.empty()) {
        fs::create_directories(folder, ec);
        if (ec)
            return false;
    }

    [[maybe_unused]] const WritersGuard guard;
    FileLock lock(withSuffix(file, ".lock"));
    if (!lock.locked())
        return false;

    Loaded loaded = loadStore(file);
    switch (loaded.status) {
    case LoadStatus::Unreadable:
        return false;
    case LoadStatus::Missing:
        if (!create)
            return false;
        break;
    case LoadStatus::Corrupt:
        if (!create || !setAside(file))
            return false;
        loaded.doc = Document{};
        break;
    case LoadStatus::Loaded:
        break;
    }
    if (!change(loaded.doc))
        return false;

    const fs::path temp = withSuffix(file, ".tmp");
    if (!writeSynced(temp, serialize(loaded.doc), file) || !replaceFile(temp, file)) {
        fs::remove(temp, ec);
        return false;
    }
    syncFolder(folder);
    return true;
}

} // namespace

RegFileStore::RegFileStore(std::filesystem::path file) : m_file(std::move(file)) {}

std::string RegFileStore::read(RootKey root, std::string_view keyPath, std::string_view valueName,
                               std::string_view fallback) const {
    try {
        const auto path = fullPath(root, keyPath);
        if (!path)
            return std::string(fallback);
        const Loaded loaded = loadStore(m_file);
        if (loaded.status != LoadStatus::Loaded)
            return std::string(fallback);
        const Entry* entry = findValue(loaded.doc, *path, valueName);
        if (!entry || entry->kind != Entry::Kind::Text)
            return std::string(fallback);
        return entry->data.substr(0, entry->data.find('\0'));
    } catch (...) {
        return std::string(fallback);
    }
}

bool RegFileStore::write(RootKey root, std::string_view keyPath, std::string_view valueName,
                         std::string_view text) {
    try {
        const auto path = fullPath(root, keyPath);
        if (!path || !isValidValueName(valueName) || !isValidUtf8(text))
            return false;
        const std::string_view name = *rootName(root);
        return modifyStore(m_file, true, [&](Document& doc) {
            applyWrite(doc, name, keyPath, valueName, text);
            return true;
        });
    } catch (...) {
        return false;
    }
}

void RegFileStore::deleteKey(RootKey root, std::string_view keyPath) {
    try {
        const auto path = fullPath(root, keyPath);
        if (!path || keyPath.empty())
            return; // a root is never deleted
        modifyStore(m_file, false, [&](Document& doc) { return applyDelete(doc, *path); });
    } catch (...) {
    }
}

} // namespace vexlor
