/*
 * Runs a small fixed-size colour dialog over a line editor. On opening it splits the editor's text
 * at the selection or caret, and the preview and the final insertion are both built from those
 * pieces. Pointer movement over the box changes only the swatch, a press also changes the box, and
 * a release makes the choice by redrawing the preview and storing the hex code in a hidden field.
 * Confirming reads that field, puts the remembered selection back, inserts the result and closes,
 * which also deletes the dialog.
 */
#include "colorpick.h"

#include "common/codepage.h"

#include "gui/colorpick/pickboxview.h"

#include <QApplication>
#include <QFont>
#include <QFrame>
#include <QGuiApplication>
#include <QIcon>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTextBlockFormat>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextEdit>

#include <algorithm>
#include <cmath>

namespace vexlor {

namespace {

// Fixed colours and pixel positions, so the layout does not follow the desktop theme. The preview
// spans x 32 to 261 of the 264 pixels and, at its smallest, y 262 to 275 of the 278.
const QColor kDialogBackground(224, 224, 224);
constexpr int kClientWidth = 264;
constexpr int kClientHeight = 278;
constexpr int kTickSize = 13;
// The preview's place: one line of Latin letters fits 13 pixels.
constexpr int kPreviewLeft = 32;
constexpr int kPreviewTop = 262;
constexpr int kPreviewWidth = 229;
constexpr int kPreviewHeight = 13;
// Where the colour box's frame ends, above the preview.
constexpr int kBoxBottom = 260;

QColor toQColor(ColorValue value) {
    const Rgb c = toRgb(value);
    return QColor(c.r, c.g, c.b);
}

// The tick is drawn in code on an opaque light grey square. Its three points must stay inside the
// 13-pixel pixmap with room for the 2-pixel pen.
QIcon tickIcon() {
    QPixmap tick(kTickSize, kTickSize);
    tick.fill(QColor(240, 240, 240));
    QPainter p(&tick);
    p.setPen(QPen(Qt::black, 2, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
    const QPoint stroke[] = {{2, 6}, {5, 9}, {10, 3}};
    p.drawPolyline(stroke, 3);
    return QIcon(tick);
}

// Coloured spots, as on a painter's palette.
QIcon spotsIcon() {
    QPixmap icon(32, 32);
    icon.fill(Qt::transparent);
    QPainter p(&icon);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(64, 64, 64), 1));
    const std::pair<QPoint, QColor> spots[] = {{{9, 9}, QColor(230, 30, 30)},
                                               {{22, 8}, QColor(250, 210, 0)},
                                               {{25, 20}, QColor(30, 170, 60)},
                                               {{14, 24}, QColor(30, 80, 230)},
                                               {{6, 18}, QColor(180, 40, 200)}};
    // Each point is the centre of a spot of radius 5, so centres must lie at least 5 pixels, plus
    // the outline, from the edges of the 32-pixel icon.
    for (const auto& [centre, color] : spots) {
        p.setBrush(color);
        p.drawEllipse(centre, 5, 5);
    }
    return QIcon(icon);
}

} // namespace

// The controls must exist before readEditor() fills the preview and the swatch, so that call comes
// last. The line editor is held by reference and must outlive the dialog.
ColorPick::ColorPick(QLineEdit& lineEdit, QWidget* parent)
    : QDialog(parent, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      m_lineEdit(lineEdit) {
    setObjectName(QStringLiteral("ColorPick"));
    // Closing the dialog deletes it, so holders need a guarded pointer such as QPointer.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral(" NPC Edit Color"));
    setWindowIcon(spotsIcon());
    setFixedSize(kClientWidth, kClientHeight);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, kDialogBackground);
    setPalette(palette);
    setAutoFillBackground(true);
    buildControls();

    // Centres on the parent's screen, or on the primary one without a parent. With 1920 × 1040
    // pixels available from (0, 0), the centres are (959, 519) and (131, 138), which puts the
    // dialog at (828, 381).
    QScreen* screen = parent != nullptr ? parent->screen() : QGuiApplication::primaryScreen();
    if (screen != nullptr)
        move(screen->availableGeometry().center() - rect().center());

    // Installed on the application rather than on each control, so key presses are seen whichever
    // child has the focus. eventFilter() must therefore sort out the events of other windows.
    qApp->installEventFilter(this);
    readEditor();
}

// The filter comes off before the base class destroys the child widgets, while this object is
// still a whole ColorPick.
ColorPick::~ColorPick() {
    qApp->removeEventFilter(this);
}

void ColorPick::buildControls() {
    m_okButton = new QPushButton(this);
    m_okButton->setObjectName(QStringLiteral("Command1"));
    m_okButton->setGeometry(4, 262, 15, 15);
    m_okButton->setIcon(tickIcon());
    m_okButton->setIconSize(QSize(kTickSize, kTickSize));
    // Enter is the dialog's, not a default button's.
    m_okButton->setAutoDefault(false);
    connect(m_okButton, &QPushButton::clicked, this, &ColorPick::confirm);

    m_boxView = new PickBoxView(this);
    m_boxView->setObjectName(QStringLiteral("picBigBox"));
    // The extra 4 pixels are the view's 2-pixel frame on both sides, which leaves exactly the pick
    // area inside it.
    m_boxView->setGeometry(2, 2, kPickAreaWidth + 4, kPickAreaHeight + 4);
    m_boxView->setPixels(m_box.pixels());
    connect(m_boxView, &PickBoxView::pressed, this, &ColorPick::onBoxPressed);
    connect(m_boxView, &PickBoxView::moved, this, &ColorPick::onBoxMoved);
    connect(m_boxView, &PickBoxView::released, this, &ColorPick::onBoxReleased);

    m_swatch = new QFrame(this);
    m_swatch->setObjectName(QStringLiteral("iPreview"));
    m_swatch->setGeometry(20, 264, 9, 9);
    m_swatch->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    m_swatch->setLineWidth(1);
    // Without this the panel would not paint its Window colour, which is what setSwatch() changes.
    m_swatch->setAutoFillBackground(true);
    m_swatch->setFocusPolicy(Qt::StrongFocus);

    m_preview = new QTextEdit(this);
    m_preview->setObjectName(QStringLiteral("RFF"));
    m_preview->setGeometry(kPreviewLeft, kPreviewTop, kPreviewWidth, kPreviewHeight);
    QFont font(QStringLiteral("Arial"));
    font.setPointSizeF(8.25);
    font.setBold(true);
    m_preview->setFont(font);
    m_preview->document()->setDefaultFont(font);
    // Qt's default document margin of 4 pixels would not leave room for a line of text in a
    // 13-pixel control.
    m_preview->document()->setDocumentMargin(0);
    m_preview->setFrameShape(QFrame::NoFrame);
    m_preview->setLineWrapMode(QTextEdit::NoWrap);
    m_preview->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_preview->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // A preview: what is typed there would be inserted nowhere.
    m_preview->setReadOnly(true);
    // Must follow setReadOnly(), which sets the interaction flags itself. This adds selection by
    // keyboard.
    m_preview->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    m_preview->setFocusPolicy(Qt::StrongFocus);

    // Never shown: it carries the hex code from onBoxReleased() to confirm(), and stays empty
    // until the first release.
    m_hexColor = new QLineEdit(this);
    m_hexColor->setObjectName(QStringLiteral("txtHexColor"));
    m_hexColor->setMaxLength(6);
    m_hexColor->setEnabled(false);
    m_hexColor->hide();

    setTabOrder(m_okButton, m_boxView);
    setTabOrder(m_boxView, m_swatch);
    setTabOrder(m_swatch, m_preview);
    m_okButton->setFocus();
}

// Splits before converting to UTF-8, because the editor's positions count UTF-16 units and not
// bytes. With "world" selected in "Hello world", start 6 and length 5 give "Hello ", "world" and
// an empty rest.
void ColorPick::readEditor() {
    const QString text = m_lineEdit.text();
    if (m_lineEdit.hasSelectedText()) {
        m_selectionStart = m_lineEdit.selectionStart();
        m_selectionLength = m_lineEdit.selectionLength();
    } else {
        // Without a selection the caret splits the text in two and the middle piece is empty.
        m_selectionStart = m_lineEdit.cursorPosition();
        m_selectionLength = 0;
    }
    m_texts = pickTexts(text.left(m_selectionStart).toStdString(),
                        text.mid(m_selectionStart, m_selectionLength).toStdString(),
                        text.mid(m_selectionStart + m_selectionLength).toStdString());
    showPreview(0);
    // The opening press at the top-left corner gives the swatch its first colour.
    onBoxPressed(QPointF(0, 0));
}

// Rebuilds the preview from the three pieces, with only the middle one in the picked colour.
// Centring and fitting come after the text, since the height depends on the line it makes.
void ColorPick::showPreview(ColorValue color) {
    m_preview->clear();
    appendPreviewRun(fromUtf8(m_texts.textBefore), 0);
    appendPreviewRun(fromUtf8(m_texts.textSelected), color);
    appendPreviewRun(fromUtf8(m_texts.textAfter), 0);
    QTextCursor cursor = m_preview->textCursor();
    QTextBlockFormat centred = cursor.blockFormat();
    centred.setAlignment(Qt::AlignHCenter);
    cursor.setBlockFormat(centred);
    fitPreview();
}

// Thai vowels and tone marks stand above and below the Latin letters, and the font that draws
// them has a taller line: the preview takes the height of the line its text makes, within the
// dialog's size, so that it never scrolls a part of the line out of sight.
void ColorPick::fitPreview() {
    const int line = static_cast<int>(std::ceil(m_preview->document()->size().height()));
    // The height stays between 13 and 278 - 260 = 18 pixels. A line of 16 keeps the top at 262,
    // one of 17 moves it up to 261, and one of 18 or more gets 18 pixels at 260.
    const int height = std::clamp(line, kPreviewHeight, kClientHeight - kBoxBottom);
    const int top = std::min(kPreviewTop, kClientHeight - height);
    m_preview->setGeometry(kPreviewLeft, top, kPreviewWidth, height);
    m_preview->verticalScrollBar()->setValue(0);
}

// textCursor() returns a copy, so the moved cursor is handed back. The next run then continues
// after this one.
void ColorPick::appendPreviewRun(const QString& text, ColorValue color) {
    QTextCursor cursor = m_preview->textCursor();
    QTextCharFormat format = cursor.charFormat();
    format.setForeground(toQColor(color));
    cursor.insertText(text, format);
    m_preview->setTextCursor(cursor);
}

void ColorPick::setSwatch(ColorValue color) {
    QPalette palette = m_swatch->palette();
    palette.setColor(QPalette::Window, toQColor(color));
    m_swatch->setPalette(palette);
}

// A drag can leave the box while the button is held, so the point is clamped before its colour is
// looked up. The box itself does not change here.
void ColorPick::onBoxMoved(QPointF point) {
    setSwatch(colorUnderPoint(clampToPickArea(point.x(), point.y())));
}

// The press may change what the box shows, so its pixels are copied to the view again. The preview
// and the hex code wait for the release.
void ColorPick::onBoxPressed(QPointF point) {
    setSwatch(m_box.press(point.x(), point.y()));
    m_boxView->setPixels(m_box.pixels());
}

// Only here does a colour become the one that confirm() will use, so preview and hex field are
// updated together.
void ColorPick::onBoxReleased(QPointF point) {
    const PickBox::Pick pick = m_box.release(point.x(), point.y());
    showPreview(pick.color);
    m_hexColor->setText(fromUtf8(colorToHexCode(pick.color)));
    m_boxView->setPixels(m_box.pixels());
}

// Without an insertion the editor is left as it was, but the dialog closes all the same.
void ColorPick::confirm() {
    const std::optional<std::string> insertion = confirmedText(m_texts, m_hexColor->text().toStdString());
    if (insertion) {
        // The selection the preview was made from, whatever focus changes did to it since.
        if (m_selectionLength > 0)
            m_lineEdit.setSelection(m_selectionStart, m_selectionLength);
        else
            m_lineEdit.setCursorPosition(m_selectionStart);
        // insert() replaces the selection restored above, or adds at the caret when there was
        // none.
        m_lineEdit.insert(fromUtf8(*insertion));
    }
    // Qt defers the deletion that follows a close, so eventFilter() can still return through this
    // object.
    close();
}

// Windows shows a tool window without activating it, so the keyboard stayed with the main
// window, which the modal picker blocks: Enter and Escape went nowhere until the picker was
// clicked. The picker takes the keyboard as it opens, as it does on other systems.
void ColorPick::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    activateWindow();
}

bool ColorPick::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        // The application filter also sees objects that are not widgets, such as window handles,
        // and widgets of other windows. Both pass through untouched.
        auto* widget = qobject_cast<QWidget*>(watched);
        if (widget != nullptr && widget->window() == this) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                confirm();
                // Returning true consumes the key, so neither the focused control nor QDialog
                // handles it a second time.
                return true;
            }
            if (key == Qt::Key_Escape) {
                close();
                return true;
            }
        }
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace vexlor
