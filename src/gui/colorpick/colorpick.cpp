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
    const std::pair<QPoint, QColor> spots[] = {{{9, 9}, QColor(230, 30, 30)},  {{22, 8}, QColor(250, 210, 0)},
                                               {{25, 20}, QColor(30, 170, 60)}, {{14, 24}, QColor(30, 80, 230)},
                                               {{6, 18}, QColor(180, 40, 200)}};
    for (const auto& [centre, color] : spots) {
        p.setBrush(color);
        p.drawEllipse(centre, 5, 5);
    }
    return QIcon(icon);
}

} // namespace

ColorPick::ColorPick(QLineEdit& EDT, QWidget* parent)
    : QDialog(parent, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      m_editor(EDT) {
    setObjectName(QStringLiteral("ColorPick"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral(" NPC Edit Color"));
    setWindowIcon(spotsIcon());
    setFixedSize(kClientWidth, kClientHeight);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, kDialogBackground);
    setPalette(palette);
    setAutoFillBackground(true);
    buildControls();

    QScreen* screen = parent != nullptr ? parent->screen() : QGuiApplication::primaryScreen();
    if (screen != nullptr)
        move(screen->availableGeometry().center() - rect().center());

    qApp->installEventFilter(this);
    Form_Load();
}

ColorPick::~ColorPick() {
    qApp->removeEventFilter(this);
}

void ColorPick::buildControls() {
    Command1 = new QPushButton(this);
    Command1->setObjectName(QStringLiteral("Command1"));
    Command1->setGeometry(4, 262, 15, 15);
    Command1->setIcon(tickIcon());
    Command1->setIconSize(QSize(kTickSize, kTickSize));
    // Enter is the dialog's, not a default button's.
    Command1->setAutoDefault(false);
    connect(Command1, &QPushButton::clicked, this, &ColorPick::Command1_Click);

    picBigBox = new PickBoxView(this);
    picBigBox->setObjectName(QStringLiteral("picBigBox"));
    picBigBox->setGeometry(2, 2, kPickAreaWidth + 4, kPickAreaHeight + 4);
    picBigBox->setPixels(m_box.pixels());
    connect(picBigBox, &PickBoxView::pressed, this, &ColorPick::picBigBox_MouseDown);
    connect(picBigBox, &PickBoxView::moved, this, &ColorPick::picBigBox_MouseMove);
    connect(picBigBox, &PickBoxView::released, this, &ColorPick::picBigBox_MouseUp);

    iPreview = new QFrame(this);
    iPreview->setObjectName(QStringLiteral("iPreview"));
    iPreview->setGeometry(20, 264, 9, 9);
    iPreview->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    iPreview->setLineWidth(1);
    iPreview->setAutoFillBackground(true);
    iPreview->setFocusPolicy(Qt::StrongFocus);

    RFF = new QTextEdit(this);
    RFF->setObjectName(QStringLiteral("RFF"));
    RFF->setGeometry(kPreviewLeft, kPreviewTop, kPreviewWidth, kPreviewHeight);
    QFont font(QStringLiteral("Arial"));
    font.setPointSizeF(8.25);
    font.setBold(true);
    RFF->setFont(font);
    RFF->document()->setDefaultFont(font);
    RFF->document()->setDocumentMargin(0);
    RFF->setFrameShape(QFrame::NoFrame);
    RFF->setLineWrapMode(QTextEdit::NoWrap);
    RFF->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    RFF->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // A preview: what is typed there would be inserted nowhere.
    RFF->setReadOnly(true);
    RFF->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    RFF->setFocusPolicy(Qt::StrongFocus);

    txtHexColor = new QLineEdit(this);
    txtHexColor->setObjectName(QStringLiteral("txtHexColor"));
    txtHexColor->setMaxLength(6);
    txtHexColor->setEnabled(false);
    txtHexColor->hide();

    setTabOrder(Command1, picBigBox);
    setTabOrder(picBigBox, iPreview);
    setTabOrder(iPreview, RFF);
    Command1->setFocus();
}

void ColorPick::Form_Load() {
    const QString text = m_editor.text();
    if (m_editor.hasSelectedText()) {
        m_selectionStart = m_editor.selectionStart();
        m_selectionLength = m_editor.selectionLength();
    } else {
        m_selectionStart = m_editor.cursorPosition();
        m_selectionLength = 0;
    }
    m_texts = pickTexts(text.left(m_selectionStart).toStdString(),
                        text.mid(m_selectionStart, m_selectionLength).toStdString(),
                        text.mid(m_selectionStart + m_selectionLength).toStdString());
    ShowPreview(0);
    // The opening press at the top-left corner gives the swatch its first colour.
    picBigBox_MouseDown(QPointF(0, 0));
}

void ColorPick::ShowPreview(ColorValue color) {
    RFF->clear();
    AppendPreviewRun(fromUtf8(m_texts.textBefore), 0);
    AppendPreviewRun(fromUtf8(m_texts.textSelected), color);
    AppendPreviewRun(fromUtf8(m_texts.textAfter), 0);
    QTextCursor cursor = RFF->textCursor();
    QTextBlockFormat centred = cursor.blockFormat();
    centred.setAlignment(Qt::AlignHCenter);
    cursor.setBlockFormat(centred);
    fitPreview();
}

// Thai vowels and tone marks stand above and below the Latin letters, and the font that draws
// them has a taller line: the preview takes the height of the line its text makes, within the
// dialog's size, so that it never scrolls a part of the line out of sight.
void ColorPick::fitPreview() {
    const int line = static_cast<int>(std::ceil(RFF->document()->size().height()));
    const int height = std::clamp(line, kPreviewHeight, kClientHeight - kBoxBottom);
    const int top = std::min(kPreviewTop, kClientHeight - height);
    RFF->setGeometry(kPreviewLeft, top, kPreviewWidth, height);
    RFF->verticalScrollBar()->setValue(0);
}

void ColorPick::AppendPreviewRun(const QString& text, ColorValue color) {
    QTextCursor cursor = RFF->textCursor();
    QTextCharFormat format = cursor.charFormat();
    format.setForeground(toQColor(color));
    cursor.insertText(text, format);
    RFF->setTextCursor(cursor);
}

void ColorPick::setSwatch(ColorValue color) {
    QPalette palette = iPreview->palette();
    palette.setColor(QPalette::Window, toQColor(color));
    iPreview->setPalette(palette);
}

void ColorPick::picBigBox_MouseMove(QPointF point) {
    setSwatch(colorUnderPoint(clampToPickArea(point.x(), point.y())));
}

void ColorPick::picBigBox_MouseDown(QPointF point) {
    setSwatch(m_box.press(point.x(), point.y()));
    picBigBox->setPixels(m_box.pixels());
}

void ColorPick::picBigBox_MouseUp(QPointF point) {
    const PickBox::Pick pick = m_box.release(point.x(), point.y());
    ShowPreview(pick.color);
    txtHexColor->setText(fromUtf8(colorToHexCode(pick.color)));
    picBigBox->setPixels(m_box.pixels());
}

void ColorPick::Command1_Click() {
    const std::optional<std::string> insertion = confirmedText(m_texts, txtHexColor->text().toStdString());
    if (insertion) {
        // The selection the preview was made from, whatever focus changes did to it since.
        if (m_selectionLength > 0)
            m_editor.setSelection(m_selectionStart, m_selectionLength);
        else
            m_editor.setCursorPosition(m_selectionStart);
        m_editor.insert(fromUtf8(*insertion));
    }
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
        auto* widget = qobject_cast<QWidget*>(watched);
        if (widget != nullptr && widget->window() == this) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                Command1_Click();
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
