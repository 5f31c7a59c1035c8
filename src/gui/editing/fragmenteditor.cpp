#include "fragmenteditor.h"

#include "fragmentnavigator.h"
#include "titlefinder.h"

#include "app/busycursor.h"
#include "app/principal.h"
#include "view/scriptview.h"

#include "script/fragments.h"

#include <QEvent>
#include <QLineEdit>
#include <QPalette>

#include <vector>

namespace vexlor {

FragmentEditor::FragmentEditor(Principal& window) : QObject(&window), m_window(window) {
    connect(m_window.EDT, &QLineEdit::textChanged, this, &FragmentEditor::updateBackground);
    m_window.EDT->installEventFilter(this);
    updateBackground();
}

bool FragmentEditor::eventFilter(QObject* watched, QEvent* event) {
    // Entering the editor closes the search dialog.
    if (watched == m_window.EDT && event->type() == QEvent::FocusIn && m_window.SearchForm) {
        QWidget* dialog = m_window.SearchForm;
        m_window.SearchForm = nullptr;
        dialog->close();
    }
    return QObject::eventFilter(watched, event);
}

void FragmentEditor::updateBackground() {
    QLineEdit& editor = *m_window.EDT;
    const bool same = editor.text() == QString::fromStdString(m_window.N->selectedUtf8());
    QPalette palette = editor.palette();
    palette.setColor(QPalette::Base, same ? QColor(0, 0, 0) : QColor(128, 0, 0));
    editor.setPalette(palette);
}

void FragmentEditor::ApplyEdit() {
    Principal& w = m_window;
    if (w.Ini == 0 || w.Fin == 0)
        return;
    ScriptView& view = *w.N;
    // A quote would end the literal early; it becomes an apostrophe.
    QString t = w.EDT->text();
    t.replace(QLatin1Char('"'), QLatin1Char('\''));
    const QString selected = QString::fromStdString(view.selectedUtf8());
    if (t != selected) {
        if (t.isEmpty())
            t = QStringLiteral(" ");
        if (view.classAtCaret() == FragmentClass::Title) {
            ReplaceTitle(t);
        } else {
            w.UndoText = selected;
            view.replaceSelectionKeepingClass(t.toStdString());
        }
        w.bDirty = true;
    }
    w.navigator().Seleccionar(false, true, true);
}

void FragmentEditor::RestoreUndo() {
    Principal& w = m_window;
    if (w.Ini == 0 || w.Fin == 0)
        return;
    w.EDT->setText(w.UndoText);
    w.EDT->selectAll();
    w.EDT->setVisible(!w.UndoText.isEmpty());
}

void FragmentEditor::ReplaceTitle(const QString& newTitle) {
    Principal& w = m_window;
    ScriptView& view = *w.N;
    const std::string oldText = view.selectedUtf8();
    const std::string newText = newTitle.toStdString();
    {
        const BusyCursor busy;
        view.setUpdatesEnabled(false);
        // Every occurrence there at the start is replaced once, also one that equals the new
        // title but for letter case: the scan goes on after each occurrence's closing quote,
        // and the text after that point is still the original. Replacing from the last one
        // backwards keeps the earlier positions valid.
        std::vector<TitleMatch> matches;
        const std::string_view original = view.textView();
        for (TitleMatch m = findQuotedTitle(original, oldText, 0); m;
             m = findQuotedTitle(original, oldText, m.textStart + m.textLength + 2))
            matches.push_back(m);
        for (auto it = matches.rbegin(); it != matches.rend(); ++it)
            view.replaceRangeKeepingClass(static_cast<int>(it->textStart), static_cast<int>(it->textLength), newText,
                                          FragmentClass::Title);
        const TitleMatch first = findQuotedTitle(view.textView(), newText, 0);
        w.Ini = first ? static_cast<std::int32_t>(first.textStart - 1) : 0;
        view.setUpdatesEnabled(true);
    }
    w.navigator().ShowFragment();
}

} // namespace vexlor
