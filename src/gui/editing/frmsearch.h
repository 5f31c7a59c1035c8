#pragma once

#include <QWidget>

class QLineEdit;
class QPushButton;

namespace vexlor {

class Principal;

// The search dialog: modeless and without an owner, so the main window keeps working.
class frmSearch final : public QWidget {
    Q_OBJECT

public:
    explicit frmSearch(Principal& window);

    QLineEdit* txtSearch = nullptr;
    QPushButton* btnNext = nullptr;
    QPushButton* btnPrevious = nullptr;
    QPushButton* CancelButton = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    bool event(QEvent* event) override;

private:
    bool handleKey(int key);
    Principal& m_window;
};

} // namespace vexlor
