#pragma once

#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QString>
#include <QWidget>

namespace vexlor {

// The folder an exchange command's file dialog opens in: the script's own.
inline QString folderOf(const QString& path) {
    return path.isEmpty() ? QString() : QDir::toNativeSeparators(QFileInfo(path).absolutePath());
}

// The line editor is hidden while an exchange command runs and comes back as it was, text and
// pending change included, on every way out but a reload of the script.
class EditorKept final {
public:
    EditorKept(QLineEdit& lineEdit, const QWidget& window)
        : m_lineEdit(lineEdit), m_text(lineEdit.text()), m_shown(lineEdit.isVisibleTo(&window)),
          m_focused(lineEdit.hasFocus()), m_cursor(lineEdit.cursorPosition()),
          m_selectionStart(lineEdit.selectionStart()), m_selectionLength(lineEdit.selectionLength()) {
        m_lineEdit.hide();
    }
    ~EditorKept() {
        if (m_reloaded)
            return;
        if (m_lineEdit.text() != m_text)
            m_lineEdit.setText(m_text);
        if (m_selectionStart >= 0)
            m_lineEdit.setSelection(m_selectionStart, m_selectionLength);
        else
            m_lineEdit.setCursorPosition(m_cursor);
        m_lineEdit.setVisible(m_shown);
        if (m_shown && m_focused)
            m_lineEdit.setFocus();
    }
    EditorKept(const EditorKept&) = delete;
    EditorKept& operator=(const EditorKept&) = delete;
    // The script was loaded again, which sets the editor itself.
    void reloaded() { m_reloaded = true; }

private:
    QLineEdit& m_lineEdit;
    QString m_text;
    bool m_shown;
    bool m_focused;
    int m_cursor;
    int m_selectionStart;
    int m_selectionLength;
    bool m_reloaded = false;
};

} // namespace vexlor
