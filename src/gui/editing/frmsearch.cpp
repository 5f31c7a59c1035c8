/*
 * Builds a small fixed-size tool window with a text field and three buttons, and turns its clicks
 * and keys into calls on the Principal it was given. The searching is done by Buscar, whose second
 * argument picks the direction, and leaving goes through ReturnFromSearch. Key presses aimed at a
 * child control arrive through the event filter and those aimed at the window itself through
 * event(); both end in handleKey.
 */
#include "frmsearch.h"

#include "app/principal.h"

#include "settings/texts.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>

namespace vexlor {

frmSearch::frmSearch(Principal& window) : QWidget(nullptr, Qt::Tool), m_window(window) {
    setObjectName(QStringLiteral("frmSearch"));
    // Closing also destroys the window, so a plain pointer to it must not be used once the close
    // has been processed.
    setAttribute(Qt::WA_DeleteOnClose);
    const auto x = [&window](int twips) { return window.twipsToPixelsX(twips); };
    const auto y = [&window](int twips) { return window.twipsToPixelsY(twips); };
    setFixedSize(x(3450), y(585));

    QString caption = window.interfaceText(texts::mnuSearch);
    caption.remove(QLatin1Char('&'));
    setWindowTitle(QStringLiteral(" ") + caption);

    txtSearch = new QLineEdit(this);
    txtSearch->setObjectName(QStringLiteral("txtSearch"));
    txtSearch->setGeometry(0, 0, x(3435), y(285));

    const auto button = [&](const char* name, const TextEntry& text, int left) {
        auto* b = new QPushButton(window.interfaceText(text), this);
        b->setObjectName(QString::fromLatin1(name));
        // In twips the row adds up: 30 + 1125 leaves 15 before the button at 1170, 2310 + 1125
        // ends at 3435 like the text field, and 300 + 285 fills the height of 585.
        b->setGeometry(x(left), y(300), x(1125), y(285));
        b->setAutoDefault(false);
        b->installEventFilter(this);
        return b;
    };
    btnPrevious = button("btn_Search_1", texts::btnPrev, 30);
    btnNext = button("btn_Search_0", texts::btnNext, 1170);
    CancelButton = button("CancelButton", texts::btnClose, 2310);
    txtSearch->installEventFilter(this);

    connect(btnNext, &QPushButton::clicked, this, [this] { m_window.Buscar(txtSearch->text(), true); });
    connect(btnPrevious, &QPushButton::clicked, this, [this] { m_window.Buscar(txtSearch->text(), false); });
    connect(CancelButton, &QPushButton::clicked, this, [this] { m_window.ReturnFromSearch(); });
}

bool frmSearch::handleKey(int key) {
    if (key == Qt::Key_Escape) {
        m_window.ReturnFromSearch();
        return true;
    }
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        // An empty field starts no search, yet Enter still counts as handled and goes no further.
        if (!txtSearch->text().isEmpty())
            m_window.Buscar(txtSearch->text(), true);
        return true;
    }
    return false;
}

bool frmSearch::eventFilter(QObject* watched, QEvent* event) {
    // The dialog sees Enter and Escape before its controls do.
    if (event->type() == QEvent::KeyPress && handleKey(static_cast<QKeyEvent*>(event)->key()))
        return true;
    return QWidget::eventFilter(watched, event);
}

bool frmSearch::event(QEvent* event) {
    if (event->type() == QEvent::KeyPress && handleKey(static_cast<QKeyEvent*>(event)->key()))
        return true;
    // Leaving the dialog window closes it, as the Close button does.
    if (event->type() == QEvent::WindowDeactivate && m_window.SearchForm == this)
        m_window.ReturnFromSearch();
    return QWidget::event(event);
}

} // namespace vexlor
