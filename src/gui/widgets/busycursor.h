#pragma once

#include <QApplication>
#include <QCursor>

namespace vexlor {

// The busy pointer for the length of a scope, restored on every path out of it.
class BusyCursor final {
public:
    BusyCursor() { QApplication::setOverrideCursor(QCursor(Qt::WaitCursor)); }
    ~BusyCursor() { QApplication::restoreOverrideCursor(); }
    BusyCursor(const BusyCursor&) = delete;
    BusyCursor& operator=(const BusyCursor&) = delete;
};

} // namespace vexlor
