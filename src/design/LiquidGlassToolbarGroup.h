#pragma once

#include <QWidget>

class QHBoxLayout;

namespace mv {

class WrappingRowLayout;

// Lays its content out in one horizontal row with the given spacing; no padding or background.
// A wrapping group keeps that row while it has the width for it, and goes on in rows below,
// each aligned to the trailing edge, where it has not: its buttons are then never cut.
class LiquidGlassToolbarGroup final : public QWidget {
    Q_OBJECT
public:
    enum class Flow { oneRow, wrapping };

    explicit LiquidGlassToolbarGroup(qreal spacing, QWidget* parent = nullptr, Flow flow = Flow::oneRow);
    void addWidget(QWidget* widget);
    // The row of a one-row group; none for a wrapping one.
    QHBoxLayout* rowLayout() const { return m_layout; }

private:
    QHBoxLayout* m_layout = nullptr;
    WrappingRowLayout* m_wrapping = nullptr;
};

} // namespace mv
