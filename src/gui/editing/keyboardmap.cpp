#include "keyboardmap.h"

#include "fragmentnavigator.h"

#include "app/principal.h"

#include "script/fragments.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QWidget>

namespace vexlor {

KeyboardMap::KeyboardMap(Principal& window) : QObject(&window), m_window(window) {}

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
    Principal& w = m_window;
    if (!w.bHasEditable)
        return false;
    switch (key) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        w.ApplyEdit();
        return true;
    case Qt::Key_Escape:
        w.RestoreUndo();
        return true;
    case Qt::Key_Up:
    case Qt::Key_Down:
        // A pending edit is written first, so that stepping never loses it.
        if (w.EDT->isVisibleTo(&w))
            handleKey(Qt::Key_Return, 0);
        if (key == Qt::Key_Up)
            w.navigator().PrevFragment(mask);
        else
            w.navigator().NextFragment(mask);
        return true;
    case Qt::Key_F:
        if (mask != kCtrlMask)
            return false;
        w.openSearch();
        return true;
    case Qt::Key_F1:
        w.showAbout();
        return true;
    case Qt::Key_F3:
        w.searchAgain(mask);
        return true;
    case Qt::Key_F5:
        // The caret may have been moved in the view; the picker works on the fragment the
        // editor holds, not on whatever the caret now stands in.
        w.navigator().reselectCurrent(false);
        w.navigator().Seleccionar(false, false, false);
        w.openColourPicker();
        return true;
    default:
        return false;
    }
}

bool KeyboardMap::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress)
        return QObject::eventFilter(watched, event);
    auto* widget = qobject_cast<QWidget*>(watched);
    if (widget == nullptr || widget->window() != &m_window)
        return QObject::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    if (handleKey(key->key(), modifierMask(key->modifiers())))
        return true;
    // Enter, Escape and Ctrl+F never reach a control as characters.
    const QString text = key->text();
    if (text == QStringLiteral("\r") || text == QStringLiteral("\x1B") || text == QStringLiteral("\x06"))
        return true;
    return QObject::eventFilter(watched, event);
}

} // namespace vexlor
