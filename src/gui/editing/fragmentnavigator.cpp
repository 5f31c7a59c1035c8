#include "fragmentnavigator.h"

#include "fragmenteditor.h"

#include "app/busycursor.h"
#include "app/principal.h"
#include "app/prompter.h"
#include "view/scriptview.h"

#include "script/fragments.h"
#include "settings/texts.h"

#include <QLineEdit>
#include <QPalette>

namespace vexlor {

namespace {

bool isFragmentClass(std::optional<FragmentClass> c) {
    return c == FragmentClass::Message || c == FragmentClass::Title || c == FragmentClass::CodeString;
}

// Keeps the view from repainting during a scan; shows it again on every path out.
class FrozenView final {
public:
    explicit FrozenView(QWidget* view) : m_view(view) { m_view->setUpdatesEnabled(false); }
    ~FrozenView() { m_view->setUpdatesEnabled(true); }
    FrozenView(const FrozenView&) = delete;
    FrozenView& operator=(const FrozenView&) = delete;

private:
    QWidget* m_view;
};

} // namespace

FragmentNavigator::FragmentNavigator(Principal& window) : m_window(window) {}

void FragmentNavigator::selectBetween(int opening, int closing) {
    ScriptView& view = *m_window.N;
    view.selectRange(opening, closing - opening - 1);
    m_withoutBrackets = isBracketed(view.selectedUtf8());
    if (m_withoutBrackets)
        view.selectRange(opening + 1, closing - opening - 3);
}

std::optional<FragmentNavigator::Range> FragmentNavigator::currentRange() const {
    const std::int32_t ini = m_window.Ini;
    const std::int32_t fin = m_window.Fin;
    const std::string_view text = m_window.N->textView();
    // Both must still be the quotes around one literal, or an edit would land in code.
    if (ini <= 0 || fin <= ini || static_cast<std::size_t>(fin) > text.size() || text[ini - 1] != '"'
        || text[fin - 1] != '"' || firstQuoteAfter(text, ini) != fin)
        return std::nullopt;
    Range range{ini, fin - ini - 1};
    if (m_withoutBrackets && isBracketed(text.substr(static_cast<std::size_t>(range.start),
                                                     static_cast<std::size_t>(range.length)))) {
        ++range.start;
        range.length -= 2;
    }
    return range;
}

void FragmentNavigator::reselectCurrent(bool SetEdt) {
    Principal& w = m_window;
    if (w.Ini + w.Fin == 0)
        return;
    selectBetween(w.Ini, w.Fin);
    if (SetEdt) {
        w.EDT->selectAll();
        w.EDT->setVisible(w.N->selectionLength() > 0);
    }
}

void FragmentNavigator::setEditorTextColour() {
    // The view's selection may have moved under an unchanged editor text.
    m_window.editor().updateBackground();
    QPalette palette = m_window.EDT->palette();
    const bool message = m_window.N->classAtCaret() == FragmentClass::Message;
    palette.setColor(QPalette::Text, message ? QColor(255, 255, 255) : QColor(0, 255, 255));
    m_window.EDT->setPalette(palette);
}

void FragmentNavigator::Seleccionar(bool ShowContextWarning, bool SetEdt, bool Focus) {
    Principal& w = m_window;
    if (!w.bHasEditable)
        return;
    ScriptView& view = *w.N;
    QLineEdit& editor = *w.EDT;
    const std::optional<FragmentClass> atCaret = view.classAtCaret();

    if (isFragmentClass(atCaret)) {
        const std::int32_t oldIni = w.Ini;
        const std::string_view text = view.textView();
        w.Ini = lastQuoteAtOrBefore(text, view.selectionStartOffset());
        if (w.Ini > 0) {
            w.Fin = firstQuoteAfter(text, w.Ini);
            // The bracket rule applies whatever the class of the text.
            selectBetween(w.Ini, w.Fin);
        }
        if (SetEdt) {
            editor.setText(QString::fromStdString(view.selectedUtf8()));
            editor.selectAll();
            editor.setVisible(!editor.text().isEmpty());
        }
        if (w.Ini != oldIni)
            w.UndoText = editor.text();
        if (atCaret == FragmentClass::CodeString && ShowContextWarning && w.NavMode < 2) {
            w.prompter().ask(&w, Prompt{w.interfaceText(texts::LogicalContextWarning), PromptIcon::Information,
                                        PromptButtons::Ok});
        }
    } else {
        if (atCaret == FragmentClass::InvalidLine) {
            w.prompter().ask(&w, Prompt{w.interfaceText(texts::LineWithErrors), PromptIcon::Information,
                                        PromptButtons::Ok});
        }
        if (w.Ini + w.Fin == 0)
            return;
        reselectCurrent(SetEdt);
    }

    setEditorTextColour();
    if (Focus && editor.isVisibleTo(&w))
        editor.setFocus();
}

void FragmentNavigator::NextFragment(int modifierMask) {
    if (m_window.bHasEditable)
        StepFragment(true, modifierMask);
}

void FragmentNavigator::PrevFragment(int modifierMask) {
    if (m_window.bHasEditable)
        StepFragment(false, modifierMask);
}

void FragmentNavigator::StepFragment(bool forward, int modifierMask) {
    Principal& w = m_window;
    ScriptView& view = *w.N;
    const std::string_view text = view.textView();
    const std::int32_t start = w.Ini;
    std::int32_t examined = -1;
    bool found = false;
    {
        const FrozenView frozen(&view);
        const BusyCursor busy;
        while (true) {
            const std::int32_t previous = w.Ini;
            w.Ini = forward ? firstQuoteAfter(text, w.Ini) : lastQuoteBefore(text, w.Ini);
            if (w.Ini == previous || w.Ini == start)
                break;
            // The class at caret offset Ini + 1 is that of the first character after the quote.
            examined = w.Ini;
            if (static_cast<std::size_t>(w.Ini) < text.size()
                && isReachable(view.classAt(w.Ini), w.NavMode, modifierMask, w.bHasText, w.bHasCode)) {
                found = true;
                break;
            }
        }
        if (!found) {
            // Nothing reachable: the current fragment stays, selected again, so that the next
            // Enter writes into it and nowhere else.
            w.Ini = start;
            if (w.Ini + w.Fin != 0)
                reselectCurrent(false);
            else if (examined >= 0)
                view.setCaretOffset(std::min<std::int32_t>(examined + 1, view.textLength()));
            return;
        }
    }
    ShowFragment();
    w.xIni = w.Ini;
}

void FragmentNavigator::ShowFragment() {
    Principal& w = m_window;
    ScriptView& view = *w.N;
    QLineEdit& editor = *w.EDT;
    {
        const FrozenView frozen(&view);
        view.setCaretOffset(w.Ini);
        if (w.Ini > 0) {
            w.Fin = firstQuoteAfter(view.textView(), w.Ini);
            view.selectRange(w.Ini, w.Fin - w.Ini - 1);
            m_withoutBrackets = isBracketed(view.selectedUtf8()) && view.classAtCaret() == FragmentClass::Title;
            if (m_withoutBrackets)
                view.selectRange(w.Ini + 1, w.Fin - w.Ini - 3);
            editor.setText(QString::fromStdString(view.selectedUtf8()));
        }
        editor.selectAll();
        editor.setVisible(!editor.text().isEmpty());
        setEditorTextColour();
        if (editor.isVisibleTo(&w))
            editor.setFocus();
        w.UndoText = QString::fromStdString(view.selectedUtf8());
    }
    view.ensureCursorVisible();
}

} // namespace vexlor
