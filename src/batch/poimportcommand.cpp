#include "poimportcommand.h"

#include "batch/batchcommon.h"
#include "batch/filejobs.h"
#include "common/fileio.h"
#include "common/pofilereader.h"
#include "common/poimportfile.h"
#include "common/scriptfile.h"

#include "core/exchange/poimport.h"
#include "core/script/classifier.h"
#include "core/settings/texts.h"

#include <QCommandLineParser>
#include <QDir>
#include <QFileInfo>

#include <string>

namespace vexlor {

namespace {

QString countText(std::size_t count, const char* what) {
    return QStringLiteral("%1 %2").arg(count).arg(QLatin1String(what));
}

FileOutcome importPo(const QString& script, const QString& poPath, const PoFileRead& po, bool takeFuzzy,
                     const BatchSettings& settings) {
    ScriptReadResult read = readScriptFile(script, settings.codePage);
    if (!read.ok)
        return fileFailure(script, read.error);
    const std::string sourceText = std::move(read.text);
    read.text = std::string();
    read.file.viewText = viewTextOf(sourceText);
    const std::string fileName = QFileInfo(script).fileName().toStdString();
    const PoImportPlan plan = planPoImport(read.file.viewText, settings.lists, fileName, po.entries, takeFuzzy);
    if (!plan.ok()) {
        const PoTranslation& entry = po.entries[plan.failedEntry];
        if (plan.outcome == PoImportOutcome::TrailingBackslash) {
            return fileFailure(poPath, QStringLiteral("%1, the translation for line %2 of %3: %4 %3 was left as it was")
                                           .arg(poEntryPlace(entry), QString::number(plan.scriptLine), script,
                                                fromUtf8(texts::TrailingBackslash.fallback)));
        }
        if (plan.outcome == PoImportOutcome::ControlCharacter) {
            return fileFailure(poPath, QStringLiteral("%1: the translation holds %2, which would go into line %3 of %4; "
                                                      "%4 was left as it was")
                                           .arg(poEntryPlace(entry), controlCharacterName(plan.controlCharacter),
                                                QString::number(plan.scriptLine), script));
        }
        return fileFailure(poPath, QStringLiteral("%1: the translation holds a line break, which would split line %2 "
                                                  "of %3; %3 was left as it was")
                                       .arg(poEntryPlace(entry))
                                       .arg(plan.scriptLine)
                                       .arg(script));
    }
    const PoImportBytes bytes = poImportBytes(read.file, sourceText, plan, po.entries);
    if (!bytes.ok)
        return fileFailure(poPath, QStringLiteral("%1; %2 was left as it was").arg(bytes.error, script));
    // A script that gains nothing is not rewritten.
    if (bytes.changed) {
        if (auto refused = writeImportedScript(script, bytes.bytes, fileBytesWithMark(read.file)))
            return *refused;
    }
    FileOutcome outcome;
    outcome.ok = true;
    outcome.records = plan.translated;
    outcome.report = QStringLiteral("%1 -> %2: %3, %4, %5, %6")
                         .arg(poPath, script, countText(plan.translated, "translated"),
                              countText(plan.untranslated, "left untranslated"),
                              countText(plan.fuzzySkipped, "fuzzy skipped"), countText(plan.obsolete, "obsolete"));
    for (const std::size_t line : plan.unbalancedLines) {
        outcome.errors << fileMessage(script, QStringLiteral("warning: line %1 now has an odd number of quotes before "
                                                             "a \"//\" of a translation and reads as an invalid line")
                                                  .arg(line));
    }
    return outcome;
}

} // namespace

int runPoImport(const QStringList& arguments) {
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Puts the translations of a PO file into each script, in place: "
                                                    "every message of the script whose NPC or function and text "
                                                    "have a translation takes it, and nothing else changes. A "
                                                    "script is rewritten only when all of its translations fit."));
    parser.addHelpOption();
    const QCommandLineOption poOption(QStringList{QStringLiteral("po")}, QStringLiteral("The PO file to take the translations from."),
                                      QStringLiteral("FILE"));
    parser.addOption(poOption);
    const QCommandLineOption fuzzyOption(QStringLiteral("fuzzy"),
                                         QStringLiteral("Take the translations marked fuzzy too."));
    parser.addOption(fuzzyOption);
    const TreeOptions tree;
    tree.addTo(parser);
    parser.addPositionalArgument(QStringLiteral("po import"), QStringLiteral("The command."));
    parser.addPositionalArgument(QStringLiteral("SCRIPT"), QStringLiteral("Script files, or folders with --recursive."),
                                 QStringLiteral("SCRIPT..."));
    QStringList scripts;
    if (const auto status = parseScripts(parser, arguments, scripts))
        return *status;
    const QString poPath = QDir::toNativeSeparators(parser.value(poOption));
    if (poPath.isEmpty())
        return usageError(QStringLiteral("po import needs --po FILE, the PO file to take the translations from"));
    TreeRun run;
    if (const auto status = prepareTreeRun(parser, tree, run))
        return *status;
    const BatchSettings& settings = run.settings;

    // One PO file for every script: read once, and refused before any script is touched.
    const PoFileRead po = readPoFile(poPath);
    if (!po.ok) {
        reportFileError(poPath, po.error);
        return kExitFailure;
    }
    std::vector<FileEntry> files = collectFiles(scripts, parser.isSet(tree.recursive));
    refuseSharedFiles(files, [&](const QString&) -> const QString& { return poPath; }, QStringLiteral("PO file"), false);
    // Texts read in the wrong charset would match wrongly or go in garbled. The header is the PO
    // file's, so the messages of every script tell together whether it lies.
    if (!po.utf8Keys.empty()) {
        PoMessageKeys messages;
        for (const FileEntry& file : files) {
            const ScriptReadResult read = file.error.isEmpty() ? readScriptFile(file.path, settings.codePage) : ScriptReadResult{};
            if (read.ok)
                addPoMessageKeys(viewTextOf(read.text), settings.lists, QFileInfo(file.path).fileName().toStdString(), messages);
        }
        if (const QString misread = poCharsetMismatch(po, messages); !misread.isEmpty()) {
            reportFileError(poPath, misread);
            return kExitFailure;
        }
    }
    const bool takeFuzzy = parser.isSet(fuzzyOption);
    return runFileJobs(files, run.jobs,
                       [&](const QString& script) { return importPo(script, poPath, po, takeFuzzy, settings); });
}

} // namespace vexlor
