#pragma once

#include <QObject>

#include <optional>

class QLineEdit;

namespace vexlor {

class Prompter;
class ScriptSession;
class ScriptView;

// Which fragment is current, found from the class at the view's caret and the quotes around
// it; stepping to the next or previous reachable one; the line editor's colours.
class FragmentNavigator final : public QObject {
    Q_OBJECT

public:
    FragmentNavigator(ScriptSession& session, ScriptView& view, QLineEdit& lineEdit, Prompter& prompter);

    void selectAtCaret(bool showContextWarning = false, bool loadEditor = false, bool focusEditor = false);
    void nextFragment(int modifierMask);
    void previousFragment(int modifierMask);
    void step(bool forward, int modifierMask);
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
    // fragment is current or `m_opening` and `m_closing` no longer stand on a pair of quotes.
    struct Range {
        int start = 0;
        int length = 0;
    };
    std::optional<Range> currentRange() const;

signals:
    // A fragment was made current or selected again: what the status line shows may differ.
    void fragmentShown();

private:
    // The text between two quotes; a bracketed one without its brackets, whatever its class or,
    // `byClass`, only a title.
    void selectBetween(int opening, int closing, bool byClass = false);
    void showEditor(bool shown);
    // The fragment at `m_opening`, selected by its class, loaded into the editor and shown there.
    void loadCurrent(bool focusEditor);

    ScriptSession& m_session;
    ScriptView& m_view;
    QLineEdit& m_lineEdit;
    Prompter& m_prompter;
    // Whether the current fragment is shown without its brackets; decided when it becomes current.
    bool m_withoutBrackets = false;
};

} // namespace vexlor
