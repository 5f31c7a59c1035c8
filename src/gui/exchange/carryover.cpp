/*
 * Brings a translation over to a new version of its script by a three-way merge: the old version
 * is the base, the script in the session is our side and the new version is theirs. The user picks
 * the two files, the three inputs are read with the same code page and command lists, and
 * mergeScripts combines their lines. A failure or a conflict ends in a message and leaves the
 * session's script as it was. Otherwise the merged text is shown as an unsaved script, its review
 * marks are set and the counts are reported.
 */
#include "carryover.h"

#include "common/codepage.h"
#include "common/mergeinput.h"
#include "common/scriptfile.h"
#include "gui/exchange/editorkept.h"
#include "gui/session/scriptsession.h"
#include "gui/view/scriptview.h"
#include "gui/widgets/busycursor.h"
#include "gui/widgets/filedialogs.h"
#include "gui/widgets/prompter.h"

#include "core/merge/scriptmerge.h"
#include "core/settings/texts.h"

#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QStringList>

#include <string>

namespace vexlor {

namespace {

const QString kScriptFilter = QStringLiteral("Npcs (*.txt)|*.txt|All files (*.*)|*.*");
// The conflicts a message lists by line; the batch tool writes them all out.
constexpr std::size_t kListedConflicts = 10;

} // namespace

CarryOver::CarryOver(ScriptSession& session, ScriptView& view, QLineEdit& lineEdit, FileDialogs& dialogs)
    : m_session(session), m_view(view), m_lineEdit(lineEdit), m_dialogs(dialogs) {}

// Cancelling either dialog ends the command before anything is read or merged; a missing path and
// an empty one both count as cancelled. By then a pending edit has already been written to the
// session.
void CarryOver::onTriggered() {
    // The translation carried over is the script as the editor shows it.
    if (!m_session.writePendingEdit())
        return;
    FileDialogRequest request;
    request.title = m_session.interfaceText(texts::dialogCarryOverOld);
    request.filter = kScriptFilter;
    request.initialFolder = folderOf(m_session.filePath());
    const std::optional<QString> oldPath = m_dialogs.openFile(&m_session.window(), request);
    if (!oldPath || oldPath->isEmpty())
        return;
    // The new version is most often found beside the old one.
    request.title = m_session.interfaceText(texts::dialogCarryOverNew);
    request.initialFolder = folderOf(*oldPath);
    const std::optional<QString> newPath = m_dialogs.openFile(&m_session.window(), request);
    if (!newPath || newPath->isEmpty())
        return;
    carryOver(*oldPath, *newPath);
}

void CarryOver::carryOver(const QString& oldPath, const QString& newPath) {
    if (!m_session.writePendingEdit())
        return;
    const ScriptFile& file = m_session.scriptFile();
    const QString codePage = file.codePage;
    const CommandLists lists = m_session.commandLists();
    const QString scriptName = QDir::toNativeSeparators(m_session.filePath());

    // Set up before the script can be replaced, and told of a reload only after the merged script
    // has really been shown.
    EditorKept kept(m_lineEdit, m_session.window());
    QString failure;
    ScriptMerge merged;
    bool unchanged = false;
    {
        // The busy cursor lasts for this block only, so it is gone before a message waits for the
        // user.
        const BusyCursor busy;
        MergeInputResult base = readMergeInput(oldPath, codePage, lists);
        // The new version is read only if the old one could be, so the first file that fails is
        // the one reported.
        MergeInputResult theirs = base.input ? readMergeInput(newPath, codePage, lists) : MergeInputResult{};
        // The translation as a save would write it now: the edits not saved yet are part of it.
        QByteArray ourBytes;
        if (!base.input) {
            failure = base.error;
        } else if (!theirs.input) {
            failure = theirs.error;
        } else if (m_session.isDirty()) {
            const std::string_view view = m_view.textView();
            EncodeResult encoded = encodeScript(file, view, view);
            if (encoded.ok)
                ourBytes = std::move(encoded.bytes);
            else
                failure = QStringLiteral("%1: %2").arg(scriptName, encoded.error);
        } else {
            // With no unsaved edits the bytes come from the loaded file, and no encoding step can
            // fail.
            ourBytes = fileBytesWithMark(file);
        }
        MergeInputResult ours;
        if (failure.isEmpty()) {
            // Our side goes through the same kind of parsing as the two files, so that the merge
            // compares lines made in one way. An earlier failure skips this step and the merge,
            // which keeps the first message.
            ours = mergeInputFromBytes(std::move(ourBytes), codePage, lists);
            if (!ours.input)
                failure = QStringLiteral("%1: %2").arg(scriptName, ours.error);
        }
        if (failure.isEmpty()) {
            const std::string oursLabel = QFileInfo(m_session.filePath()).fileName().toStdString();
            const std::string theirsLabel = QFileInfo(newPath).fileName().toStdString();
            merged = mergeScripts(base.input->lines, ours.input->lines, theirs.input->lines,
                                  MergeLabels{oursLabel, theirsLabel});
            // Conflicts rule out "unchanged" even if the bytes agree. Review marks are not part of
            // this test, so an unchanged text can still bring new marks.
            unchanged = merged.conflicts.empty() && std::string_view(merged.bytes) == fileBytes(ours.input->file);
        }
    }
    if (!failure.isEmpty()) {
        m_session.showError(failure);
        return;
    }

    const auto tell = [this](const QString& text, PromptIcon icon) {
        m_session.prompter().ask(&m_session.window(), Prompt{text, icon, PromptButtons::Ok});
    };
    if (!merged.conflicts.empty()) {
        QStringList lines;
        // With 12 conflicts the message gives the count 12, the first ten line numbers and an
        // ellipsis; with exactly ten it lists them all and adds no ellipsis.
        for (std::size_t i = 0; i < merged.conflicts.size() && i < kListedConflicts; ++i)
            lines << QString::number(merged.conflicts[i].line);
        if (merged.conflicts.size() > kListedConflicts)
            lines << QString(QChar(0x2026));
        tell(fromUtf8(replacePlaceholders(getText(m_session.store(), texts::CarryOverConflicts),
                                          {std::to_string(merged.conflicts.size()),
                                           lines.join(QStringLiteral(", ")).toStdString()})),
             PromptIcon::Exclamation);
        return;
    }
    // Both conditions are needed: identical bytes with marks to review must go on, or those marks
    // would be lost.
    if (unchanged && merged.review.empty()) {
        tell(m_session.interfaceText(texts::CarryOverNoChange), PromptIcon::Information);
        return;
    }
    // Where the merge kept every byte (upstream changed only texts of lines the translation
    // joined), the view already shows it: only the marks are new.
    if (!unchanged) {
        // The QByteArray takes its own copy of the merged bytes. If the script is not shown, the
        // command stops here, with no marks set and no closing message.
        if (!m_session.showUnsavedScript(QByteArray(merged.bytes.data(), static_cast<qsizetype>(merged.bytes.size()))))
            return;
        kept.reloaded();
    }
    // Must come after the merged script is shown: the marks belong to that text, and set earlier
    // they would stay with the old script if showing it failed.
    m_session.setReviewMarks(merged.review);
    const ReviewMarks& marks = m_session.reviewMarks();
    // The numbers for changed and new sources are counted from the marks the session now holds,
    // while the number of merged lines comes from the merge itself.
    tell(fromUtf8(replacePlaceholders(getText(m_session.store(), texts::CarryOverFinish),
                                      {std::to_string(merged.linesMerged),
                                       std::to_string(marks.count(ReviewKind::SourceChanged)),
                                       std::to_string(marks.count(ReviewKind::New))})),
         PromptIcon::Information);
}

} // namespace vexlor
