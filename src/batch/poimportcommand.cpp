/*
 * Puts the translations of one PO file into scripts, in place. The PO file is read once, and its
 * declared charset is tested against the messages of all readable scripts together before a job
 * may write. Each job then reads its script again, plans the import, runs the checks and rewrites
 * the script only if its bytes change. A refused plan leaves the script untouched, while
 * translations left out by the checks make the job fail even though the others go in.
 */
#include "poimportcommand.h"

#include "batch/batchcommon.h"
#include "batch/filejobs.h"
#include "batch/treecommand.h"
#include "common/fileio.h"
#include "common/pofilereader.h"
#include "common/poimportfile.h"
#include "common/scriptfile.h"

#include "core/check/importcheck.h"
#include "core/exchange/poimport.h"
#include "core/script/classifier.h"

#include <QCommandLineParser>
#include <QDir>
#include <QFileInfo>

#include <string>

namespace vexlor {

namespace {

QString countText(std::size_t count, const char* what) {
    return QStringLiteral("%1 %2").arg(count).arg(QLatin1String(what));
}

// Problems with the script's own reading are reported against the script, problems with the plan
// or the new bytes against the PO file. Both of the latter messages add that the script was left
// as it was, which holds because they return before the write.
FileOutcome importPo(const QString& script, const QString& poPath, const PoFileRead& po, bool takeFuzzy,
                     const CheckOptions& checks, const BatchSettings& settings) {
    ScriptReadResult read = readScriptFile(script, settings.codePage);
    if (!read.ok)
        return fileFailure(script, read.error);
    // The text as read is kept beside the view text made from it, because poImportBytes needs
    // both: the plan is made on the view, the new bytes start from the source.
    const std::string sourceText = std::move(read.text);
    // A moved-from string holds an unspecified value; this gives it a definite empty one.
    read.text = std::string();
    read.file.viewText = viewTextOf(sourceText);
    const std::string fileName = QFileInfo(script).fileName().toStdString();
    const QString& codePage = settings.codePage;
    // The callback measures a text in the script's code page, where its length can differ from
    // that in UTF-8. It captures the code page by reference, which is fine for a call that ends
    // before settings does.
    const CheckedPoImport checked =
        checkedPoImport(read.file.viewText, settings.lists, fileName, po.entries, takeFuzzy, checks,
                        [&codePage](std::string_view text) { return encodedLength(text, codePage); });
    const PoImportPlan& plan = checked.plan;
    if (!plan.ok()) {
        // The refusal may or may not be a full sentence: after a final period the next part
        // follows a space, otherwise a semicolon joins the two.
        const QString refusal = poImportRefusal(plan, po.entries, script);
        return fileFailure(poPath,
                           refusal + (refusal.endsWith(QLatin1Char('.')) ? QStringLiteral(" ") : QStringLiteral("; "))
                               + QStringLiteral("%1 was left as it was").arg(script));
    }
    const PoImportBytes bytes = poImportBytes(read.file, sourceText, plan, po.entries);
    if (!bytes.ok)
        return fileFailure(poPath, QStringLiteral("%1; %2 was left as it was").arg(bytes.error, script));
    // A script that gains nothing is not rewritten.
    if (bytes.changed) {
        // A value comes back only when the write was refused, and it is then the outcome of the
        // job. The script's bytes as they were read go along with the new ones.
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
    // What the checks refused stays out, and the file fails: the translator has to see to it.
    if (plan.leftOut > 0) {
        outcome.report += QStringLiteral(", %1 left out by the checks").arg(plan.leftOut);
        // This does not undo anything: if the bytes changed, the script has been rewritten by now
        // with the translations that passed.
        outcome.ok = false;
    }
    // These are warnings, added to the error list so that they are shown, but they leave `ok` as
    // it is.
    for (const std::size_t line : plan.unbalancedLines) {
        outcome.errors << fileMessage(script, QStringLiteral("warning: line %1 now has an odd number of quotes before "
                                                             "a \"//\" of a translation and reads as an invalid line")
                                                  .arg(line));
    }
    for (const ImportFinding& found : checked.findings) {
        const CheckFinding& finding = found.found.finding;
        QString line = fromUtf8(findingLine(script.toStdString(), found.found.line, finding));
        // The entry index is used just for a translation that was left out; other findings are
        // listed without a place in the PO file.
        if (found.leftOut)
            line += QStringLiteral(" Not imported: PO file %1, %2.").arg(poPath, poEntryPlace(po.entries[found.entry]));
        outcome.errors << line;
    }
    return outcome;
}

// The parsed PO file is held once and lent to each job by const reference, so a job must not alter
// it.
class PoImportCommand final : public TreeCommand {
public:
    PoImportCommand()
        : TreeCommand(QStringLiteral("po import"),
                      QStringLiteral("Puts the translations of a PO file into each script, in place: "
                                     "every message of the script whose NPC or function and text "
                                     "have a translation takes it, and nothing else changes. A "
                                     "script is rewritten only when all of its translations fit; a "
                                     "translation the checks find an error in stays out."),
                      SideFile{QStringLiteral("PO file"), false}) {}

private:
    void addOptions(QCommandLineParser& parser) const override {
        parser.addOption(m_poOption);
        parser.addOption(m_fuzzyOption);
        parser.addOption(m_excludeOption);
    }

    std::optional<int> checkOptions() override {
        m_poPath = QDir::toNativeSeparators(parser().value(m_poOption));
        // A missing --po and an empty value look the same here and are both refused.
        if (m_poPath.isEmpty())
            return usageError(QStringLiteral("po import needs --po FILE, the PO file to take the translations from"));
        m_takeFuzzy = parser().isSet(m_fuzzyOption);
        return readExcludedChecks(parser(), m_excludeOption, m_checks.excluded);
    }

    // One PO file for every script: read once, and refused before any script is touched.
    std::optional<int> prepare() override {
        // Follows from the code page, so it is filled in here, apart from the excluded checks that
        // the options gave.
        m_checks.concatSpace = concatSpaceByDefault(settings().codePage.toStdString());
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
        // Without such keys there is nothing to compare, so the extra reading of all scripts is
        // spared.
        if (m_po.utf8Keys.empty())
            return std::nullopt;
        PoMessageKeys messages;
        for (const FileEntry& file : files) {
            // Scripts that cannot be read are skipped without a message; they just add no keys. A
            // script whose read fails here is read again in importPo, which reports the failure.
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

    // The same path for each script, since one PO file serves them all.
    QString sideFileOf(const QString&) const override { return m_poPath; }

    FileOutcome runJob(const QString& script) const override {
        return importPo(script, m_poPath, m_po, m_takeFuzzy, m_checks, settings());
    }

    const QCommandLineOption m_poOption{QStringList{QStringLiteral("po")},
                                        QStringLiteral("The PO file to take the translations from."),
                                        QStringLiteral("FILE")};
    const QCommandLineOption m_fuzzyOption{QStringLiteral("fuzzy"),
                                           QStringLiteral("Take the translations marked fuzzy too.")};
    const QCommandLineOption m_excludeOption = excludeChecksOption();
    QString m_poPath;
    bool m_takeFuzzy = false;
    // Complete only after two steps: checkOptions stores the excluded checks and prepare() the
    // setting taken from the code page.
    CheckOptions m_checks;
    PoFileRead m_po;
};

} // namespace

int runPoImport(const QStringList& arguments) {
    return PoImportCommand().run(arguments);
}

} // namespace vexlor
