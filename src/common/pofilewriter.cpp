#include "pofilewriter.h"

#include "common/gettextlibrary.h"
#include "version.h"

#include <QDateTime>
#include <QFileInfo>

#include <gettext-po.h>

#include <csetjmp>
#include <mutex>
#include <string>

namespace vexlor {

namespace {

// libgettextpo keeps its error handler in globals, so one file is made at a time; a fatal error
// must not return to it, so the handler jumps back to writeThrough.
std::jmp_buf g_fatal;
std::string g_error;

void onError(int severity, po_message_t, const char*, size_t, size_t, int, const char* text) {
    if (severity >= PO_SEVERITY_ERROR && g_error.empty())
        g_error = text ? text : "unknown error";
    if (severity == PO_SEVERITY_FATAL_ERROR)
        std::longjmp(g_fatal, 1);
}

void onError2(int severity, po_message_t, const char*, size_t, size_t, int, const char* text, po_message_t, const char*,
              size_t, size_t, int, const char*) {
    onError(severity, nullptr, nullptr, 0, 0, 0, text);
}

const po_xerror_handler kHandler{onError, onError2};

// Written last, and taken off again: the library's output must end in it. The library does not
// tell when a write fails (it goes on, and the file is cut short), nor would it when it stopped
// early for any other reason.
constexpr char kEndContext[] = "vexlor: end of file";
constexpr char kEndText[] = "end";
constexpr char kEndEntry[] = "\n#~ msgctxt \"vexlor: end of file\"\n#~ msgid \"end\"\n#~ msgstr \"end\"\n";

// An obsolete entry, which the library writes after all the others.
void insertEnd(po_message_iterator_t iterator) {
    po_message_t message = po_message_create();
    po_message_set_msgctxt(message, kEndContext);
    po_message_set_msgid(message, kEndText);
    // An obsolete entry without a translation would not be written at all.
    po_message_set_msgstr(message, kEndText);
    po_message_set_obsolete(message, 1);
    po_message_insert(iterator, message);
}

// Nothing with a destructor lives here, so the jump back skips none.
bool writeThrough(po_file_t file, const char* path) {
    if (setjmp(g_fatal) != 0)
        return false;
    po_file_write(file, path, &kHandler);
    return true;
}

// Frees what the library made, however the write ends.
struct FileHandle {
    po_file_t file = po_file_create();
    po_message_iterator_t iterator = po_message_iterator(file, nullptr);
    FileHandle() = default;
    FileHandle(const FileHandle&) = delete;
    FileHandle& operator=(const FileHandle&) = delete;
    ~FileHandle() {
        po_message_iterator_free(iterator);
        po_file_free(file);
    }
};

void insert(po_message_iterator_t iterator, const char* context, const std::string& id,
            const std::string& translation) {
    po_message_t message = po_message_create();
    if (context)
        po_message_set_msgctxt(message, context);
    po_message_set_msgid(message, id.c_str());
    po_message_set_msgstr(message, translation.c_str());
    po_message_insert(iterator, message);
}

// What the translator reads above a fuzzy entry: the translations that lost, and where.
std::string otherTranslations(const PairedTranslation& translation) {
    std::string comments;
    for (const auto& [text, lines] : translation.others) {
        comments += "also translated \"" + text + (lines.size() == 1 ? "\" on line " : "\" on lines ");
        for (std::size_t i = 0; i < lines.size(); ++i)
            comments += (i == 0 ? "" : ", ") + std::to_string(lines[i]);
        comments += '\n';
    }
    return comments;
}

} // namespace

QByteArray poHeaderDate() {
    QDateTime when = QDateTime::currentDateTimeUtc();
    const QByteArray epoch = qgetenv("SOURCE_DATE_EPOCH");
    bool ok = false;
    const qlonglong seconds = epoch.toLongLong(&ok);
    if (ok && seconds >= 0 && !epoch.startsWith('+'))
        when = QDateTime::fromSecsSinceEpoch(seconds, Qt::UTC);
    return when.toString(QStringLiteral("yyyy-MM-dd HH:mm+0000")).toLatin1();
}

PoFileText poFileText(const std::vector<PoEntry>& entries, const QString& referencePath, const QString& language) {
    PoFileOptions options;
    options.reference = referencePath.toUtf8();
    options.project = QFileInfo(referencePath).fileName().toUtf8();
    options.language = language;
    return poFileText(entries, options);
}

PoFileText poFileText(const std::vector<PoEntry>& entries, const PoFileOptions& options) {
    PoFileText result;
    if (options.translations && options.translations->size() != entries.size()) {
        result.error = QStringLiteral("The PO file could not be made: the translations do not match the messages");
        return result;
    }
    const std::string reference = options.reference.toStdString();
    {
        const std::lock_guard lock(gettextLibraryLock());
        g_error.clear();
        FileHandle po;
        // The fields and their order as gettext writes a header; "Language" only where known, as
        // an empty one is gettext's own placeholder.
        const std::string date = (options.date.isEmpty() ? poHeaderDate() : options.date).toStdString();
        std::string header = "Project-Id-Version: " + options.project.toStdString() + "\n"
                           + "POT-Creation-Date: " + date + "\n" + "PO-Revision-Date: " + date + "\n"
                           + "Last-Translator: " + options.translator.toStdString() + "\n" + "Language-Team: \n";
        if (!options.language.isEmpty())
            header += "Language: " + options.language.toStdString() + '\n';
        header += "MIME-Version: 1.0\n"
                  "Content-Type: text/plain; charset="
                + options.charset.toStdString()
                + "\n"
                  "Content-Transfer-Encoding: 8bit\n"
                  "X-Generator: Vexlor " VEXLOR_VERSION "\n";
        insert(po.iterator, nullptr, std::string{}, header);
        for (std::size_t i = 0; i < entries.size(); ++i) {
            const PoEntry& entry = entries[i];
            const PairedTranslation* translation = options.translations ? &(*options.translations)[i] : nullptr;
            po_message_t message = po_message_create();
            po_message_set_msgctxt(message, entry.context.c_str());
            po_message_set_msgid(message, entry.text.c_str());
            po_message_set_msgstr(message, translation ? translation->text.c_str() : "");
            for (const std::size_t line : entry.lines)
                po_message_add_filepos(message, reference.c_str(), line);
            // What the text is, first: a title renames, and a menu's options are cut at ':'.
            std::string comments;
            if ((entry.kinds & kPoTitle) != 0)
                comments += "title\n";
            if ((entry.kinds & kPoMenuOption) != 0)
                comments += "menu: options are separated by ':'\n";
            for (const std::string& line : entry.scriptLines)
                comments += line + '\n';
            po_message_set_extracted_comments(message, comments.c_str());
            if (translation && translation->fuzzy) {
                po_message_set_fuzzy(message, 1);
                po_message_set_comments(message, otherTranslations(*translation).c_str());
            }
            po_message_insert(po.iterator, message);
        }
        insertEnd(po.iterator);
        bool written = false;
        QString error;
        if (!captureLibraryOutput([&](const char* path) { written = writeThrough(po.file, path); }, result.bytes,
                                  error)) {
            result.bytes.clear();
            result.error = error;
            return result;
        }
        if (!written || !g_error.empty()) {
            result.bytes.clear();
            // gettext's converters need not agree with ours on what is valid in a code page.
            result.error = options.charset == "UTF-8"
                             ? QStringLiteral("The PO file could not be made: %1").arg(QString::fromStdString(g_error))
                             : QStringLiteral("The PO file could not be made in %1, as gettext reads it: %2")
                                   .arg(QString::fromLatin1(options.charset), QString::fromStdString(g_error));
            return result;
        }
    }
    if (!result.bytes.endsWith(kEndEntry)) {
        result.bytes.clear();
        result.error = QStringLiteral("The PO file could not be made: gettext's library wrote only part of it");
        return result;
    }
    result.bytes.chop(static_cast<qsizetype>(sizeof(kEndEntry) - 1));
    result.ok = true;
    return result;
}

} // namespace vexlor
