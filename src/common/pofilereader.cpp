#include "pofilereader.h"

#include "common/codepage.h"
#include "common/codepageconverter.h"
#include "common/pocharset.h"

#include "common/fileio.h"
#include "common/gettextlibrary.h"

#include "core/exchange/poscan.h"

#include <gettext-po.h>

#include <algorithm>
#include <csetjmp>
#include <cstdlib>
#include <optional>
#include <string>
#include <unordered_map>

namespace vexlor {

namespace {

// As for writing: the library's globals are guarded by gettextLibraryLock, and a fatal error
// jumps back to readThrough instead of returning into the library.
std::jmp_buf g_fatal;
std::string g_error;
std::size_t g_errorLine = 0;

void onError(int severity, po_message_t, const char*, size_t line, size_t, int, const char* text) {
    if (severity >= PO_SEVERITY_ERROR && g_error.empty()) {
        g_error = text ? text : "unknown error";
        g_errorLine = line == static_cast<size_t>(-1) ? 0 : line;
    }
    if (severity == PO_SEVERITY_FATAL_ERROR)
        std::longjmp(g_fatal, 1);
}

void onError2(int severity, po_message_t, const char*, size_t line, size_t, int, const char* text, po_message_t,
              const char*, size_t, size_t, int, const char*) {
    onError(severity, nullptr, nullptr, line, 0, 0, text);
}

const po_xerror_handler kHandler{onError, onError2};

// Nothing with a destructor lives here, so the jump back skips none.
po_file_t readThrough(const char* path, bool& failed) {
    failed = false;
    if (setjmp(g_fatal) != 0) {
        failed = true;
        return nullptr;
    }
    return po_file_read(path, &kHandler);
}

// An entry's texts as the library gives them: in the charset of the file.
struct RawEntry {
    std::string domain;
    bool hasContext = false;
    std::string context;
    std::string text;
    std::string translation;
    bool fuzzy = false;
    bool obsolete = false;
    bool header = false;
    bool renamedContext = false;
};

struct RawFile {
    std::vector<RawEntry> entries;
    std::string charset;
    std::vector<std::string> domains;
};

std::string charsetOf(const char* header) {
    if (!header)
        return {};
    char* type = po_header_field(header, "Content-Type");
    if (!type)
        return {};
    std::string value = type;
    std::free(type);
    const auto at = value.find("charset=");
    if (at == std::string::npos)
        return {};
    value = value.substr(at + 8);
    const auto end = value.find_first_of(" \t;");
    return end == std::string::npos ? value : value.substr(0, end);
}

RawFile collect(po_file_t file) {
    RawFile raw;
    const char* const* domains = po_file_domains(file);
    for (const char* const* domain = domains; domain && *domain; ++domain) {
        raw.domains.emplace_back(*domain);
        if (raw.charset.empty()) {
            // A copy, though the declaration says const: it is the caller's to free.
            char* header = const_cast<char*>(po_file_domain_header(file, *domain));
            raw.charset = charsetOf(header);
            std::free(header);
        }
        po_message_iterator_t iterator = po_message_iterator(file, *domain);
        for (po_message_t message = po_next_message(iterator); message; message = po_next_message(iterator)) {
            RawEntry entry;
            entry.domain = *domain;
            const char* context = po_message_msgctxt(message);
            const char* translation = po_message_msgstr(message);
            entry.hasContext = context != nullptr;
            entry.context = context ? context : "";
            entry.text = po_message_msgid(message);
            entry.translation = translation ? translation : "";
            entry.fuzzy = po_message_is_fuzzy(message) != 0;
            entry.obsolete = po_message_is_obsolete(message) != 0;
            entry.header = !entry.hasContext && entry.text.empty() && !entry.obsolete;
            // msgmerge --previous keeps what a fuzzy entry was: the same text under another
            // context is what an NPC renamed upstream makes of it.
            const char* previousText = po_message_prev_msgid(message);
            const char* previousContext = po_message_prev_msgctxt(message);
            entry.renamedContext =
                entry.fuzzy && context != nullptr && previousText != nullptr && previousContext != nullptr
                && entry.text == previousText && entry.context != previousContext;
            raw.entries.push_back(std::move(entry));
        }
        po_message_iterator_free(iterator);
    }
    return raw;
}

// The scanned entries in the order the library gives them, domain by domain; none when they do
// not line up with the library's (another count, or a domain it does not have).
std::optional<std::vector<PoScannedEntry>> inLibraryOrder(const std::vector<PoScannedEntry>& scanned,
                                                          const RawFile& raw) {
    if (scanned.size() != raw.entries.size())
        return std::nullopt;
    std::unordered_map<std::string_view, std::vector<const PoScannedEntry*>> byDomain;
    for (const PoScannedEntry& entry : scanned)
        byDomain[entry.domain].push_back(&entry);
    std::vector<PoScannedEntry> ordered;
    ordered.reserve(scanned.size());
    for (const std::string& domain : raw.domains) {
        for (const PoScannedEntry* entry : byDomain[domain])
            ordered.push_back(*entry);
    }
    if (ordered.size() != scanned.size())
        return std::nullopt;
    for (std::size_t i = 0; i < ordered.size(); ++i) {
        if (ordered[i].domain != raw.entries[i].domain)
            return std::nullopt;
    }
    return ordered;
}

bool isAscii(std::string_view text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

bool isUtf8Name(const QString& charset) {
    return charset.isEmpty() || charset.compare(QLatin1String("UTF-8"), Qt::CaseInsensitive) == 0
        || charset.compare(QLatin1String("UTF8"), Qt::CaseInsensitive) == 0
        // What a template says before anyone chose: gettext reads it as ASCII, of which UTF-8 is a superset.
        || charset == QLatin1String("CHARSET");
}

// Converts texts from the file's charset to checked UTF-8, through the code pages this system
// knows (on Windows, the system's own: Qt there knows none but the Unicode ones).
class TextDecoder {
public:
    explicit TextDecoder(const QString& charset)
        : m_converter(isUtf8Name(charset) ? QStringLiteral("UTF-8") : codePageOfPoCharset(charset)) {}
    bool isValid() const { return m_converter.isValid(); }
    bool convert(std::string& text) {
        if (std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; }))
            return true;
        const std::optional<QString> decoded =
            m_converter.decode(QByteArrayView(text.data(), static_cast<qsizetype>(text.size())));
        if (!decoded)
            return false;
        text = decoded->toStdString();
        return true;
    }

private:
    CodePageConverter m_converter;
};

} // namespace

PoFileRead readPoFile(const QString& path) {
    PoFileRead result;
    QByteArray bytes;
    if (!readFileBytes(path, bytes, result.error, QStringLiteral("the PO file")))
        return result;
    return readPoBytes(std::move(bytes));
}

PoFileRead readPoBytes(QByteArray bytes) {
    PoFileRead result;
    const auto fail = [&result](std::size_t line, const QString& text) {
        result.entries.clear();
        result.utf8Keys.clear();
        result.errorLine = line;
        result.error = line ? QStringLiteral("line %1: %2").arg(line).arg(text) : text;
        return result;
    };
    // Editors on Windows write one; the library takes it for a syntax error.
    const bool utf8Mark = bytes.startsWith(kUtf8Mark);
    if (utf8Mark)
        bytes.remove(0, static_cast<qsizetype>(sizeof(kUtf8Mark) - 1));
    // The library ends lines at LF alone: it would read such a file as one line, a comment if it
    // starts with one.
    if (!bytes.contains('\n') && bytes.contains('\r'))
        return fail(0, QStringLiteral("the PO file's lines end in CR only"));

    RawFile raw;
    {
        const std::lock_guard lock(gettextLibraryLock());
        g_error.clear();
        g_errorLine = 0;
        bool failed = false;
        po_file_t file = nullptr;
        // The library reads the bytes already read and checked, not the file again: what is there
        // may have changed since, or be a pipe by now.
        QString fed;
        if (!feedLibraryInput(
                bytes, [&](const char* name) { file = readThrough(name, failed); }, fed))
            return fail(0, fed);
        if (failed || file == nullptr || !g_error.empty()) {
            if (file)
                po_file_free(file);
            const QString text =
                g_error.empty() ? QStringLiteral("it could not be read") : QString::fromStdString(g_error);
            return fail(g_errorLine, text);
        }
        raw = collect(file);
        po_file_free(file);
    }

    result.charset = QString::fromStdString(raw.charset);
    if (utf8Mark && !isUtf8Name(result.charset))
        return fail(0, QStringLiteral("the PO file says its charset is %1, but it starts with a UTF-8 byte-order "
                                      "mark; fix its Content-Type line")
                           .arg(result.charset));
    const PoScan scan =
        scanPoFile(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())), raw.charset);
    if (scan.crInCommentLine != 0)
        return fail(scan.crInCommentLine, QStringLiteral("a CR alone ends this line, which gettext does not take for a "
                                                         "line end: it reads what follows as part of the comment"));
    // The k-th msgid keyword of a domain is its k-th entry: lines are given only when they line up.
    const std::optional<std::vector<PoScannedEntry>> scanned = inLibraryOrder(scan.entries, raw);
    if (!scanned && scan.nulLine != 0)
        return fail(scan.nulLine,
                    QStringLiteral("a text holds a NUL character, where gettext's library would cut it short"));
    TextDecoder decoder(result.charset);
    // Where the header names another charset, the texts as they read in UTF-8, should they all.
    const bool otherThanUtf8 = !isUtf8Name(result.charset);
    bool allUtf8 = otherThanUtf8;
    std::size_t headerLine = 0;
    for (std::size_t i = 0; i < raw.entries.size(); ++i) {
        RawEntry& entry = raw.entries[i];
        const std::size_t line = scanned ? (*scanned)[i].line : 0;
        if (entry.header) {
            headerLine = headerLine ? headerLine : line;
            continue;
        }
        if (!decoder.isValid())
            return fail(
                headerLine,
                QStringLiteral("the header's charset \"%1\" is not one this program knows").arg(result.charset));
        if (scanned && (*scanned)[i].nulInKey)
            return fail(line, QStringLiteral("the entry's msgctxt or msgid holds a NUL character, where gettext's "
                                             "library would cut it short"));
        PoKeyReading asUtf8;
        if (allUtf8) {
            allUtf8 = isStrictUtf8(entry.context) && isStrictUtf8(entry.text) && isStrictUtf8(entry.translation);
            if (allUtf8 && !(isAscii(entry.context) && isAscii(entry.text))) {
                asUtf8.entry = result.entries.size();
                if (entry.hasContext)
                    asUtf8.context = entry.context;
                asUtf8.text = entry.text;
                result.utf8Keys.push_back(std::move(asUtf8));
            }
        }
        if (!decoder.convert(entry.context) || !decoder.convert(entry.text) || !decoder.convert(entry.translation))
            return fail(line, QStringLiteral("the entry is not valid %1 text")
                                  .arg(isUtf8Name(result.charset) ? QStringLiteral("UTF-8") : result.charset));
        PoTranslation translation;
        if (entry.hasContext)
            translation.context = std::move(entry.context);
        translation.text = std::move(entry.text);
        translation.translation = std::move(entry.translation);
        // The library ends the text there; the NUL stays, so that the translation is refused
        // where it would be taken, not put in cut short.
        if (scanned && (*scanned)[i].nulInTranslation)
            translation.translation.push_back('\0');
        translation.fuzzy = entry.fuzzy;
        translation.renamedContext = entry.renamedContext;
        translation.obsolete = entry.obsolete;
        translation.poLine = line;
        if (scanned)
            for (const std::string& flag : (*scanned)[i].flags)
                if (flag.starts_with("ignore-"))
                    translation.ignoredChecks.push_back(flag.substr(7));
        result.entries.push_back(std::move(translation));
    }
    if (!allUtf8)
        result.utf8Keys.clear();
    result.ok = true;
    return result;
}

} // namespace vexlor
