#include "fragmentsearch.h"

#include "common/codepage.h"

#include "gui/editing/fragmentnavigator.h"
#include "gui/editing/searchdialog.h"
#include "gui/editing/titlefinder.h"

#include "gui/session/scriptsession.h"
#include "gui/view/scriptview.h"
#include "gui/widgets/busycursor.h"
#include "gui/widgets/frozenview.h"
#include "gui/widgets/prompter.h"

#include "core/script/classbuffer.h"
#include "core/script/fragments.h"
#include "core/script/fragmentscan.h"

#include <QLineEdit>

#include <algorithm>

namespace vexlor {

FragmentSearch::FragmentSearch(ScriptSession& session, ScriptView& view, QLineEdit& lineEdit, Prompter& prompter,
                               FragmentNavigator& navigator, QWidget& window)
    : m_session(session), m_view(view), m_lineEdit(lineEdit), m_prompter(prompter), m_navigator(navigator),
      m_window(window) {
    m_lineEdit.installEventFilter(this);
}

FragmentSearch::~FragmentSearch() {
    m_lineEdit.removeEventFilter(this);
    // The dialog has no owner window; it goes with the search it serves.
    delete m_dialog.data();
}

SearchDialog* FragmentSearch::dialog() const {
    return m_dialog.data();
}

bool FragmentSearch::eventFilter(QObject* watched, QEvent* event) {
    // Entering the editor closes the search dialog.
    if (watched == &m_lineEdit && event->type() == QEvent::FocusIn && m_dialog)
        closeDialog();
    return QObject::eventFilter(watched, event);
}

void FragmentSearch::closeDialog() {
    // Cleared first, so that a close raised by this close does nothing more.
    QWidget* dialog = m_dialog.data();
    m_dialog = nullptr;
    if (dialog != nullptr) {
        // Where the user left it, it opens again.
        m_lastPosition = dialog->pos();
        dialog->close();
    }
}

QPoint FragmentSearch::dialogPlace() const {
    // Over the view's top right corner, where it hides neither the line editor below the view
    // nor, in most scripts, the text being read; below the current line when that is there.
    const QSize size = m_dialog->frameGeometry().size();
    QWidget* viewport = m_view.viewport();
    const QRect line = m_view.selectionLineRect();
    QPoint place(viewport->width() - size.width(), 0);
    if (line.top() < size.height())
        place.setY(std::max(0, std::min(line.bottom() + 1, viewport->height() - size.height())));
    return viewport->mapToGlobal(place);
}

void FragmentSearch::openDialog() {
    m_navigator.setSearchStart(m_navigator.current().opening);
    if (!m_dialog) {
        m_dialog = new SearchDialog(*this, m_session, m_window);
        m_dialog->move(m_lastPosition ? *m_lastPosition : dialogPlace());
    }
    SearchDialog* dialog = m_dialog.data();
    dialog->show();
    dialog->raise();
    dialog->activateWindow();
    dialog->m_searchText->setText(m_session.lastSearch());
    dialog->m_searchText->selectAll();
    dialog->m_searchText->setFocus();
}

void FragmentSearch::searchAgain(int modifierMask) {
    if (m_session.lastSearch().isEmpty())
        openDialog();
    else
        find(m_session.lastSearch(), modifierMask == 0);
}

void FragmentSearch::returnToEditor() {
    closeDialog();
    if (m_lineEdit.isVisibleTo(&m_window))
        m_lineEdit.setFocus();
}

void FragmentSearch::find(const QString& searchText, bool forward) {
    // A hit replaces what the editor holds, so a pending edit is written first.
    if (!m_session.writePendingEdit())
        return;
    ScriptView& view = m_view;
    const std::string needle = searchText.toStdString();
    const std::string_view text = view.textView();
    // Most words are found from their occurrences alone; a word that folds beyond ASCII is
    // searched literal by literal.
    const bool byOccurrences = !needle.empty() && foldsAsAscii(text, needle);
    if (byOccurrences ? findAsciiNoCase(text, needle) == std::string_view::npos : !containsNoCase(text, needle)) {
        m_prompter.beep();
        return;
    }

    const std::int32_t start = m_navigator.searchStart().value;
    {
        const BusyCursor busy;
        const FrozenView frozen(view);
        m_session.setLastSearch(searchText);
        const auto reachable = [&](std::int32_t position) {
            return position >= 0 && static_cast<std::size_t>(position) < text.size()
                && isReachableAt(view.markedClassAt(position), m_session.navMode(), 0, m_session.hasText(),
                                 m_session.hasCode());
        };
        const auto isTitle = [&](std::int32_t position) { return view.classAt(position) == FragmentClass::Title; };
        const SearchResult found =
            byOccurrences ? searchFragmentOccurrences(text, start, forward, needle, reachable, isTitle)
                          : searchFragments(text, start, forward, needle, reachable, isTitle,
                                            [](std::string_view haystack, std::string_view word) {
                                                return containsNoCase(haystack, word);
                                            });
        if (found.found) {
            view.selectRange(static_cast<int>(found.start), static_cast<int>(found.length));
            // The literal found is current: its closing quote, found.closing, is the first quote
            // after its opening one, as the navigator finds it.
            m_navigator.setSearchStart(OneBasedQuotePosition{found.opening});
            m_navigator.moveTo(OneBasedQuotePosition{found.opening});
            m_navigator.setUndoText(fromUtf8(view.selectedUtf8()));
            m_navigator.selectAtCaret(false, true, false);
            // The word found, highlighted in the editor; the focus stays where it was.
            const QString edited = m_lineEdit.text();
            const qsizetype at = edited.indexOf(searchText, 0, Qt::CaseInsensitive);
            if (at >= 0)
                m_lineEdit.setSelection(static_cast<int>(at), static_cast<int>(searchText.size()));
        } else {
            m_prompter.beep();
            // A miss leaves the current fragment current, whatever the scan passed over last.
            const CurrentFragment& current = m_navigator.current();
            if (current.opening.value + current.closing.value != 0) {
                m_navigator.reselectCurrent(true);
                m_navigator.setEditorTextColor();
            }
            m_navigator.setSearchStart(OneBasedQuotePosition{start});
        }
    }
    view.showSelection();
}

} // namespace vexlor
