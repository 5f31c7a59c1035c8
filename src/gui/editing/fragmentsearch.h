#pragma once

#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QString>

#include <optional>

class QLineEdit;
class QWidget;

namespace vexlor {

class FragmentNavigator;
class Prompter;
class ScriptSession;
class ScriptView;
class SearchDialog;

// Finds the next or previous reachable fragment that contains a text, and owns the search
// dialog while it is open. Entering the line editor closes the dialog.
class FragmentSearch final : public QObject {
    Q_OBJECT

public:
    FragmentSearch(ScriptSession& session, ScriptView& view, QLineEdit& lineEdit, Prompter& prompter,
                   FragmentNavigator& navigator, QWidget& window);
    ~FragmentSearch() override;

    void find(const QString& searchText, bool forward = false);
    void returnToEditor();
    // Ctrl+F: the dialog, opened with the last search text.
    void openDialog();
    // F3: the last search again, or the dialog when there was none.
    void searchAgain(int modifierMask);
    // The open search dialog, or none.
    SearchDialog* dialog() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void closeDialog();
    // Where a new dialog goes: where it hides neither the current line nor the line editor.
    QPoint dialogPlace() const;

    ScriptSession& m_session;
    ScriptView& m_view;
    QLineEdit& m_lineEdit;
    Prompter& m_prompter;
    FragmentNavigator& m_navigator;
    QWidget& m_window;
    QPointer<SearchDialog> m_dialog;
    std::optional<QPoint> m_lastPosition;
};

} // namespace vexlor
