#pragma once

#include <QObject>
#include <QString>

#include <string>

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
    // Renames every `"[oldTitle]"` of the script; each occurrence keeps its own class.
    void ReplaceTitle(const std::string& oldTitle, const QString& newTitle);
    // What Enter writes for an editor text: no quote, no line break, never empty.
    static QString fragmentTextFor(QString editorText);
    // Black while the editor equals the view's selection, dark red while a change is pending.
    void updateBackground();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    Principal& m_window;
};

} // namespace vexlor
