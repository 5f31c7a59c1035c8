/*
 * Turns scripts into PO files: a template with the messages of each script, or, with a translated
 * copy of one script at hand, a PO file whose translations come from pairing the two. Options are
 * checked first, then the charset of the output is settled from the code page, then the script
 * paths are known and the default output name can be checked; the jobs come last and read what
 * those steps stored. Each job reads its script into a PoScript, builds entries from its lines and
 * hands them to writePo, where the template and the translated form meet. Text that the chosen
 * charset cannot hold makes the job fail before the PO file is written.
 */
#include "poexportcommand.h"

#include "batch/batchcommon.h"
#include "batch/filejobs.h"
#include "batch/treecommand.h"
#include "common/exchangefiles.h"
#include "common/pocharset.h"
#include "common/pofilewriter.h"
#include "common/scriptfile.h"

#include "core/exchange/poentries.h"
#include "core/exchange/potranslation.h"
#include "core/script/classifier.h"

#include <QCommandLineParser>
#include <QDir>
#include <QFileInfo>
#include <QHash>

namespace vexlor {

namespace {

QString entriesText(std::size_t entries) {
    return entries == 1 ? QStringLiteral("1 message") : QStringLiteral("%1 messages").arg(entries);
}

// How the PO file holds its texts: UTF-8, or the script's own bytes in its own code page.
struct PoCharsetChoice {
    // While this is false, codePage plays no part in inCharset and texts go out as UTF-8, so the
    // default-made choice is complete and prepare() can leave it alone.
    bool scriptBytes = false;
    QByteArray name = QByteArrayLiteral("UTF-8");
    QString codePage; // the script's, when its own bytes are kept
};

// A script read for the PO view. Its lines point into its own members, so it stays where it is made.
struct PoScript {
    std::string view;
    QByteArray bytes;
    // Views into the buffer of bytes, filled only when the PO file keeps the script's own bytes;
    // empty otherwise.
    std::vector<std::string_view> fileLines;
    std::string fileName;
    std::vector<PoLine> lines;
    PoScript() = default;
    // The views in fileLines would still point at the source object's storage after a copy.
    // Deleting the copy operations also keeps the compiler from adding moves, so a PoScript is
    // filled through a reference, as readPoScript does, and must outlive whatever uses its lines.
    PoScript(const PoScript&) = delete;
    PoScript& operator=(const PoScript&) = delete;
};

// Text in the PO file's charset; false when the code page cannot hold it.
bool inCharset(const QString& text, const PoCharsetChoice& charset, QByteArray& out) {
    // The UTF-8 branch has no failing case, so the error messages that name charset.codePage are
    // reached only when that code page is set.
    if (!charset.scriptBytes) {
        out = text.toUtf8();
        return true;
    }
    const EncodeResult encoded = encodeText(text, charset.codePage);
    // The output is assigned even when the encoding failed, so a caller has to look at the result
    // before it uses the bytes.
    out = encoded.bytes;
    return encoded.ok;
}

// Reads `path` into `script`; the error, or an empty string.
QString readPoScript(const QString& path, const BatchSettings& settings, const PoCharsetChoice& charset,
                     PoScript& script) {
    ScriptReadResult read = readScriptFile(path, settings.codePage);
    if (!read.ok)
        return read.error;
    // The text has to be in its final place before poLinesOf is given a view of it; a local string
    // would be gone when this function returns.
    script.view = viewTextOf(std::move(read.text));
    const QString fileName = QFileInfo(path).fileName();
    QByteArray name;
    // The name is passed to poLinesOf together with the lines, so it must be in the same charset
    // as the PO file's texts.
    if (!inCharset(fileName, charset, name))
        return QStringLiteral("its file name cannot be written in %1, the code page of the PO file")
            .arg(charset.codePage);
    script.fileName = name.toStdString();
    // The bytes are kept in the script before they are split, because the read result ends with
    // this function and the views must not. In UTF-8 mode this is skipped and poLinesOf gets an
    // empty list of file lines.
    if (charset.scriptBytes) {
        script.bytes = read.file.bytes;
        script.fileLines =
            splitLines(std::string_view(script.bytes.constData(), static_cast<std::size_t>(script.bytes.size())));
    }
    // An empty optional is a refusal, not a script without messages: it says that the lines of the
    // bytes and of the text could not be matched, and the export of this script stops here.
    auto lines = poLinesOf(PoSource{script.view, script.fileLines}, settings.lists, script.fileName);
    if (!lines)
        return QStringLiteral("its bytes do not line up with its text in %1, so the PO file cannot keep them")
            .arg(settings.codePage);
    script.lines = std::move(*lines);
    return {};
}

// What the header says beside the charset: the language, the project (the script's file name
// when none is given) and the translator.
struct PoHeaderChoice {
    // Unlike the project and the translator, the language is passed on as a QString, without a
    // pass through inCharset.
    QString language;
    QString project;
    QString translator;
};

// Shared end of both exports. A null `translations` makes a template; otherwise it points to the
// list paired with `entries`, which the caller keeps alive during the call. Failures found here
// are reported against the PO file, while failures to read are reported by the callers against the
// script.
FileOutcome writePo(const QString& po, const std::vector<PoEntry>& entries,
                    const std::vector<PairedTranslation>* translations, const QString& reference, const QString& script,
                    const PoHeaderChoice& header, const PoCharsetChoice& charset) {
    PoFileOptions options;
    if (!inCharset(reference, charset, options.reference))
        return fileFailure(po, QStringLiteral("the script's path cannot be written in %1, the code page of the PO file")
                                   .arg(charset.codePage));
    // The fallback is encoded like a given name, so a script whose file name does not fit the code
    // page fails here too unless the earlier read has refused it already.
    const QString project = header.project.isEmpty() ? QFileInfo(script).fileName() : header.project;
    if (!inCharset(project, charset, options.project) || !inCharset(header.translator, charset, options.translator))
        return fileFailure(po, QStringLiteral("the project or translator name cannot be written in %1, the code page "
                                              "of the PO file")
                                   .arg(charset.codePage));
    options.language = header.language;
    options.charset = charset.name;
    options.codePage = charset.codePage;
    options.translations = translations;
    // The whole file is built in memory and checked before the write, so a text that cannot be
    // expressed leaves an existing PO file as it was.
    const PoFileText text = poFileText(entries, options);
    if (!text.ok)
        return fileFailure(po, text.error);
    if (const QString error = writeWholeFile(po, text.bytes); !error.isEmpty())
        return writeFailure(error);
    FileOutcome outcome;
    outcome.ok = true;
    // Counts all entries handed in, with or without a translation.
    outcome.records = entries.size();
    return outcome;
}

// Reads one script and writes its template. `reference` is the path that the references will show,
// which in a recursive run differs from the path the script is opened by.
FileOutcome exportPo(const QString& script, const QString& reference, const QString& pot, const PoHeaderChoice& header,
                     const BatchSettings& settings, const PoCharsetChoice& charset) {
    PoScript read;
    if (const QString error = readPoScript(script, settings, charset, read); !error.isEmpty())
        return fileFailure(script, error);
    const std::vector<PoEntry> entries = poEntriesOf(read.lines);
    FileOutcome outcome = writePo(pot, entries, nullptr, reference, script, header, charset);
    // The three values go in through one arg call, so a path that itself contains something like
    // %1 is not taken for a place marker. On failure the report stays empty and the outcome
    // carries the error from writePo.
    if (outcome.ok)
        outcome.report = QStringLiteral("%1 -> %2: %3").arg(script, pot, entriesText(entries.size()));
    return outcome;
}

// Both scripts are read with the same settings and charset, so their lines can be compared in one
// form. The original supplies the reference and the default project name; the translated script
// supplies translations.
FileOutcome exportTranslatedPo(const QString& script, const QString& translatedScript, const QString& po,
                               const PoHeaderChoice& header, const BatchSettings& settings,
                               const PoCharsetChoice& charset, IdenticalTexts identical) {
    PoScript original;
    if (const QString error = readPoScript(script, settings, charset, original); !error.isEmpty())
        return fileFailure(script, error);
    PoScript translated;
    if (const QString error = readPoScript(translatedScript, settings, charset, translated); !error.isEmpty())
        return fileFailure(translatedScript, error);
    // Both PoScript objects live until writePo has returned, which matters because their lines
    // point into them. `identical` decides whether a text equal in both scripts counts as
    // translated.
    const TranslatedPo paired = translatedPoEntriesOf(original.lines, translated.lines, identical);
    FileOutcome outcome =
        writePo(po, paired.entries, &paired.translations, QFileInfo(script).fileName(), script, header, charset);
    if (outcome.ok)
        outcome.report = QStringLiteral("%1 + %2 -> %3: %4, %5 paired, %6 untranslated")
                             .arg(script, translatedScript, po, entriesText(paired.entries.size()))
                             .arg(paired.paired)
                             .arg(paired.untranslated);
    return outcome;
}

// What a script's references name: its path under the folder given, or its file name.
QHash<QString, QString> referencePaths(const QStringList& arguments, bool recursive) {
    // Stays empty for a run that is not recursive and skips arguments that are plain files; runJob
    // then falls back to the file name. For a folder /data/game, the script
    // /data/game/npc/shop.txt gets npc/shop.txt.
    QHash<QString, QString> references;
    for (const QString& argument : arguments) {
        if (!recursive || !QFileInfo(argument).isDir())
            continue;
        // The files found below a folder are named by their canonical paths.
        const QDir folder(QDir(argument).canonicalPath());
        for (const FileEntry& file : collectFiles({argument}, true))
            if (!references.contains(file.path))
                references.insert(file.path, QDir::fromNativeSeparators(folder.relativeFilePath(file.identity)));
    }
    return references;
}

// The option checks and prepare() fill the members, and runJob, being const, just reads them, so a
// value that depends on the script at hand must be worked out in the job and not stored here.
class PoExportCommand final : public TreeCommand {
public:
    PoExportCommand()
        : TreeCommand(QStringLiteral("po export"),
                      QStringLiteral("Writes the messages of each script to a PO template, keyed by "
                                     "the NPC or function they belong to, by default beside the "
                                     "script with the extension .pot. With --translated, the PO "
                                     "file of one script with the translations of the same script "
                                     "translated in place, by default with the extension .po."),
                      SideFile{QStringLiteral("PO file"), true}) {}

private:
    void addOptions(QCommandLineParser& parser) const override {
        parser.addOption(m_output);
        parser.addOption(m_language);
        parser.addOption(m_project);
        parser.addOption(m_translator);
        parser.addOption(m_translated);
        parser.addOption(m_keepIdentical);
        parser.addOption(m_charset);
    }

    // A returned status ends the command with that exit code; nullopt lets it go on. The first
    // complaint found is the one the user sees.
    std::optional<int> checkOptions() override {
        if (const auto status = checkPaths())
            return status;
        return checkValues();
    }

    // -o and --translated: one script each, and never the same file.
    std::optional<int> checkPaths() {
        // Stays empty without -o, which sideFileOf takes as the sign to name the PO file after the
        // script.
        m_outputPath = QDir::toNativeSeparators(parser().value(m_output));
        if (const auto status = checkSingleFileOption(parser(), m_output, scripts(), QStringLiteral("PO file")))
            return status;
        if (const auto status = checkSingleFileOption(parser(), m_translated, scripts(), QStringLiteral("translation")))
            return status;
        m_translatedPath = QDir::toNativeSeparators(parser().value(m_translated));
        m_isTranslated = parser().isSet(m_translated);
        if (parser().isSet(m_keepIdentical) && !m_isTranslated)
            return usageError(QStringLiteral("--keep-identical goes with --translated"));
        // Depends on m_isTranslated, so it is set after it, and sideFileOf needs it before it can
        // form a default name.
        m_extension = m_isTranslated ? QStringLiteral(".po") : QStringLiteral(".pot");
        // Compares file identities, not spellings, so two ways of writing one path are caught. The
        // default output name depends on the script's path and is compared later, in checkFiles.
        if (m_isTranslated && !m_outputPath.isEmpty() && fileIdentity(m_outputPath) == fileIdentity(m_translatedPath))
            return usageError(QStringLiteral("-o names the translated script; the PO file would overwrite it"));
        return std::nullopt;
    }

    std::optional<int> checkValues() {
        // Lower-casing lets UTF-8 or Script be typed in any case. An empty value, the option not
        // given, means utf-8.
        m_charsetValue = parser().value(m_charset).toLower();
        if (!m_charsetValue.isEmpty() && m_charsetValue != QLatin1String("utf-8")
            && m_charsetValue != QLatin1String("script"))
            return usageError(QStringLiteral("--charset takes utf-8 or script"));
        m_header.language = parser().value(m_language);
        m_header.project = parser().value(m_project);
        m_header.translator = parser().value(m_translator);
        // They go into header lines as they are.
        const auto oneLine = [](const QString& value) {
            // A line break inside a value would end its header line early and turn the rest into a
            // line of its own. An empty value passes.
            return !value.contains(QLatin1Char('\n')) && !value.contains(QLatin1Char('\r'));
        };
        if (!oneLine(m_header.language))
            return usageError(QStringLiteral("--language takes a language code such as \"es\" or \"pt_BR\""));
        if (!oneLine(m_header.project) || !oneLine(m_header.translator))
            return usageError(QStringLiteral("--project and --translator take one line each"));
        return std::nullopt;
    }

    std::optional<int> prepare() override {
        // For utf-8 or no value, m_poCharset keeps its defaults, which already describe a UTF-8
        // file.
        if (m_charsetValue != QLatin1String("script"))
            return std::nullopt;
        const PoCharset declared = poCharsetOf(settings().codePage);
        if (!declared.ok)
            return failure(QStringLiteral("--charset script: %1").arg(declared.error));
        // A UTF-8 script's bytes are its text as it is.
        m_poCharset.scriptBytes = declared.name != "UTF-8";
        m_poCharset.name = declared.name;
        m_poCharset.codePage = settings().codePage;
        return std::nullopt;
    }

    std::optional<int> checkFiles(std::vector<FileEntry>& files) override {
        // Has to be filled before the jobs start, since runJob looks its script up here.
        m_references = referencePaths(scripts(), isRecursive());
        // Looking at the first file is enough because checkPaths holds --translated to one script.
        // An entry that carries an error is passed over, as its path gives nothing to compare.
        // This catches a translated script that already bears the default .po name beside the
        // original.
        if (m_isTranslated && !files.empty() && files.front().error.isEmpty()
            && fileIdentity(sideFileOf(files.front().path)) == fileIdentity(m_translatedPath))
            return usageError(
                QStringLiteral("the PO file would overwrite the translated script; name another with -o"));
        return std::nullopt;
    }

    // Both the overwrite check and the job ask here for the path, so the file that was checked is
    // the one that gets written.
    QString sideFileOf(const QString& script) const override {
        return m_outputPath.isEmpty() ? besideScript(script, m_extension) : m_outputPath;
    }

    FileOutcome runJob(const QString& script) const override {
        if (m_isTranslated)
            return exportTranslatedPo(script, m_translatedPath, sideFileOf(script), m_header, settings(), m_poCharset,
                                      parser().isSet(m_keepIdentical) ? IdenticalTexts::Kept
                                                                      : IdenticalTexts::Untranslated);
        // The map has no entry for a script given directly as an argument, so its plain file name
        // serves as the reference.
        const QString reference = m_references.value(script, QFileInfo(script).fileName());
        return exportPo(script, reference, sideFileOf(script), m_header, settings(), m_poCharset);
    }

    const QCommandLineOption m_output{QStringList{QStringLiteral("o"), QStringLiteral("output")},
                                      QStringLiteral("The PO file to write (one script only)."),
                                      QStringLiteral("FILE")};
    const QCommandLineOption m_language{QStringLiteral("language"),
                                        QStringLiteral("The language of the translation, for the header."),
                                        QStringLiteral("LL")};
    const QCommandLineOption m_project{
        QStringLiteral("project"),
        QStringLiteral("The project the header names (Project-Id-Version); by default the script's file name."),
        QStringLiteral("NAME")};
    const QCommandLineOption m_translator{
        QStringLiteral("translator"),
        QStringLiteral("The translator the header names (Last-Translator), as \"Name <email>\"; by default empty."),
        QStringLiteral("NAME")};
    const QCommandLineOption m_translated{
        QStringLiteral("translated"),
        QStringLiteral("The same script translated in place: its translations fill the PO file, by default "
                       "beside the script with the extension .po (one script only)."),
        QStringLiteral("TRANSLATED")};
    const QCommandLineOption m_keepIdentical{
        QStringLiteral("keep-identical"),
        QStringLiteral("With --translated, take a text the translation left as it was as translated; by default "
                       "its msgstr is left empty, so that a PO editor shows it as work to do.")};
    const QCommandLineOption m_charset{QStringLiteral("charset"),
                                       QStringLiteral("utf-8 (the default), or script: the PO file in the script's "
                                                      "own code page, its texts the script's own bytes."),
                                       QStringLiteral("CHARSET")};
    // Set by checkPaths and checkValues, except for m_poCharset, which prepare() sets, and
    // m_references, which checkFiles sets.
    QString m_outputPath;
    QString m_translatedPath;
    bool m_isTranslated = false;
    QString m_extension;
    QString m_charsetValue;
    PoHeaderChoice m_header;
    PoCharsetChoice m_poCharset;
    QHash<QString, QString> m_references;
};

} // namespace

int runPoExport(const QStringList& arguments) {
    return PoExportCommand().run(arguments);
}

} // namespace vexlor
