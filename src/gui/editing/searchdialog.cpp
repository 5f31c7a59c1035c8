/*
 * Shows the search field and its buttons in a separate tool window and passes what the user does
 * to FragmentSearch, which creates this window, fills the field after showing it and does the
 * searching. A result is not reported back here, since find() works on the view and the line
 * editor. Escape, the close button and losing activation share one way out, returnToEditor(),
 * which closes the window and focuses the line editor if that is visible.
 */
#include "searchdialog.h"

#include "gui/editing/fragmentsearch.h"

#include "gui/session/scriptsession.h"
#include "gui/widgets/twips.h"

#include "core/settings/texts.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>

namespace vexlor {

SearchDialog::SearchDialog(FragmentSearch& search, const ScriptSession& session, const QWidget& window)
    : QWidget(nullptr, Qt::Tool), m_search(search) {
    setObjectName(QStringLiteral("frmSearch"));
    setAttribute(Qt::WA_DeleteOnClose);
    const auto x = [&window](int twips) { return twipsToPixelsX(window, twips); };
    const auto y = [&window](int twips) { return twipsToPixelsY(window, twips); };
    setFixedSize(x(3450), y(585));

    QString caption = session.interfaceText(texts::mnuSearch);
    // The ampersand marks an access key in a menu but would show as a plain character in a window
    // title: "&Find" becomes " Find".
    caption.remove(QLatin1Char('&'));
    setWindowTitle(QStringLiteral(" ") + caption);

    m_searchText = new QLineEdit(this);
    m_searchText->setObjectName(QStringLiteral("txtSearch"));
    m_searchText->setGeometry(0, 0, x(3435), y(285));

    const auto button = [&](const char* name, const TextEntry& text, int left) {
        auto* b = new QPushButton(session.interfaceText(text), this);
        b->setObjectName(QString::fromLatin1(name));
        b->setGeometry(x(left), y(300), x(1125), y(285));
        b->setAutoDefault(false);
        b->installEventFilter(this);
        return b;
    };
    m_previousButton = button("btn_Search_1", texts::btnPrev, 30);
    m_nextButton = button("btn_Search_0", texts::btnNext, 1170);
    m_closeButton = button("CancelButton", texts::btnClose, 2310);
    m_searchText->installEventFilter(this);

    connect(m_nextButton, &QPushButton::clicked, this, [this] { m_search.find(m_searchText->text(), true); });
    connect(m_previousButton, &QPushButton::clicked, this, [this] { m_search.find(m_searchText->text(), false); });
    connect(m_closeButton, &QPushButton::clicked, this, [this] { m_search.returnToEditor(); });
}

bool SearchDialog::handleKey(int key) {
    if (key == Qt::Key_Escape) {
        m_search.returnToEditor();
        return true;
    }
    // Enter searches forward whichever control has the focus, so even on the Previous button it
    // does not search backward; a click or Space there does.
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        if (!m_searchText->text().isEmpty())
            m_search.find(m_searchText->text(), true);
        return true;
    }
    return false;
}

bool SearchDialog::eventFilter(QObject* watched, QEvent* event) {
    // The dialog sees Enter and Escape before its controls do.
    if (event->type() == QEvent::KeyPress && handleKey(static_cast<QKeyEvent*>(event)->key()))
        return true;
    return QWidget::eventFilter(watched, event);
}

// closeDialog() clears its pointer before it calls close(), so a deactivation raised by that close
// no longer matches dialog() and starts no second one. Qt defers the deletion to the event loop,
// so the base class call at the end still has a live object.
bool SearchDialog::event(QEvent* event) {
    if (event->type() == QEvent::KeyPress && handleKey(static_cast<QKeyEvent*>(event)->key()))
        return true;
    // Leaving the dialog window closes it, as the Close button does.
    if (event->type() == QEvent::WindowDeactivate && m_search.dialog() == this)
        m_search.returnToEditor();
    return QWidget::event(event);
}

} // namespace vexlor
