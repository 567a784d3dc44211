/*
 * Hosts a ControlCenterView that fills the widget without margins. The view is wired to the
 * runtime's store, panel manager, desktop services and commands, and to a design environment of
 * its own that follows the desktop. The selected tab is read and written through the runtime's
 * controlCenterTab getter, setter and change signal.
 */
#include "desktop/shell/ControlCenterHostView.h"

#include "design/DesignEnvironment.h"
#include "desktop/controlcenter/ControlCenterPages.h"
#include "desktop/controlcenter/ControlCenterView.h"
#include "desktop/shell/MorvanteelAppRuntime.h"

#include <QVBoxLayout>

namespace mv {

ControlCenterHostView::ControlCenterHostView(MorvanteelAppRuntime& runtime, QWidget* parent)
    : QWidget(parent)
    , m_design(new DesignEnvironment(this))
{
    m_design->followDesktop();
    m_view = new ControlCenterView(runtime.store(), runtime.panelManager(), runtime.desktopServices(),
                                   bindControlCenterTab(&runtime, &MorvanteelAppRuntime::controlCenterTab,
                                                        &MorvanteelAppRuntime::setControlCenterTab,
                                                        &MorvanteelAppRuntime::controlCenterTabChanged),
                                   runtime.commands(), m_design, &makeControlCenterPage, this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_view);
}

// Forwards to the view, which the constructor always creates, so this never reads a null view.
QListWidget* ControlCenterHostView::pageList() const
{
    return m_view->pageList();
}

} // namespace mv
