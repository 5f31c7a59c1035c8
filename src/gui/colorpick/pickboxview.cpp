#include "pickboxview.h"

#include "core/color/pickbox.h"

#include <QCursor>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>

#include <cstddef>

namespace vexlor {

namespace {

constexpr int kFrameWidth = 2;
constexpr int kRingSize = 15;

// A ring 15 pixels across, black outside and white inside, so that it shows on any colour;
// the hot spot is its centre.
QCursor ringCursor() {
    QPixmap ring(kRingSize, kRingSize);
    ring.fill(Qt::transparent);
    {
        QPainter p(&ring);
        p.setRenderHint(QPainter::Antialiasing, false);
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(Qt::black, 1));
        p.drawEllipse(0, 0, kRingSize - 1, kRingSize - 1);
        p.setPen(QPen(Qt::white, 1));
        p.drawEllipse(1, 1, kRingSize - 3, kRingSize - 3);
    }
    return QCursor(ring, kRingSize / 2, kRingSize / 2);
}

} // namespace

PickBoxView::PickBoxView(QWidget* parent)
    : QFrame(parent), m_image(kPickAreaWidth, kPickAreaHeight, QImage::Format_RGB32) {
    setFrameStyle(QFrame::Panel | QFrame::Sunken);
    setLineWidth(kFrameWidth);
    setFocusPolicy(Qt::StrongFocus);
    // Hovering without a button shows the colour under the pointer.
    setMouseTracking(true);
    setCursor(ringCursor());
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void PickBoxView::setPixels(const std::vector<ColorValue>& pixels) {
    for (int y = 0; y < kPickAreaHeight; ++y) {
        auto* line = reinterpret_cast<QRgb*>(m_image.scanLine(y));
        for (int x = 0; x < kPickAreaWidth; ++x) {
            const Rgb c = toRgb(pixels[static_cast<std::size_t>(y) * kPickAreaWidth + x]);
            line[x] = qRgb(c.r, c.g, c.b);
        }
    }
    update();
}

QPoint PickBoxView::widgetPoint(QPoint areaPoint) const {
    return areaPoint + contentsRect().topLeft();
}

void PickBoxView::paintEvent(QPaintEvent* event) {
    QFrame::paintEvent(event);
    QPainter p(this);
    p.drawImage(contentsRect().topLeft(), m_image);
}

QPointF PickBoxView::areaPoint(const QMouseEvent* event) const {
    return event->position() - QPointF(contentsRect().topLeft());
}

// The widget keeps the mouse from press to release, so a release outside still arrives here.
void PickBoxView::mousePressEvent(QMouseEvent* event) {
    emit pressed(areaPoint(event));
}

void PickBoxView::mouseMoveEvent(QMouseEvent* event) {
    emit moved(areaPoint(event));
}

void PickBoxView::mouseReleaseEvent(QMouseEvent* event) {
    emit released(areaPoint(event));
}

} // namespace vexlor
