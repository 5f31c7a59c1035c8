#pragma once

#include "core/color/color.h"

#include <QFrame>
#include <QImage>

#include <vector>

namespace vexlor {

// The colour box on screen: a sunken frame round the drawing area, the ring pointer, and the
// pointer's press, moves and release in drawing-area pixels.
class PickBoxView final : public QFrame {
    Q_OBJECT

public:
    explicit PickBoxView(QWidget* parent);

    // Shows a kPickAreaWidth × kPickAreaHeight surface.
    void setPixels(const std::vector<ColorValue>& pixels);
    const QImage& image() const { return m_image; }
    // Where a drawing-area point lies on this widget.
    QPoint widgetPoint(QPoint areaPoint) const;

signals:
    void pressed(QPointF point);
    void moved(QPointF point);
    void released(QPointF point);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QPointF areaPoint(const QMouseEvent* event) const;

    QImage m_image;
};

} // namespace vexlor
