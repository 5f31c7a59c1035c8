#include "poimportcommand.h"

#include "batch/batchcommon.h"
#include "batch/filejobs.h"
#include "batch/treecommand.h"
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
            return fileFailure(poPath,
                               QStringLiteral("%1: the translation holds %2, which would go into line %3 of %4; "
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
    outcome.report =
        QStringLiteral("%1 -> %2: %3, %4, %5, %6")
            .arg(poPath, script, countText(plan.translated, "translated"),
                 countText(plan.untranslated, "left untranslated"), countText(plan.fuzzySkipped, "fuzzy skipped"),
                 countText(plan.notInScript, "not in this script"));
    if (plan.fromRenamed > 0)
        outcome.report += QStringLiteral(", %1 taken from a renamed NPC").arg(plan.fromRenamed);
    for (const std::size_t line : plan.unbalancedLines) {
        outcome.errors << fileMessage(script, QStringLiteral("warning: line %1 now has an odd number of quotes before "
                                                             "a \"//\" of a translation and reads as an invalid line")
                                                  .arg(line));
    }
    return outcome;
}

class PoImportCommand final : public TreeCommand {
public:
    PoImportCommand()
        : TreeCommand(QStringLiteral("po import"),
                      QStringLiteral("Puts the translations of a PO file into each script, in place: "
                                     "every message of the script whose NPC or function and text "
                                     "have a translation takes it, and nothing else changes. A "
                                     "script is rewritten only when all of its translations fit."),
                      SideFile{QStringLiteral("PO file"), false}) {}

private:
    void addOptions(QCommandLineParser& parser) const override {
        parser.addOption(m_poOption);
        parser.addOption(m_fuzzyOption);
    }

    std::optional<int> checkOptions() override {
        m_poPath = QDir::toNativeSeparators(parser().value(m_poOption));
        if (m_poPath.isEmpty())
            return usageError(QStringLiteral("po import needs --po FILE, the PO file to take the translations from"));
        m_takeFuzzy = parser().isSet(m_fuzzyOption);
        return std::nullopt;
    }

    // One PO file for every script: read once, and refused before any script is touched.
    std::optional<int> prepare() override {
        m_po = readPoFile(m_poPath);
        if (!m_po.ok) {
            reportFileError(m_poPath, m_po.error);
            return kExitFailure;
        }
        return std::nullopt;
    }

    // Texts read in the wrong charset would match wrongly or go in garbled. The header is the PO
    // file's, so the messages of every script tell together whether it lies.
    std::optional<int> checkFiles(std::vector<FileEntry>& files) override {
        if (m_po.utf8Keys.empty())
            return std::nullopt;
        PoMessageKeys messages;
        for (const FileEntry& file : files) {
            const ScriptReadResult read =
                file.error.isEmpty() ? readScriptFile(file.path, settings().codePage) : ScriptReadResult{};
            if (read.ok)
                addPoMessageKeys(viewTextOf(read.text), settings().lists, QFileInfo(file.path).fileName().toStdString(),
                                 messages);
        }
        if (const QString misread = poCharsetMismatch(m_po, messages); !misread.isEmpty()) {
            reportFileError(m_poPath, misread);
            return kExitFailure;
        }
        return std::nullopt;
    }

    QString sideFileOf(const QString&) const override { return m_poPath; }

    FileOutcome runJob(const QString& script) const override {
        return importPo(script, m_poPath, m_po, m_takeFuzzy, settings());
    }

    const QCommandLineOption m_poOption{QStringList{QStringLiteral("po")},
                                        QStringLiteral("The PO file to take the translations from."),
                                        QStringLiteral("FILE")};
    const QCommandLineOption m_fuzzyOption{QStringLiteral("fuzzy"),
                                           QStringLiteral("Take the translations marked fuzzy too.")};
    QString m_poPath;
    bool m_takeFuzzy = false;
    PoFileRead m_po;
};

} // namespace

int runPoImport(const QStringList& arguments) {
    return PoImportCommand().run(arguments);
}

} // namespace vexlor
