/*
 * Sets up the dry-run plan list as a frameless, display-only list view whose rows are painted by
 * the plan delegate and repainted whenever the design environment changes.
 */
#include "desktop/controlcenter/DryRunPlanListView.h"

#include "desktop/controlcenter/DryRunPlanDelegate.h"

namespace mv {

DryRunPlanListView::DryRunPlanListView(DesignEnvironment& environment, QWidget* parent)
    : QListView(parent)
{
    setObjectName(QStringLiteral("planList"));
    setFrameShape(QFrame::NoFrame);
    // Lets the view size every row from one, which matches the delegate's single row height.
    setUniformItemSizes(true);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setSelectionMode(QAbstractItemView::NoSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setFocusPolicy(Qt::NoFocus);
    viewport()->setAutoFillBackground(false);
    setItemDelegate(new DryRunPlanDelegate(environment, this));
    connect(&environment, &DesignEnvironment::changed, viewport(), qOverload<>(&QWidget::update));
}

} // namespace mv
