#include "poexportcommand.h"

#include "batchcommon.h"
#include "filejobs.h"
#include "pofilewriter.h"

#include "exchange/poentries.h"
#include "script/classifier.h"

#include <QCommandLineParser>
#include <QDir>
#include <QFileInfo>
#include <QHash>

namespace vexlor {

namespace {

QString entriesText(std::size_t entries) {
    return entries == 1 ? QStringLiteral("1 message") : QStringLiteral("%1 messages").arg(entries);
}

// Beside the script, the extension of its file name replaced (or added).
QString defaultPotPath(const QString& script) {
    const QFileInfo info(script);
    const QString name = info.fileName();
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    const QString base = dot > 0 ? name.left(dot) : name;
    const QString folder = script.left(script.size() - name.size());
    return folder + base + QStringLiteral(".pot");
}

FileOutcome exportPo(const QString& script, const QString& reference, const QString& pot, const QString& language,
                     const BatchSettings& settings) {
    const DecodeResult read = readTextFile(script, settings.codePage);
    if (!read.ok)
        return fileFailure(script, read.error);
    const std::vector<PoEntry> entries = poEntriesOf(viewTextOf(read.text.toStdString()), settings.lists,
                                                     QFileInfo(script).fileName().toStdString());
    const PoFileText po = poFileText(entries, reference, language);
    if (!po.ok)
        return fileFailure(pot, po.error);
    if (const QString error = writeWholeFile(pot, po.bytes); !error.isEmpty())
        return writeFailure(error);
    FileOutcome outcome;
    outcome.ok = true;
    outcome.records = entries.size();
    outcome.report = QStringLiteral("%1 -> %2: %3").arg(script, pot, entriesText(entries.size()));
    return outcome;
}

// What a script's references name: its path under the folder given, or its file name.
QHash<QString, QString> referencePaths(const QStringList& arguments, bool recursive) {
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

} // namespace

int runPoExport(const QStringList& arguments) {
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Writes the messages of each script to a PO template, keyed by "
                                                    "the NPC or function they belong to, by default beside the "
                                                    "script with the extension .pot."));
    parser.addHelpOption();
    const QCommandLineOption output(QStringList{QStringLiteral("o"), QStringLiteral("output")},
                                    QStringLiteral("The PO file to write (one script only)."), QStringLiteral("FILE"));
    parser.addOption(output);
    const QCommandLineOption language(QStringLiteral("language"),
                                      QStringLiteral("The language of the translation, for the header."),
                                      QStringLiteral("LL"));
    parser.addOption(language);
    const TreeOptions tree;
    tree.addTo(parser);
    parser.addPositionalArgument(QStringLiteral("export"), QStringLiteral("The command."));
    parser.addPositionalArgument(QStringLiteral("SCRIPT"), QStringLiteral("Script files, or folders with --recursive."),
                                 QStringLiteral("SCRIPT..."));
    QStringList scripts;
    if (const auto status = parseScripts(parser, arguments, scripts))
        return *status;
    const QString outputPath = parser.value(output);
    if (const auto status = checkSingleFileOption(parser, output, scripts, QStringLiteral("PO file")))
        return *status;
    const QString languageValue = parser.value(language);
    // It goes into a header line as it is.
    if (languageValue.contains(QLatin1Char('\n')) || languageValue.contains(QLatin1Char('\r')))
        return usageError(QStringLiteral("--language takes a language code such as \"es\" or \"pt_BR\""));
    TreeRun run;
    if (const auto status = prepareTreeRun(parser, tree, run))
        return *status;
    const BatchSettings& settings = run.settings;

    const auto potOf = [&](const QString& script) { return outputPath.isEmpty() ? defaultPotPath(script) : outputPath; };
    const bool recursive = parser.isSet(tree.recursive);
    std::vector<FileEntry> files = collectFiles(scripts, recursive);
    const QHash<QString, QString> references = referencePaths(scripts, recursive);
    refuseSharedFiles(files, potOf, QStringLiteral("PO file"), true);
    return runFileJobs(files, run.jobs, [&](const QString& script) {
        const QString reference = references.value(script, QFileInfo(script).fileName());
        return exportPo(script, reference, potOf(script), languageValue, settings);
    });
}

} // namespace vexlor
