#include "pocommands.h"

#include "app/busycursor.h"
#include "app/filedialogs.h"
#include "app/prompter.h"
#include "app/scriptsession.h"
#include "codepage.h"
#include "exchange/editorkept.h"
#include "fileio.h"
#include "pofilewriter.h"
#include "view/scriptview.h"

#include "exchange/poentries.h"
#include "settings/texts.h"

#include <QFileInfo>

namespace vexlor {

namespace {

const QString kPoFilter = QStringLiteral("PO (*.po)|*.po");

} // namespace

PoCommands::PoCommands(ScriptSession& session, ScriptView& view, QLineEdit& EDT, FileDialogs& dialogs)
    : m_session(session), m_view(view), m_editor(EDT), m_dialogs(dialogs) {}

QString PoCommands::proposedPoName(const QString& scriptPath) {
    const QString name = QFileInfo(scriptPath).fileName();
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    const QString folder = scriptPath.left(scriptPath.size() - name.size());
    return folder + (dot > 0 ? name.left(dot) : name) + QStringLiteral(".po");
}

void PoCommands::mnu_ExportPo_Click() {
    FileDialogRequest request;
    request.title = QStringLiteral("Vexlor");
    request.filter = kPoFilter;
    request.initialFolder = folderOf(m_session.FilePath());
    request.proposedName = proposedPoName(m_session.FilePath());
    request.confirmOverwrite = true;
    const std::optional<QString> chosen = m_dialogs.saveFile(&m_session.window(), request);
    if (chosen && !chosen->isEmpty())
        CreatePoFile(*chosen);
}

void PoCommands::CreatePoFile(const QString& path) {
    ScriptSession& w = m_session;
    QString failure;
    const EditorKept editor(m_editor, w.window());
    {
        const BusyCursor busy;
        // The view's own text, edits included; it is UTF-8 whatever the script's code page, and
        // so is the PO file.
        const QString fileName = QFileInfo(w.FilePath()).fileName();
        const std::vector<PoEntry> entries = poEntriesOf(m_view.textView(), w.commandLists(), fileName.toStdString());
        const PoFileText po = poFileText(entries, fileName, QString());
        failure = po.ok ? writeWholeFile(path, po.bytes) : po.error;
    }
    if (!failure.isEmpty()) {
        w.showError(failure);
        return;
    }
    w.prompter().ask(&w.window(), Prompt{w.interfaceText(texts::POCreated), PromptIcon::Information, PromptButtons::Ok});
}

void PoCommands::mnu_ImportPo_Click() {
    ScriptSession& w = m_session;
    const PromptAnswer answer = w.prompter().ask(
        &w.window(), Prompt{w.interfaceText(texts::ImportPOWarning), PromptIcon::Question, PromptButtons::OkCancel});
    if (answer != PromptAnswer::Ok)
        return;
    FileDialogRequest request;
    request.title = QStringLiteral("Vexlor");
    request.filter = kPoFilter;
    request.initialFolder = folderOf(w.FilePath());
    request.proposedName = proposedPoName(w.FilePath());
    const std::optional<QString> chosen = m_dialogs.openFile(&w.window(), request);
    if (chosen && !chosen->isEmpty())
        ImportPoFile(*chosen);
}

void PoCommands::ImportPoFile(const QString& path) {
    (void)path;
}

} // namespace vexlor
