#pragma once

#include <QObject>

#include <vector>

class QAction;
class QKeyEvent;
class QLineEdit;
class QWidget;

namespace vexlor {

class FragmentEditor;
class FragmentNavigator;
class FragmentSearch;
class ScriptSession;

// The main window sees every key before the focused control: this filter, installed on the
// application for its own lifetime, routes the window's key commands and consumes the keys it
// acts on.
class KeyboardMap final : public QObject {
    Q_OBJECT

public:
    KeyboardMap(QWidget& window, ScriptSession& session, QLineEdit& lineEdit, FragmentNavigator& navigator,
                FragmentEditor& editor, FragmentSearch& search);
    ~KeyboardMap() override;

    // The window key handler; true when the key is consumed.
    bool handleKey(int key, int modifierMask);
    // Menu commands whose shortcuts reach them from every control of the window and from the
    // search dialog, also where a control would take the key for itself (Ctrl+E in a line edit).
    void setCommands(std::vector<QAction*> commands) { m_commands = std::move(commands); }
    static int modifierMask(Qt::KeyboardModifiers modifiers);

signals:
    // F1.
    void aboutRequested();
    // F5, once the current fragment is selected again.
    void colorPickerRequested();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget& m_window;
    ScriptSession& m_session;
    QLineEdit& m_lineEdit;
    FragmentNavigator& m_navigator;
    FragmentEditor& m_editor;
    FragmentSearch& m_search;
    std::vector<QAction*> m_commands;

    // The command whose shortcut `key` is, triggered when it is enabled; false when none is.
    bool triggerCommand(const QKeyEvent& key);
};

} // namespace vexlor
