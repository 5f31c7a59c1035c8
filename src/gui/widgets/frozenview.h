#pragma once

#include <QWidget>

namespace vexlor {

// Keeps a widget from repainting for the length of a scope, and shows it again on every path
// out: a long scan moves the caret many times, and none of that should be painted.
class FrozenView final {
public:
    explicit FrozenView(QWidget& view) : m_view(view), m_was(view.updatesEnabled()) { m_view.setUpdatesEnabled(false); }
    ~FrozenView() { m_view.setUpdatesEnabled(m_was); }
    FrozenView(const FrozenView&) = delete;
    FrozenView& operator=(const FrozenView&) = delete;

private:
    QWidget& m_view;
    bool m_was;
};

} // namespace vexlor
