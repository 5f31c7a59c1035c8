#pragma once

#include <QObject>
#include <QString>

namespace vexlor {

class Principal;

// The line editor's commands: Enter writes the editor into the view, Escape takes the last
// change back, and a changed title is replaced wherever it occurs.
class FragmentEditor final : public QObject {
    Q_OBJECT

public:
    explicit FragmentEditor(Principal& window);

    void ApplyEdit();
    void RestoreUndo();
    void ReplaceTitle(const QString& newTitle);
    // Black while the editor equals the view's selection, dark red while a change is pending.
    void updateBackground();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    Principal& m_window;
};

} // namespace vexlor
