/*
 * Hosts a ControlCenterView that fills the widget with no margins, built from the runtime's store,
 * panel manager, desktop services, commands and design environment. The view's selected tab is
 * bound to the runtime's getter, setter and change signal, and its pages come from
 * makeControlCenterPage. pageList only forwards to the view.
 */
#include "desktop/app/ControlCenterHostView.h"

#include "desktop/controlcenter/ControlCenterPages.h"
#include "desktop/controlcenter/ControlCenterView.h"
#include "desktop/app/MorvanteelAppRuntime.h"

#include <QVBoxLayout>

namespace mv {

ControlCenterHostView::ControlCenterHostView(MorvanteelAppRuntime& runtime, QWidget* parent)
    : QWidget(parent)
{
    m_view = new ControlCenterView(runtime.store(), runtime.panelManager(), runtime.desktopServices(),
                                   bindControlCenterTab(&runtime, &MorvanteelAppRuntime::controlCenterTab,
                                                        &MorvanteelAppRuntime::setControlCenterTab,
                                                        &MorvanteelAppRuntime::controlCenterTabChanged),
                                   runtime.commands(), runtime.designEnvironment(), &makeControlCenterPage, this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_view);
}

QListWidget* ControlCenterHostView::pageList() const
{
    return m_view->pageList();
}

} // namespace mv
