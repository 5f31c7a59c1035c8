#pragma once

#include <QWidget>
#include <QtMath>

namespace vexlor {

// Twips are 1/1440 inch; the window's layout is given in them.
inline constexpr int kTwipsPerInch = 1440;

inline int twipsToPixelsX(const QWidget& widget, int twips) {
    return qRound(twips * widget.logicalDpiX() / double(kTwipsPerInch));
}

inline int twipsToPixelsY(const QWidget& widget, int twips) {
    return qRound(twips * widget.logicalDpiY() / double(kTwipsPerInch));
}

} // namespace vexlor
