#include "fragmenteditor.h"

#include "common/codepage.h"

#include "gui/editing/fragmentcheck.h"
#include "gui/editing/fragmentnavigator.h"
#include "gui/editing/titlefinder.h"

#include "gui/session/scriptsession.h"
#include "gui/view/scriptview.h"
#include "gui/widgets/busycursor.h"
#include "gui/widgets/frozenview.h"
#include "gui/widgets/prompter.h"

#include "core/script/fragments.h"
#include "core/script/fragmentscan.h"
#include "core/script/literaltext.h"
#include "core/settings/texts.h"

#include <QLineEdit>
#include <QPalette>

#include <vector>

namespace vexlor {

FragmentEditor::FragmentEditor(ScriptSession& session, ScriptView& view, QLineEdit& lineEdit,
                               FragmentNavigator& navigator, FragmentCheck& check)
    : m_session(session), m_view(view), m_lineEdit(lineEdit), m_navigator(navigator), m_check(check) {}

QString FragmentEditor::fragmentTextFor(QString editorText) {
    // A quote would end the literal early; it becomes an apostrophe. A line break would split
    // the script's line; a pasted one becomes a blank.
    editorText.replace(QLatin1Char('"'), QLatin1Char('\''));
    editorText.replace(QLatin1Char('\r'), QLatin1Char(' '));
    editorText.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return editorText;
}

bool FragmentEditor::hasPendingEdit() const {
    if (!m_lineEdit.isVisibleTo(&m_session.window()))
        return false;
    const std::optional<FragmentNavigator::Range> range = m_navigator.currentRange();
    if (!range)
        return false;
    const std::string_view fragment =
        m_view.textView().substr(static_cast<std::size_t>(range->start), static_cast<std::size_t>(range->length));
    return m_lineEdit.text() != fromUtf8(fragment);
}

bool FragmentEditor::writePendingEdit() {
    return !hasPendingEdit() || applyEdit(false);
}

bool FragmentEditor::applyEdit(bool focusEditor, bool anyway) {
    // What the checks said of the last write holds until this one.
    m_session.setCheckNote({});
    const CurrentFragment& current = m_navigator.current();
    if (current.opening.value == 0 || current.closing.value == 0)
        return true;
    ScriptView& view = m_view;
    // The edit goes into the current fragment, never into whatever the view has selected.
    const std::optional<FragmentNavigator::Range> range = m_navigator.currentRange();
    if (!range)
        return true;
    const std::string fragment(
        view.textView().substr(static_cast<std::size_t>(range->start), static_cast<std::size_t>(range->length)));
    const QString original = fromUtf8(fragment);
    QString t = fragmentTextFor(m_lineEdit.text());
    bool renamed = false;
    if (t != original) {
        // A fragment is never emptied.
        if (t.isEmpty())
            t = QStringLiteral(" ");
        const std::string bytes = t.toStdString();
        const OneBasedQuotePosition opening = current.opening;
        const std::string literal(
            view.textView().substr(static_cast<std::size_t>(opening.textOffset()),
                                   static_cast<std::size_t>(current.closing.value - opening.value - 1)));
        std::string changed = literal;
        changed.replace(static_cast<std::size_t>(range->start - opening.textOffset()),
                        static_cast<std::size_t>(range->length), bytes);
        if (!trailingBackslashesMatch(literal, changed)) {
            m_session.prompter().ask(&m_session.window(), Prompt{m_session.interfaceText(texts::TrailingBackslash),
                                                                 PromptIcon::Exclamation, PromptButtons::Ok});
            if (focusEditor && m_lineEdit.isVisibleTo(&m_session.window()))
                m_lineEdit.setFocus();
            return false;
        }
        // An error stops the write as a refused text does: the editor keeps it, dark red as any
        // pending edit, and the status line says which check and what to change.
        if (!m_check.allowsWrite(opening, changed, anyway)) {
            m_navigator.updateBackground();
            if (focusEditor && m_lineEdit.isVisibleTo(&m_session.window()))
                m_lineEdit.setFocus();
            return false;
        }
        // The search goes on from where it stood, wherever the edit moves that.
        const OneBasedQuotePosition searchStart = m_navigator.searchStart();
        const std::optional<ScriptView::Spot> searchCursor =
            searchStart.value > 0 && searchStart.value <= view.textLength()
                ? std::optional(view.spotOf(searchStart.textOffset()))
                : std::nullopt;
        const FragmentClass fragmentClass = view.classAt(opening.textOffset());
        if (fragmentClass == FragmentClass::Title) {
            replaceTitle(fragment, t, focusEditor);
            renamed = true;
        } else {
            m_navigator.setUndoText(original);
            view.replaceRangeKeepingClass(range->start, range->length, bytes, view.markedClassAt(opening.textOffset()));
            m_session.noteChanged(opening);
        }
        if (searchCursor)
            m_navigator.setSearchStart(OneBasedQuotePosition{view.offsetOf(*searchCursor)});
        m_session.setDirty(true);
    }
    // A rename has already selected the title it goes on with.
    if (!renamed)
        m_navigator.reloadCurrent(focusEditor);
    return true;
}

bool FragmentEditor::confirmEdit(bool anyway) {
    // Taken before the edit: a title rename goes on from another place of the title.
    const OneBasedQuotePosition opening = m_navigator.current().opening;
    const std::optional<FragmentPlace> place =
        opening.value > 0 ? std::optional(m_session.placeAt(opening)) : std::nullopt;
    if (!applyEdit(true, anyway))
        return false;
    if (place)
        m_session.settleReviewMark(*place);
    return true;
}

void FragmentEditor::restoreUndo() {
    const CurrentFragment& current = m_navigator.current();
    if (current.opening.value == 0 || current.closing.value == 0)
        return;
    m_lineEdit.setText(current.undoText);
    m_lineEdit.selectAll();
    m_lineEdit.setVisible(!current.undoText.isEmpty());
}

void FragmentEditor::replaceTitle(const std::string& oldTitle, const QString& newTitle, bool focusEditor) {
    ScriptView& view = m_view;
    const std::string newText = newTitle.toStdString();
    {
        const BusyCursor busy;
        const FrozenView frozen(view);
        // Every occurrence there at the start is replaced once, also one that equals the new
        // title but for letter case: the scan goes on after each occurrence's closing quote,
        // and the text after that point is still the original. Replacing from the last one
        // backwards keeps the earlier positions valid.
        const std::vector<TitleMatch> matches = findQuotedTitles(view.textView(), oldTitle, equalNoCase);
        std::vector<FragmentPlace> renamed;
        for (auto it = matches.rbegin(); it != matches.rend(); ++it) {
            // Only literals change: a mention in a comment, or in a line that reads as broken,
            // is no fragment and stays as it is. The "[" carries the literal's class.
            const int start = static_cast<int>(it->textStart);
            const FragmentClass c = view.classAt(start - 1);
            if (c != FragmentClass::Title && c != FragmentClass::Message && c != FragmentClass::CodeString)
                continue;
            // The opening quote stands just before the "[": its position, from 1, is start - 1. Its
            // place stays the same through the replacements.
            renamed.push_back(m_session.placeAt(OneBasedQuotePosition{start - 1}));
            view.replaceRangeKeepingClass(start, static_cast<int>(it->textLength), newText,
                                          view.markedClassAt(start - 1));
        }
        // The renamed title to go on with is the first one that is a title, not a code string.
        TitleMatch first = findQuotedTitle(view.textView(), newText, 0, equalNoCase);
        TitleMatch title = first;
        while (title && view.classAt(static_cast<int>(title.textStart) - 1) != FragmentClass::Title)
            title = findQuotedTitle(view.textView(), newText, title.textStart + title.textLength + 2, equalNoCase);
        if (title)
            first = title;
        m_navigator.moveTo(OneBasedQuotePosition{first ? static_cast<std::int32_t>(first.textStart - 1) : 0});
        // Told only now: the status line reads the current fragment, which the replacements
        // may have moved past the end of a shorter text.
        m_session.noteChanged(renamed);
    }
    m_navigator.showCurrent(focusEditor);
}

} // namespace vexlor
