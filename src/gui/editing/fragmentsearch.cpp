#include "fragmentsearch.h"

#include "fragmentnavigator.h"
#include "frmsearch.h"
#include "titlefinder.h"

#include "app/busycursor.h"
#include "app/principal.h"
#include "app/prompter.h"
#include "view/scriptview.h"

#include "script/fragments.h"

#include <QLineEdit>

namespace vexlor {

namespace {

} // namespace

FragmentSearch::FragmentSearch(Principal& window) : m_window(window) {}

void FragmentSearch::openDialog() {
    Principal& w = m_window;
    w.xIni = w.Ini;
    if (!w.SearchForm) {
        w.SearchForm = new frmSearch(w);
        // Over the script it searches, not wherever the system puts a new window.
        QRect frame = w.SearchForm->frameGeometry();
        frame.moveCenter(w.frameGeometry().center());
        w.SearchForm->move(frame.topLeft());
    }
    auto* dialog = static_cast<frmSearch*>(w.SearchForm.data());
    dialog->show();
    dialog->raise();
    dialog->activateWindow();
    dialog->txtSearch->setText(w.LastSearch);
    dialog->txtSearch->selectAll();
    dialog->txtSearch->setFocus();
}

void FragmentSearch::searchAgain(int modifierMask) {
    if (m_window.LastSearch.isEmpty())
        openDialog();
    else
        Buscar(m_window.LastSearch, modifierMask == 0);
}

void FragmentSearch::ReturnFromSearch() {
    Principal& w = m_window;
    if (QWidget* dialog = w.SearchForm) {
        // Cleared first, so that a close raised by this close does nothing more.
        w.SearchForm = nullptr;
        dialog->close();
    }
    if (w.EDT->isVisibleTo(&w))
        w.EDT->setFocus();
}

void FragmentSearch::Buscar(const QString& Texto, bool bForward) {
    Principal& w = m_window;
    ScriptView& view = *w.N;
    const std::string needle = Texto.toStdString();
    const std::string_view text = view.textView();
    if (!containsNoCase(text, needle)) {
        w.prompter().beep();
        return;
    }

    const std::int32_t start = w.xIni;
    bool hit = false;
    std::int32_t closing = 0;
    {
        const BusyCursor busy;
        view.setUpdatesEnabled(false);
        w.LastSearch = Texto;
        while (true) {
            w.xIni = bForward ? firstQuoteAfter(text, w.xIni) : lastQuoteBefore(text, w.xIni);
            if (bForward ? w.xIni <= start : w.xIni >= start)
                break;
            if (static_cast<std::size_t>(w.xIni) >= text.size()
                || !isReachable(view.classAt(w.xIni), w.NavMode, 0, w.bHasText, w.bHasCode))
                continue;
            closing = firstQuoteAfter(text, w.xIni);
            std::size_t from = static_cast<std::size_t>(w.xIni);
            std::size_t length = static_cast<std::size_t>(closing - w.xIni - 1);
            // A title is searched without its brackets.
            if (isBracketed(text.substr(from, length)) && view.classAt(w.xIni) == FragmentClass::Title) {
                ++from;
                length -= 2;
            }
            if (containsNoCase(text.substr(from, length), needle)) {
                view.selectRange(static_cast<int>(from), static_cast<int>(length));
                hit = true;
                break;
            }
        }

        if (hit) {
            w.Fin = closing;
            w.Ini = w.xIni;
            w.UndoText = QString::fromStdString(view.selectedUtf8());
            w.navigator().Seleccionar(false, true, false);
            // The word found, highlighted in the editor; the focus stays where it was.
            const QString edited = w.EDT->text();
            const qsizetype at = edited.indexOf(Texto, 0, Qt::CaseInsensitive);
            if (at >= 0)
                w.EDT->setSelection(static_cast<int>(at), static_cast<int>(Texto.size()));
        } else {
            w.prompter().beep();
            // A miss leaves the current fragment current, whatever the scan passed over last.
            if (w.Ini + w.Fin != 0) {
                w.navigator().reselectCurrent(true);
                w.navigator().setEditorTextColour();
            }
            w.xIni = start;
        }
        view.setUpdatesEnabled(true);
    }
    view.ensureCursorVisible();
}

} // namespace vexlor
