#pragma once

#include <QString>

#include <string>

class QLineEdit;

namespace vexlor {

class FragmentNavigator;
class ScriptSession;
class ScriptView;

// The line editor's commands: Enter writes the editor into the current fragment, Escape takes
// the last change back, and a changed title is replaced wherever it occurs.
class FragmentEditor final {
public:
    FragmentEditor(ScriptSession& session, ScriptView& view, QLineEdit& EDT, FragmentNavigator& navigator);

    void ApplyEdit();
    void RestoreUndo();
    // Renames every `"[oldTitle]"` literal of the script; each keeps its own class.
    void ReplaceTitle(const std::string& oldTitle, const QString& newTitle);
    // What Enter writes for an editor text: no quote, no line break.
    static QString fragmentTextFor(QString editorText);

private:
    ScriptSession& m_session;
    ScriptView& m_view;
    QLineEdit& m_editor;
    FragmentNavigator& m_navigator;
};

} // namespace vexlor
