#pragma once

#include <QString>

#include <string>

class QLineEdit;

namespace vexlor {

class FragmentCheck;
class FragmentNavigator;
class ScriptSession;
class ScriptView;

// The line editor's commands: Enter writes the editor into the current fragment, Escape takes
// the last change back, and a changed title is replaced wherever it occurs.
class FragmentEditor final {
public:
    FragmentEditor(ScriptSession& session, ScriptView& view, QLineEdit& lineEdit, FragmentNavigator& navigator,
                   FragmentCheck& check);

    // Enter: writes the editor into the current fragment and loads it again. False when the text
    // is refused, its trailing backslashes or an error the checks find; the editor keeps it,
    // still pending. `anyway` (Ctrl+Enter) writes it past the checks' errors.
    bool applyEdit(bool focusEditor = true, bool anyway = false);
    // Enter itself: applyEdit, and the translator has looked at the fragment, so the mark a
    // carry-over left on it goes, changed or not.
    bool confirmEdit(bool anyway = false);
    void restoreUndo();
    // Renames every `"[oldTitle]"` literal of the script; each keeps its own class.
    void replaceTitle(const std::string& oldTitle, const QString& newTitle, bool focusEditor = true);
    // The editor holds a text other than its fragment's, which Enter has not written.
    bool hasPendingEdit() const;
    // Writes such a text as Enter does, leaving the focus where it is; false when it is refused.
    bool writePendingEdit();
    // What Enter writes for an editor text: no quote, no line break.
    static QString fragmentTextFor(QString editorText);

private:
    ScriptSession& m_session;
    ScriptView& m_view;
    QLineEdit& m_lineEdit;
    FragmentNavigator& m_navigator;
    FragmentCheck& m_check;
};

} // namespace vexlor
