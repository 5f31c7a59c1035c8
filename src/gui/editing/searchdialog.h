#pragma once

#include <QWidget>

class QLineEdit;
class QPushButton;

namespace vexlor {

class FragmentSearch;
class ScriptSession;

// The search dialog: modeless and without an owner, so the main window keeps working.
class SearchDialog final : public QWidget {
    Q_OBJECT

public:
    // Laid out in the twips of `window`, which it is shown over.
    SearchDialog(FragmentSearch& search, const ScriptSession& session, const QWidget& window);

    QLineEdit* m_searchText = nullptr;
    QPushButton* m_nextButton = nullptr;
    QPushButton* m_previousButton = nullptr;
    QPushButton* m_closeButton = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    bool event(QEvent* event) override;

private:
    bool handleKey(int key);
    FragmentSearch& m_search;
};

} // namespace vexlor
