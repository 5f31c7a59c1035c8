/*
 * Writes the script's messages to a PO file and puts the translations of such a file back into the
 * script. The triggered handlers settle the pending edit and the path, then createPoFile or
 * importPoFile does the work. An import first builds a CheckedPoImport, which holds the plan, the
 * findings and the finished text, and refuses the whole file if the plan or a later check fails.
 * Translations the checks left out do not stop it: the rest is written, and tellLeftOut lists them
 * after the finishing message. EditorKept guards the line editor throughout, as long as no reload
 * has taken place.
 */
#include "pocommands.h"

#include "common/codepage.h"
#include "common/exchangefiles.h"
#include "common/fileio.h"
#include "common/pofilereader.h"
#include "common/pofilewriter.h"
#include "common/poimportfile.h"
#include "common/scriptfile.h"
#include "gui/exchange/editorkept.h"
#include "gui/session/scriptsession.h"
#include "gui/view/scriptview.h"
#include "gui/widgets/busycursor.h"
#include "gui/widgets/filedialogs.h"
#include "gui/widgets/prompter.h"

#include "core/check/importcheck.h"
#include "core/exchange/poentries.h"
#include "core/exchange/poimport.h"
#include "core/script/linelimit.h"
#include "core/settings/texts.h"

#include <QDir>

#include <QFileInfo>
#include <algorithm>

namespace vexlor {

namespace {

// Shared by both dialogs, so that export and import offer the same kind of file.
const QString kPoFilter = QStringLiteral("PO (*.po)|*.po");

// The line (from 1) of a byte offset.
std::size_t lineNumberAt(std::string_view text, std::size_t offset) {
    return static_cast<std::size_t>(std::count(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(offset), '\n'))
         + 1;
}

} // namespace

PoCommands::PoCommands(ScriptSession& session, ScriptView& view, QLineEdit& lineEdit, FileDialogs& dialogs)
    : m_session(session), m_view(view), m_lineEdit(lineEdit), m_dialogs(dialogs) {}

QString PoCommands::proposedPoName(const QString& scriptPath) {
    return besideScript(scriptPath, QStringLiteral(".po"));
}

// Stops before the dialog when the pending edit cannot be written, since the file would then miss
// what the translator sees in the editor.
void PoCommands::onExportTriggered() {
    // The file writes the script as the editor shows it.
    if (!m_session.writePendingEdit())
        return;
    FileDialogRequest request;
    request.title = QStringLiteral("Vexlor");
    request.filter = kPoFilter;
    request.initialFolder = folderOf(m_session.filePath());
    request.proposedName = proposedPoName(m_session.filePath());
    request.confirmOverwrite = true;
    const std::optional<QString> chosen = m_dialogs.saveFile(&m_session.window(), request);
    if (chosen && !chosen->isEmpty())
        createPoFile(*chosen);
}

// Works from the view's text alone; an edit still pending in the line editor is not part of it
// unless the caller wrote it first.
void PoCommands::createPoFile(const QString& path) {
    QString failure;
    // Never told of a reload, so the editor comes back on success and on failure alike.
    const EditorKept kept(m_lineEdit, m_session.window());
    {
        const BusyCursor busy;
        // The view's own text, edits included; it is UTF-8 whatever the script's code page, and
        // so is the PO file.
        const QString fileName = QFileInfo(m_session.filePath()).fileName();
        // Only the script's file name goes into the entries, without its folder. The import passes
        // the name in the same form.
        const std::vector<PoEntry> entries =
            poEntriesOf(m_view.textView(), m_session.commandLists(), fileName.toStdString());
        const PoFileText po = poFileText(entries, fileName, QString());
        // The file is written only when the whole PO text could be built; otherwise the builder's
        // error takes the place of a write error.
        failure = po.ok ? writeWholeFile(path, po.bytes) : po.error;
    }
    if (!failure.isEmpty()) {
        m_session.showError(failure);
        return;
    }
    m_session.prompter().ask(&m_session.window(), Prompt{m_session.interfaceText(texts::POCreated),
                                                         PromptIcon::Information, PromptButtons::Ok});
}

void PoCommands::onImportTriggered() {
    // The file reads into the script as the editor shows it.
    if (!m_session.writePendingEdit())
        return;
    // Asked after the pending edit is written, so a translator who cancels here keeps that edit in
    // the view.
    const PromptAnswer answer =
        m_session.prompter().ask(&m_session.window(), Prompt{m_session.interfaceText(texts::ImportPOWarning),
                                                             PromptIcon::Question, PromptButtons::OkCancel});
    if (answer != PromptAnswer::Ok)
        return;
    FileDialogRequest request;
    request.title = QStringLiteral("Vexlor");
    request.filter = kPoFilter;
    request.initialFolder = folderOf(m_session.filePath());
    request.proposedName = proposedPoName(m_session.filePath());
    const std::optional<QString> chosen = m_dialogs.openFile(&m_session.window(), request);
    if (chosen && !chosen->isEmpty())
        importPoFile(*chosen);
}

// Runs after the finishing message and shows nothing when no translation was left out. The number
// comes from the plan, the lines from the findings.
void PoCommands::tellLeftOut(const CheckedPoImport& checked) {
    if (checked.plan.leftOut == 0)
        return;
    QStringList lines;
    for (const ImportFinding& found : checked.findings) {
        // A finding can also be one whose translation went in all the same; those are not listed
        // here.
        if (!found.leftOut)
            continue;
        // The text store's sentence for the check is preferred; a check without one falls back on
        // the message the finding carries.
        const TextEntry* sentence = checkSentence(found.found.finding.id);
        lines << fromUtf8(replacePlaceholders(
            getText(m_session.store(), texts::POImportLeftOutLine),
            {std::to_string(found.found.line), found.found.finding.id,
             sentence == nullptr ? found.found.finding.message : getText(m_session.store(), *sentence)}));
    }
    m_session.prompter().ask(&m_session.window(),
                             Prompt{fromUtf8(replacePlaceholders(getText(m_session.store(), texts::POImportLeftOut),
                                                                 {std::to_string(checked.plan.leftOut),
                                                                  lines.join(QLatin1Char('\n')).toStdString()})),
                                    PromptIcon::Exclamation, PromptButtons::Ok});
}

// Plans the whole import in memory first. The script changes only in writeImportAndReload near the
// end, so each earlier return leaves it untouched.
void PoCommands::importPoFile(const QString& path) {
    const auto error = [this](const QString& description) { m_session.showError(description); };
    const QString shownPath = QDir::toNativeSeparators(path);

    // Comes before EditorKept, so the line editor stays visible when the file cannot be read.
    const PoFileRead po = readPoFile(path);
    if (!po.ok) {
        error(QStringLiteral("%1 (%2)").arg(po.error, shownPath));
        return;
    }

    EditorKept kept(m_lineEdit, m_session.window());
    // The view's text, edits included, is what the translations go into, as a GLS import does.
    const std::string_view view = m_view.textView();
    // Outlives the busy block because the plan, the findings and the translated text are all used
    // after it.
    CheckedPoImport checked;
    QString failure;
    {
        const BusyCursor busy;
        const std::string fileName = QFileInfo(m_session.filePath()).fileName().toStdString();
        const QString codePage = m_session.effectiveScriptCodePage();
        CheckOptions checks;
        // The default depends on the script's code page, so it is set before the checks run.
        checks.concatSpace = concatSpaceByDefault(codePage.toStdString());
        // The lambda measures a text in bytes of the script's code page, not of the UTF-8 the view
        // holds, and the two can differ for the same text.
        checked = checkedPoImport(view, m_session.commandLists(), fileName, po.entries, false, checks,
                                  [&codePage](std::string_view text) { return encodedLength(text, codePage); });
        const PoImportPlan& plan = checked.plan;
        // The script's message keys are gathered only when the file has utf8Keys to compare with
        // them; otherwise the set stays empty.
        PoMessageKeys messages;
        if (!po.utf8Keys.empty())
            addPoMessageKeys(view, m_session.commandLists(), fileName, messages);
        // Tested before the plan's outcomes: with a misread character set, complaints about single
        // translations would point at the wrong cause.
        if (const QString misread = poCharsetMismatch(po, messages); !misread.isEmpty()) {
            failure = QStringLiteral("%1 (%2)").arg(misread, shownPath);
        } else if (plan.outcome == PoImportOutcome::TrailingBackslash) {
            failure = QStringLiteral("PO file %1 (%2), the translation for line %3 of the script: %4")
                          .arg(poEntryPlace(po.entries[plan.failedEntry]), shownPath, QString::number(plan.scriptLine),
                               m_session.interfaceText(texts::TrailingBackslash));
        } else if (plan.outcome == PoImportOutcome::ControlCharacter) {
            failure =
                QStringLiteral("PO file %1: the translation holds %2, which would go into line %3 of the script (%4)")
                    .arg(poEntryPlace(po.entries[plan.failedEntry]), controlCharacterName(plan.controlCharacter),
                         QString::number(plan.scriptLine), shownPath);
        } else if (!plan.ok()) {
            // Reached by every failed outcome not named above, so a new PoImportOutcome needs its
            // own branch before this one or it will be reported as a line break.
            failure = QStringLiteral("PO file %1: the translation holds a line break, which would split line %2 of the "
                                     "script (%3)")
                          .arg(poEntryPlace(po.entries[plan.failedEntry]))
                          .arg(plan.scriptLine)
                          .arg(shownPath);
        } else if (const QString unwritable =
                       unwritableTranslation(plan, po.entries, m_session.effectiveScriptCodePage());
                   !unwritable.isEmpty()) {
            // This last test runs only for a plan that is ok, and looks for translations the
            // script's code page cannot hold.
            failure = QStringLiteral("PO file %1 (%2)").arg(unwritable, shownPath);
        }
    }
    const PoImportPlan& plan = checked.plan;
    if (!failure.isEmpty()) {
        // Nothing was written: the view keeps its edits and the editor comes back as it was.
        error(failure);
        return;
    }
    // Shared by the two successful ends, with and without a write. It reads its counts from
    // `checked`, which this call owns, so it still works after the reload has replaced the view's
    // text.
    const auto finished = [this, &checked] {
        const PoImportPlan& done = checked.plan;
        m_session.prompter().ask(
            &m_session.window(),
            Prompt{fromUtf8(replacePlaceholders(getText(m_session.store(), texts::POImportFinish),
                                                {std::to_string(done.translated), std::to_string(done.untranslated),
                                                 std::to_string(done.fuzzySkipped)})),
                   PromptIcon::Information, PromptButtons::Ok});
        tellLeftOut(checked);
    };
    // Nothing to put in: the script, and any edit in the view, stay as they are.
    if (plan.replacements.empty()) {
        // `kept` is not told of a reload here, so the editor gets its old text and selection back.
        // Left-out translations are still listed, which matters when they are the reason nothing
        // remains.
        finished();
        return;
    }

    const std::string& translated = checked.translated;
    // Measured on the translated text, since a line may hold several literals and only the sum of
    // their changes makes it too long.
    if (const std::optional<LongLine> line = firstLineLongerThan(translated, ScriptView::kLongestLine)) {
        // The window would not open what it wrote; the batch tool takes such lines.
        std::size_t entry = plan.entryOf.empty() ? 0 : plan.entryOf.front();
        // entryOf runs parallel to replacements. The offsets belong to the old text and line->line
        // to the translated one, yet the numbers agree, because a translation with a line break
        // was refused above and so no line has moved. The first replacement on the line gives the
        // entry to name.
        for (std::size_t i = 0; i < plan.replacements.size(); ++i) {
            if (lineNumberAt(view, plan.replacements[i].offset) == line->line) {
                entry = plan.entryOf[i];
                break;
            }
        }
        error(QStringLiteral("PO file %1 (%2) would make line %3 of the script %4 bytes long, and the window shows "
                             "lines of up to %5 bytes; vexlor-batch imports it")
                  .arg(poEntryPlace(po.entries[entry]), shownPath, QString::number(line->line),
                       QString::number(line->length), QString::number(ScriptView::kLongestLine)));
        return;
    }
    // `view` must still be the text the plan was made from, as the offsets in the replacements
    // count from its start. If this fails, the editor is restored and no finishing message
    // appears.
    if (!m_session.writeImportAndReload(view, translated, plan.replacements))
        return;
    // Has to come before `kept` goes out of scope, or the old editor text would return over the
    // reloaded script.
    kept.reloaded();
    finished();
}

} // namespace vexlor
