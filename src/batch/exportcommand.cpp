#include "exportcommand.h"

#include "batch/batchcommon.h"
#include "batch/filejobs.h"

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

FileOutcome exportScript(const QString& script, const QString& gls, const BatchSettings& settings) {
    Utf8DecodeResult read = readTextFile(script, settings.codePage);
    if (!read.ok)
        return fileFailure(script, read.error);
    std::size_t records = 0;
    const std::string text = exportGls(viewTextOf(std::move(read.text)), settings.lists, &records);
    // The GLS file goes in the script's code page, without a byte-order mark.
    const EncodeResult encoded = encodeText(fromUtf8(text), settings.codePage);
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

} // namespace

int runExport(const QStringList& arguments) {
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Writes the messages of each script to a numbered GLS file, "
                                                    "by default beside the script with the extension .gls."));
    parser.addHelpOption();
    const QCommandLineOption output(QStringList{QStringLiteral("o"), QStringLiteral("output")},
                                    QStringLiteral("The GLS file to write (one script only)."), QStringLiteral("GLS"));
    parser.addOption(output);
    const TreeOptions tree;
    tree.addTo(parser);
    parser.addPositionalArgument(QStringLiteral("export"), QStringLiteral("The command."));
    parser.addPositionalArgument(QStringLiteral("SCRIPT"), QStringLiteral("Script files, or folders with --recursive."),
                                 QStringLiteral("SCRIPT..."));
    QStringList scripts;
    if (const auto status = parseScripts(parser, arguments, scripts))
        return *status;
    const QString outputPath = QDir::toNativeSeparators(parser.value(output));
    if (const auto status = checkSingleFileOption(parser, output, scripts))
        return *status;
    TreeRun run;
    if (const auto status = prepareTreeRun(parser, tree, run))
        return *status;
    const BatchSettings& settings = run.settings;

    const auto glsOf = [&](const QString& script) {
        return outputPath.isEmpty() ? QString::fromStdString(defaultGlsPath(script.toStdString())) : outputPath;
    };
    std::vector<FileEntry> files = collectFiles(scripts, parser.isSet(tree.recursive));
    refuseSharedFiles(files, glsOf, QStringLiteral("GLS file"), true);
    return runFileJobs(files, run.jobs,
                       [&](const QString& script) { return exportScript(script, glsOf(script), settings); });
}

} // namespace vexlor
