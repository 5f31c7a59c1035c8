/*
 * Merges translated GLS files back into their scripts. ImportCommand supplies the option, the GLS
 * path and the job for one script to TreeCommand; checkOptions must run first, since it stores the
 * path the others read. The job, importScript, reads both files, merges them in memory, encodes
 * the result and only then replaces the script. Each step before the replacement returns on
 * failure, which leaves the script as it was.
 */
#include "importcommand.h"

#include "batch/batchcommon.h"
#include "batch/filejobs.h"
#include "batch/treecommand.h"
#include "common/exchangefiles.h"
#include "common/scriptfile.h"

#include "core/exchange/glsimport.h"
#include "core/exchange/glspath.h"
#include "core/script/classifier.h"
#include "core/settings/texts.h"

#include <QCommandLineParser>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstdio>
#include <string>

namespace vexlor {

namespace {

QString recordsText(std::size_t records) {
    return records == 1 ? QStringLiteral("1 record") : QStringLiteral("%1 records").arg(records);
}

// Both forms are spelled out because the noun changes in two places.
QString quotesText(std::size_t quotes) {
    return quotes == 1 ? QStringLiteral("1 quote turned into an apostrophe")
                       : QStringLiteral("%1 quotes turned into apostrophes").arg(quotes);
}

// Failures are reported under the file the user has to look at: problems with records name the GLS
// file, and problems with reading the script name the script.
FileOutcome importScript(const QString& script, const QString& gls, const BatchSettings& settings) {
    ScriptReadResult read = readScriptFile(script, settings.codePage);
    if (!read.ok)
        return fileFailure(script, read.error);
    // The decoded text is moved into the view text, which is both the input of the merge and,
    // further down, the base the new text is compared with.
    read.file.viewText = viewTextOf(std::move(read.text));
    const Utf8DecodeResult records = readGlsFile(gls, settings.codePage);
    if (!records.ok)
        return fileFailure(gls, records.error);

    const std::string& glsText = records.text;
    const MergeResult merged = mergeGls(read.file.viewText, glsText, settings.lists);
    // Anything but Merged returns here, so the code after the switch can rely on a complete merged
    // text.
    switch (merged.outcome) {
    case MergeOutcome::Merged: break;
    // The message is a shared text with a placeholder, which is filled with the line of the bad
    // record in the GLS file.
    case MergeOutcome::BadRecord:
        return fileFailure(gls, QString::fromStdString(
                                    replacePlaceholder(texts::BadGLSFile.fallback, std::to_string(merged.glsLine))));
    case MergeOutcome::EmptyGls:
        return fileFailure(gls, QStringLiteral("the GLS file is empty, but line %1 of %2 has a message for it")
                                    .arg(merged.scriptLine)
                                    .arg(script));
    // Names both places: the line where the GLS file ran out of records and the script line still
    // waiting for one.
    case MergeOutcome::MissingRecord:
        return fileFailure(gls, QStringLiteral("line %1 is the last record, but line %2 of %3 needs another one")
                                    .arg(merged.glsLine)
                                    .arg(merged.scriptLine)
                                    .arg(script));
    case MergeOutcome::TrailingBackslash:
        return fileFailure(gls, QStringLiteral("line %1, the record for line %2 of %3: %4")
                                    .arg(merged.glsLine)
                                    .arg(merged.scriptLine)
                                    .arg(script, fromUtf8(texts::TrailingBackslash.fallback)));
    }

    // Every character must fit the code page before a byte is written; only the literals the
    // merge replaced are encoded anew.
    const EncodeResult encoded = encodeScript(read.file, read.file.viewText, merged.text, literalReplacements(merged));
    if (!encoded.ok) {
        // Looks for the record that holds the unwritable text. If one is found, the GLS file is
        // blamed with that message; an empty result means none was, and the encoder's own error is
        // reported for the script.
        const QString record = unwritableRecord(merged, settings.codePage);
        return record.isEmpty() ? fileFailure(script, encoded.error) : fileFailure(gls, record);
    }
    // The last argument is the content the script was read with, against which the file on disk is
    // compared before it is replaced. A returned outcome means that nothing was imported.
    if (auto refused = writeImportedScript(script, encoded.bytes, fileBytesWithMark(read.file)))
        return *refused;

    FileOutcome outcome;
    outcome.ok = true;
    outcome.records = merged.records.size();
    outcome.report = QStringLiteral("%1 -> %2: %3").arg(gls, script, recordsText(outcome.records));
    if (merged.quotesTurned != 0)
        outcome.report += QStringLiteral(", %1").arg(quotesText(merged.quotesTurned));
    // These are warnings about a script already written, so ok stays true. runFileJobs prints them
    // on stderr but counts failures by ok alone, and the exit status is not affected.
    for (const std::size_t line : merged.unbalancedLines) {
        outcome.errors << fileMessage(script, QStringLiteral("warning: line %1 now has an odd number of quotes before "
                                                             "a \"//\" of a record and reads as an invalid line")
                                                  .arg(line));
    }
    return outcome;
}

class ImportCommand final : public TreeCommand {
public:
    ImportCommand()
        : TreeCommand(QStringLiteral("import"),
                      QStringLiteral("Merges a translated GLS file into each script, by default the "
                                     "one beside it with the extension .gls. A script is rewritten "
                                     "only when the whole merge succeeds."),
                      // Several scripts may take their translation from one GLS file.
                      SideFile{QStringLiteral("GLS file"), false}) {}

private:
    void addOptions(QCommandLineParser& parser) const override { parser.addOption(m_gls); }

    // An empty path after this means that --gls was not given, and sideFileOf then derives the GLS
    // name from each script.
    std::optional<int> checkOptions() override {
        m_glsPath = QDir::toNativeSeparators(parser().value(m_gls));
        return checkSingleFileOption(parser(), m_gls, scripts());
    }

    QString sideFileOf(const QString& script) const override {
        return m_glsPath.isEmpty() ? QString::fromStdString(defaultGlsPath(script.toStdString())) : m_glsPath;
    }

    // Const and free of writes to members, since jobs for different scripts may run at the same
    // time.
    FileOutcome runJob(const QString& script) const override {
        return importScript(script, sideFileOf(script), settings());
    }

    const QCommandLineOption m_gls{QStringList{QStringLiteral("gls")},
                                   QStringLiteral("The GLS file to merge (one script only)."), QStringLiteral("GLS")};
    QString m_glsPath;
};

} // namespace

int runImport(const QStringList& arguments) {
    return ImportCommand().run(arguments);
}

} // namespace vexlor
