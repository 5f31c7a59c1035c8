#include "pofilereader.h"

#include "codepageconverter.h"

#include "fileio.h"
#include "gettextlibrary.h"

#include <QFile>

#include <gettext-po.h>

#include <algorithm>
#include <csetjmp>
#include <cstdlib>
#include <string>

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
    bool hasContext = false;
    std::string context;
    std::string text;
    std::string translation;
    bool fuzzy = false;
    bool obsolete = false;
    bool header = false;
};

struct RawFile {
    std::vector<RawEntry> entries;
    std::string charset;
    bool oneDomain = true;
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
    raw.oneDomain = domains == nullptr || domains[0] == nullptr || domains[1] == nullptr;
    for (const char* const* domain = domains; domain && *domain; ++domain) {
        if (raw.charset.empty()) {
            // A copy, though the declaration says const: it is the caller's to free.
            char* header = const_cast<char*>(po_file_domain_header(file, *domain));
            raw.charset = charsetOf(header);
            std::free(header);
        }
        po_message_iterator_t iterator = po_message_iterator(file, *domain);
        for (po_message_t message = po_next_message(iterator); message; message = po_next_message(iterator)) {
            RawEntry entry;
            const char* context = po_message_msgctxt(message);
            const char* translation = po_message_msgstr(message);
            entry.hasContext = context != nullptr;
            entry.context = context ? context : "";
            entry.text = po_message_msgid(message);
            entry.translation = translation ? translation : "";
            entry.fuzzy = po_message_is_fuzzy(message) != 0;
            entry.obsolete = po_message_is_obsolete(message) != 0;
            entry.header = !entry.hasContext && entry.text.empty() && !entry.obsolete;
            raw.entries.push_back(std::move(entry));
        }
        po_message_iterator_free(iterator);
    }
    return raw;
}

// The line of each entry's msgid keyword, in the order of the file: what the library knows of
// every message but does not tell.
std::vector<std::size_t> entryLines(const QByteArray& bytes) {
    std::vector<std::size_t> lines;
    std::size_t lineNumber = 0;
    for (qsizetype start = 0; start <= bytes.size();) {
        qsizetype end = bytes.indexOf('\n', start);
        if (end < 0)
            end = bytes.size();
        ++lineNumber;
        std::string_view line(bytes.constData() + start, static_cast<std::size_t>(end - start));
        const auto skipBlanks = [&line] {
            while (!line.empty() && (line.front() == ' ' || line.front() == '\t'))
                line.remove_prefix(1);
        };
        skipBlanks();
        if (line.starts_with("#~")) {
            line.remove_prefix(2);
            skipBlanks();
        }
        if (line.starts_with("msgid") && line.size() > 5 && (line[5] == ' ' || line[5] == '\t' || line[5] == '"'))
            lines.push_back(lineNumber);
        start = end + 1;
    }
    return lines;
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
    explicit TextDecoder(const QString& charset) : m_converter(isUtf8Name(charset) ? QStringLiteral("UTF-8") : charset) {}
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
    const QByteArray name = QFile::encodeName(path);
    RawFile raw;
    {
        const std::lock_guard lock(gettextLibraryLock());
        g_error.clear();
        g_errorLine = 0;
        bool failed = false;
        po_file_t file = readThrough(name.constData(), failed);
        if (failed || file == nullptr || !g_error.empty()) {
            if (file)
                po_file_free(file);
            result.errorLine = g_errorLine;
            const QString text = g_error.empty() ? QStringLiteral("it could not be read") : QString::fromStdString(g_error);
            result.error = g_errorLine ? QStringLiteral("line %1: %2").arg(g_errorLine).arg(text) : text;
            return result;
        }
        raw = collect(file);
        po_file_free(file);
    }

    // The k-th msgid keyword is the k-th entry: lines are given only when the counts agree.
    const std::vector<std::size_t> lines = entryLines(bytes);
    const bool linesKnown = raw.oneDomain && lines.size() == raw.entries.size();
    result.charset = QString::fromStdString(raw.charset);
    TextDecoder decoder(result.charset);
    const auto fail = [&result](std::size_t line, const QString& text) {
        result.entries.clear();
        result.errorLine = line;
        result.error = line ? QStringLiteral("line %1: %2").arg(line).arg(text) : text;
        return result;
    };
    std::size_t headerLine = 0;
    for (std::size_t i = 0; i < raw.entries.size(); ++i) {
        RawEntry& entry = raw.entries[i];
        const std::size_t line = linesKnown ? lines[i] : 0;
        if (entry.header) {
            headerLine = headerLine ? headerLine : line;
            continue;
        }
        if (!decoder.isValid())
            return fail(headerLine, QStringLiteral("the header's charset \"%1\" is not one this program knows").arg(result.charset));
        if (!decoder.convert(entry.context) || !decoder.convert(entry.text) || !decoder.convert(entry.translation))
            return fail(line, QStringLiteral("the entry is not valid %1 text").arg(isUtf8Name(result.charset) ? QStringLiteral("UTF-8") : result.charset));
        PoTranslation translation;
        if (entry.hasContext)
            translation.context = std::move(entry.context);
        translation.text = std::move(entry.text);
        translation.translation = std::move(entry.translation);
        translation.fuzzy = entry.fuzzy;
        translation.obsolete = entry.obsolete;
        translation.poLine = line;
        result.entries.push_back(std::move(translation));
    }
    result.ok = true;
    return result;
}

} // namespace vexlor
