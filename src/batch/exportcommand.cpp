/*
 * Writes the messages of each script to a GLS file. ExportCommand plugs its option, the name of
 * the output file and the job for one script into TreeCommand, whose run() starts the command.
 * checkOptions has to come before sideFileOf and runJob, because it stores the path they depend
 * on. After that the members are only read, as the const job shows.
 */
#include "exportcommand.h"

#include "batch/batchcommon.h"
#include "batch/filejobs.h"
#include "batch/treecommand.h"

#include "core/exchange/glsexport.h"
#include "core/exchange/glspath.h"
#include "core/script/classifier.h"

#include <QCommandLineParser>
#include <QDir>
#include <QFileInfo>

#include <cstdio>

namespace vexlor {

namespace {

QString recordsText(std::size_t records) {
    return records == 1 ? QStringLiteral("1 record") : QStringLiteral("%1 records").arg(records);
}

// Goes from decoded script to GLS text to encoded bytes, and returns at the first step that fails.
// A failure names the file it belongs to: the script when reading, the GLS file when encoding.
FileOutcome exportScript(const QString& script, const QString& gls, const BatchSettings& settings) {
    Utf8DecodeResult read = readTextFile(script, settings.codePage);
    if (!read.ok)
        return fileFailure(script, read.error);
    std::size_t records = 0;
    // exportGls also fills in the record count, which ends up in the report and the summary.
    const std::string text = exportGls(viewTextOf(std::move(read.text)), settings.lists, &records);
    // The GLS file goes in the script's code page, without a byte-order mark.
    const EncodeResult encoded = encodeText(fromUtf8(text), settings.codePage);
    // Checked before the write, so text that does not fit the code page leaves an existing GLS
    // file untouched.
    if (!encoded.ok)
        return fileFailure(gls, encoded.error);
    if (const QString error = writeWholeFile(gls, encoded.bytes); !error.isEmpty())
        return writeFailure(error);
    FileOutcome outcome;
    outcome.ok = true;
    outcome.records = records;
    outcome.report = QStringLiteral("%1 -> %2: %3").arg(script, gls, recordsText(records));
    return outcome;
}

class ExportCommand final : public TreeCommand {
public:
    ExportCommand()
        : TreeCommand(QStringLiteral("export"),
                      QStringLiteral("Writes the messages of each script to a numbered GLS file, "
                                     "by default beside the script with the extension .gls."),
                      SideFile{QStringLiteral("GLS file"), true}) {}

private:
    void addOptions(QCommandLineParser& parser) const override { parser.addOption(m_output); }

    std::optional<int> checkOptions() override {
        m_outputPath = QDir::toNativeSeparators(parser().value(m_output));
        return checkSingleFileOption(parser(), m_output, scripts());
    }

    // A path from -o wins for whatever script is asked about, which is why that option is limited
    // to one script.
    QString sideFileOf(const QString& script) const override {
        return m_outputPath.isEmpty() ? QString::fromStdString(defaultGlsPath(script.toStdString())) : m_outputPath;
    }

    FileOutcome runJob(const QString& script) const override {
        return exportScript(script, sideFileOf(script), settings());
    }

    const QCommandLineOption m_output{QStringList{QStringLiteral("o"), QStringLiteral("output")},
                                      QStringLiteral("The GLS file to write (one script only)."),
                                      QStringLiteral("GLS")};
    QString m_outputPath;
};

} // namespace

int runExport(const QStringList& arguments) {
    return ExportCommand().run(arguments);
}

} // namespace vexlor
