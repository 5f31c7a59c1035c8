#pragma once

#include <QObject>

namespace vexlor {

class Principal;

// The main window sees every key before the focused control: this filter, installed on the
// application, routes the window's key commands and consumes the keys it acts on.
class KeyboardMap final : public QObject {
    Q_OBJECT

public:
    explicit KeyboardMap(Principal& window);

    // The window key handler; true when the key is consumed.
    bool handleKey(int key, int modifierMask);
    static int modifierMask(Qt::KeyboardModifiers modifiers);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    Principal& m_window;
};

} // namespace vexlor
