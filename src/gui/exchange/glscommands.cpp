/*
 * Writes the script's messages to a GLS file and merges such a file back into the script. The two
 * triggered handlers write the pending edit, ask for a path and hand it to createGlsFile or
 * importGlsFile, which can also be called with a path directly. Both of these work from
 * m_view.textView() and hide the line editor through EditorKept, whose destructor brings it back.
 * An import gathers its refusals as text before it writes anything, and tells EditorKept to leave
 * the editor alone only once the script has been reloaded.
 */
#include "glscommands.h"

#include "common/codepage.h"
#include "common/exchangefiles.h"
#include "common/scriptfile.h"
#include "gui/exchange/editorkept.h"
#include "gui/session/scriptsession.h"
#include "gui/view/scriptview.h"
#include "gui/widgets/busycursor.h"
#include "gui/widgets/filedialogs.h"
#include "gui/widgets/prompter.h"

#include "core/exchange/glsexport.h"
#include "core/exchange/glsimport.h"
#include "core/script/linelimit.h"
#include "core/settings/texts.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>

namespace vexlor {

GlsCommands::GlsCommands(ScriptSession& session, ScriptView& view, QLineEdit& lineEdit, FileDialogs& dialogs)
    : m_session(session), m_view(view), m_lineEdit(lineEdit), m_dialogs(dialogs) {}

QString GlsCommands::proposedGlsName(const QString& scriptPath) {
    // "npc/shop.txt" gives "npc/shop.gls". With no full stop the index is -1, left(0) is empty and
    // the proposal is plain "gls".
    const qsizetype dot = scriptPath.lastIndexOf(QLatin1Char('.'));
    return scriptPath.left(dot + 1) + QStringLiteral("gls");
}

void GlsCommands::onExportTriggered() {
    // The file writes the script as the editor shows it.
    if (!m_session.writePendingEdit())
        return;
    FileDialogRequest request;
    request.title = QStringLiteral("Vexlor");
    request.filter = QStringLiteral("GLS (*.gls)|*.gls");
    request.initialFolder = folderOf(m_session.filePath());
    request.proposedName = proposedGlsName(m_session.filePath());
    request.confirmOverwrite = true;
    // A cancelled dialog may come back as no value or as an empty path; either ends the command
    // before a file is touched.
    const std::optional<QString> chosen = m_dialogs.saveFile(&m_session.window(), request);
    if (chosen && !chosen->isEmpty())
        createGlsFile(*chosen);
}

// Does not write the pending edit itself: called directly, it exports the view's text without what
// is still being typed in the line editor.
void GlsCommands::createGlsFile(const QString& path) {
    QString failure;
    // Const because an export never reloads the script, so the destructor restores the editor on
    // every return, after the message has been answered.
    const EditorKept kept(m_lineEdit, m_session.window());
    {
        // The inner block ends the busy cursor before any message is shown.
        const BusyCursor busy;
        const std::string records = exportGls(m_view.textView(), m_session.commandLists());
        // The records are the view's own text, edits included, so they may hold a character
        // the code page has no byte for.
        const EncodeResult encoded = encodeText(fromUtf8(records), m_session.effectiveScriptCodePage());
        // Encoding comes first, so text that does not fit the code page leaves the target file
        // unopened. An empty failure means the write succeeded.
        failure = encoded.ok ? writeWholeFile(path, encoded.bytes) : encoded.error;
    }
    if (!failure.isEmpty()) {
        m_session.showError(failure);
        return;
    }
    m_session.prompter().ask(&m_session.window(), Prompt{m_session.interfaceText(texts::GLSCreated),
                                                         PromptIcon::Information, PromptButtons::Ok});
}

void GlsCommands::onImportTriggered() {
    // The file reads into the script as the editor shows it.
    if (!m_session.writePendingEdit())
        return;
    // The warning comes before the file dialog, and any answer but Ok leaves the script as it is.
    const PromptAnswer answer =
        m_session.prompter().ask(&m_session.window(), Prompt{m_session.interfaceText(texts::ImportWarning),
                                                             PromptIcon::Question, PromptButtons::OkCancel});
    if (answer != PromptAnswer::Ok)
        return;
    FileDialogRequest request;
    request.title = QStringLiteral("Export");
    request.filter = QStringLiteral("Translator File (*.gls)|*.gls");
    request.initialFolder = folderOf(m_session.filePath());
    request.proposedName = proposedGlsName(m_session.filePath());
    const std::optional<QString> chosen = m_dialogs.openFile(&m_session.window(), request);
    if (chosen && !chosen->isEmpty())
        importGlsFile(*chosen);
}

// Goes through reading, merging, checking and writing in that order; every return before the
// reload leaves the script's text as it was.
void GlsCommands::importGlsFile(const QString& path) {
    const auto error = [this](const QString& description) { m_session.showError(description); };

    // Read before EditorKept is built, so a file that cannot be read or decoded is reported
    // without hiding the line editor at all.
    const Utf8DecodeResult gls = readGlsFile(path, m_session.effectiveScriptCodePage());
    if (!gls.ok) {
        // Both values go into one arg() call, which fills the places in a single pass; chained
        // calls could take a "%2" inside the error text for a place of their own.
        error(QStringLiteral("%1 (%2)").arg(gls.error, QDir::toNativeSeparators(path)));
        return;
    }

    EditorKept kept(m_lineEdit, m_session.window());
    const std::string& glsText = gls.text;
    // Declared outside the block because the messages and the write below still need them after
    // the busy cursor is gone.
    MergeResult merged;
    QString failure;
    {
        const BusyCursor busy;
        merged = mergeGls(m_view.textView(), glsText, m_session.commandLists());
        if (merged.outcome == MergeOutcome::EmptyGls) {
            failure = QStringLiteral("the GLS file is empty (%1)").arg(QDir::toNativeSeparators(path));
        } else if (merged.outcome == MergeOutcome::MissingRecord) {
            failure = QStringLiteral("line %1 of the script needs a record after the last line (%2) of the GLS file")
                          .arg(merged.scriptLine)
                          .arg(merged.glsLine);
        } else if (merged.outcome == MergeOutcome::TrailingBackslash) {
            failure = QStringLiteral("GLS file line %1 (%2), the record for line %3 of the script: %4")
                          .arg(QString::number(merged.glsLine), QDir::toNativeSeparators(path),
                               QString::number(merged.scriptLine), m_session.interfaceText(texts::TrailingBackslash));
        } else if (merged.ok()) {
            // A record the code page cannot hold is refused before anything is written.
            failure = unwritableRecord(merged, m_session.effectiveScriptCodePage());
            // The length check runs only when every record can be written, so one import reports
            // one reason.
            if (!failure.isEmpty())
                failure.prepend(QStringLiteral("GLS file "));
            else if (const std::optional<LongLine> line = firstLineLongerThan(merged.text, ScriptView::kLongestLine)) {
                // The window would not open what it wrote; the batch tool takes such lines.
                std::size_t glsLine = 0;
                for (const MergedRecord& record : merged.records) {
                    if (record.scriptLine == line->line) {
                        glsLine = record.glsLine;
                        break;
                    }
                }
                failure =
                    QStringLiteral("GLS file line %1 (%2) would make line %3 of the script %4 bytes long, and "
                                   "the window shows lines of up to %5 bytes; vexlor-batch imports it")
                        .arg(QString::number(glsLine), QDir::toNativeSeparators(path), QString::number(line->line),
                             QString::number(line->length), QString::number(ScriptView::kLongestLine));
            }
        }
    }

    // The chain above sets no failure text for BadRecord, because its message comes from the text
    // store with the GLS line filled in. This test has to stand before the write, since the check
    // for an empty failure would let the outcome through.
    if (merged.outcome == MergeOutcome::BadRecord) {
        // Nothing was written: the view keeps its edits and the editor comes back as it was.
        m_session.prompter().ask(&m_session.window(),
                                 Prompt{fromUtf8(replacePlaceholder(getText(m_session.store(), texts::BadGLSFile),
                                                                    std::to_string(merged.glsLine))),
                                        PromptIcon::Critical, PromptButtons::Ok});
        return;
    }
    if (!failure.isEmpty()) {
        error(failure);
        return;
    }

    // On false the destructor of `kept` puts the editor back, pending text included, and no
    // finishing message is shown.
    if (!m_session.writeImportAndReload(m_view.textView(), merged.text, literalReplacements(merged)))
        return;
    // Without this the destructor would set the text from before the import over what the reload
    // put in the editor.
    kept.reloaded();
    QString finished = m_session.interfaceText(texts::ImportFinish);
    // Turned quotes are mentioned only when there were some, as a second paragraph of the same
    // message.
    if (merged.quotesTurned != 0) {
        finished += QStringLiteral("\r\n\r\n")
                  + fromUtf8(replacePlaceholder(getText(m_session.store(), texts::GLSQuotesTurned),
                                                std::to_string(merged.quotesTurned)));
    }
    m_session.prompter().ask(&m_session.window(), Prompt{finished, PromptIcon::Information, PromptButtons::Ok});
}

} // namespace vexlor
