#pragma once

#include "core/script/fragments.h"

#include <QObject>
#include <QString>

#include <optional>

class QLineEdit;

namespace vexlor {

class Prompter;
class ScriptSession;
class ScriptView;

// The fragment the translator is on: the pair of quotes around it, how it is shown, and what
// Escape brings back. One value, owned by the FragmentNavigator, which alone changes it; the
// editor, the search, the status line and the tests read it through `current()`.
struct CurrentFragment {
    // The quotes around the fragment; 0 for none. The closing one is the first quote after the
    // opening one in the view text, as the navigator found it when it set the opening one.
    OneBasedQuotePosition opening;
    OneBasedQuotePosition closing;
    // Whether `opening` and `closing` stood on a pair of quotes of the view text when they were
    // set: both quotes, the closing one the first after the opening one. Only then may an edit
    // replace what lies between them. The navigator sets them again after every change of the
    // view text, so this is checked once, where they are set, not on every read.
    bool isPair = false;
    // Shown and edited without its brackets; decided when it is selected.
    bool withoutBrackets = false;
    // What Escape puts back into the line editor.
    QString undoText;
};

// Which fragment is current, found from the class at the view's caret and the quotes around
// it; stepping to the next or previous reachable one; the line editor's colours.
class FragmentNavigator final : public QObject {
    Q_OBJECT

public:
    FragmentNavigator(ScriptSession& session, ScriptView& view, QLineEdit& lineEdit, Prompter& prompter);

    // The fragment the translator is on; only the navigator changes it.
    const CurrentFragment& current() const { return m_current; }
    // Makes the quote at `opening` the current fragment's opening quote, with the first quote
    // after it in the view text as its closing one; `opening` 0 (none) keeps the closing quote
    // as it was. Selects nothing and loads nothing into the editor.
    void moveTo(OneBasedQuotePosition opening);
    void setUndoText(const QString& text) { m_current.undoText = text; }
    // The quote the next search goes on from: where the last step, search or opening of the
    // search dialog left it, kept in place through edits. A click does not move it.
    OneBasedQuotePosition searchStart() const { return m_searchStart; }
    void setSearchStart(OneBasedQuotePosition start) { m_searchStart = start; }

    void selectAtCaret(bool showContextWarning = false, bool loadEditor = false, bool focusEditor = false);
    void nextFragment(int modifierMask);
    void previousFragment(int modifierMask);
    void step(bool forward, int modifierMask);
    // F4 and Shift+F4: the next (previous) fragment a carry-over marked for review, whatever the
    // navigation mode reaches; a beep past the last (first) one, as a search does not wrap.
    void stepToReview(bool forward);
    // The fragment the quote at `opening` opens made current and shown, as a step shows it, once
    // a pending edit is written.
    void goTo(OneBasedQuotePosition opening);
    void showCurrent(bool focusEditor = true);
    // Selects the current fragment again (titles without their brackets) and, with selectEditorText,
    // all of the editor's text, showing the editor only for a non-empty selection.
    void reselectCurrent(bool selectEditorText);
    // After Enter: the current fragment selected again by its class, so that only a title loses
    // its brackets, and loaded into the editor as it now stands.
    void reloadCurrent(bool focusEditor);
    // A mouse button went up in the view: a pending edit goes into its own fragment first, then
    // the fragment clicked becomes current.
    void selectClicked();
    // White for a message, cyan for anything else, from the class at the caret.
    void setEditorTextColor();
    // Black while the editor equals the current fragment, dark red while a change is pending.
    void updateBackground();

    // Where the current fragment's text lies in the view: what an edit replaces. None when no
    // fragment is current or its quotes are no pair.
    struct Range {
        int start = 0;
        int length = 0;
    };
    std::optional<Range> currentRange() const;

signals:
    // A fragment was made current or selected again: what the status line shows may differ.
    void fragmentShown();

private:
    // The one setter of the current fragment's quotes, which checks whether they stand on a
    // pair of quotes of the view text as it is now (CurrentFragment::isPair).
    void setQuotes(OneBasedQuotePosition opening, OneBasedQuotePosition closing);
    // The text between two quotes; a bracketed one without its brackets, whatever its class or,
    // `byClass`, only a title.
    void selectBetween(OneBasedQuotePosition opening, OneBasedQuotePosition closing, bool byClass = false);
    void showEditor(bool shown);
    // The fragment at the current opening quote, selected by its class, loaded into the editor
    // and shown there.
    void loadCurrent(bool focusEditor);

    ScriptSession& m_session;
    ScriptView& m_view;
    QLineEdit& m_lineEdit;
    Prompter& m_prompter;
    CurrentFragment m_current;
    OneBasedQuotePosition m_searchStart;
};

} // namespace vexlor
