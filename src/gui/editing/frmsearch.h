#pragma once

#include <QWidget>

class QLineEdit;
class QPushButton;

namespace vexlor {

class FragmentSearch;
class ScriptSession;

// The search dialog: modeless and without an owner, so the main window keeps working.
class frmSearch final : public QWidget {
    Q_OBJECT

public:
    // Laid out in the twips of `window`, which it is shown over.
    frmSearch(FragmentSearch& search, const ScriptSession& session, const QWidget& window);

    QLineEdit* txtSearch = nullptr;
    QPushButton* btnNext = nullptr;
    QPushButton* btnPrevious = nullptr;
    QPushButton* CancelButton = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    bool event(QEvent* event) override;

private:
    bool handleKey(int key);
    FragmentSearch& m_search;
};

} // namespace vexlor
