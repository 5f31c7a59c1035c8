#include "keyboardmap.h"

#include "gui/editing/fragmenteditor.h"
#include "gui/editing/fragmentnavigator.h"
#include "gui/editing/fragmentsearch.h"
#include "gui/editing/searchdialog.h"

#include "gui/session/scriptsession.h"

#include "core/script/fragments.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QWidget>

namespace vexlor {

KeyboardMap::KeyboardMap(QWidget& window, ScriptSession& session, QLineEdit& lineEdit, FragmentNavigator& navigator,
                         FragmentEditor& editor, FragmentSearch& search)
    : m_window(window), m_session(session), m_lineEdit(lineEdit), m_navigator(navigator), m_editor(editor),
      m_search(search) {
    qApp->installEventFilter(this);
}

KeyboardMap::~KeyboardMap() {
    qApp->removeEventFilter(this);
}

int KeyboardMap::modifierMask(Qt::KeyboardModifiers modifiers) {
    int mask = 0;
    if (modifiers & Qt::ShiftModifier)
        mask |= kShiftMask;
    if (modifiers & Qt::ControlModifier)
        mask |= kCtrlMask;
    if (modifiers & Qt::AltModifier)
        mask |= kAltMask;
    return mask;
}

bool KeyboardMap::handleKey(int key, int mask) {
    if (!m_session.hasEditable())
        return false;
    // What the checks said of the last write is shown until the next step.
    if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Up || key == Qt::Key_Down)
        m_session.setCheckNote({});
    switch (key) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Ctrl+Enter writes a text the checks stop, and that fragment keeps those errors.
        m_editor.confirmEdit(mask == kCtrlMask);
        return true;
    case Qt::Key_Escape: m_editor.restoreUndo(); return true;
    case Qt::Key_Up:
    case Qt::Key_Down:
        // A pending edit is written first, so that stepping never loses it; one that is refused
        // stays where it is, and so does the step.
        if (m_lineEdit.isVisibleTo(&m_window) && !m_editor.applyEdit())
            return true;
        if (key == Qt::Key_Up)
            m_navigator.previousFragment(mask);
        else
            m_navigator.nextFragment(mask);
        return true;
    case Qt::Key_F:
        if (mask != kCtrlMask)
            return false;
        m_search.openDialog();
        return true;
    case Qt::Key_F1: emit aboutRequested(); return true;
    case Qt::Key_F3: m_search.searchAgain(mask); return true;
    case Qt::Key_F4:
        // Alt+F4 is the system's.
        if ((mask & ~kShiftMask) != 0)
            return false;
        m_navigator.stepToReview((mask & kShiftMask) == 0);
        return true;
    case Qt::Key_F5:
        // The caret may have been moved in the view; the picker works on the fragment the
        // editor holds, not on whatever the caret now stands in.
        m_navigator.reselectCurrent(false);
        m_navigator.selectAtCaret(false, false, false);
        emit colorPickerRequested();
        return true;
    default: return false;
    }
}

bool KeyboardMap::triggerCommand(const QKeyEvent& key) {
    const QKeySequence pressed(key.keyCombination());
    for (QAction* command : m_commands) {
        if (command->shortcut() == pressed) {
            if (command->isEnabled())
                command->trigger();
            return true;
        }
    }
    return false;
}

bool KeyboardMap::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress)
        return QObject::eventFilter(watched, event);
    auto* widget = qobject_cast<QWidget*>(watched);
    if (widget == nullptr)
        return QObject::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    // The search dialog is a window of its own: only the menu commands reach through it.
    if (widget->window() != &m_window) {
        const QWidget* dialog = m_search.dialog();
        if (dialog != nullptr && widget->window() == dialog && triggerCommand(*key))
            return true;
        return QObject::eventFilter(watched, event);
    }
    if (triggerCommand(*key))
        return true;
    if (handleKey(key->key(), modifierMask(key->modifiers())))
        return true;
    // Enter, Escape and Ctrl+F never reach a control as characters.
    const QString text = key->text();
    if (text == QStringLiteral("\r") || text == QStringLiteral("\x1B") || text == QStringLiteral("\x06"))
        return true;
    return QObject::eventFilter(watched, event);
}

} // namespace vexlor
