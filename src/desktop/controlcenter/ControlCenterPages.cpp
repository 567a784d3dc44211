/*
 * Maps each control-center tab to the view that fills its page. Each view is passed only the
 * inputs it takes; the workspaces page receives the whole input set.
 */
#include "desktop/controlcenter/ControlCenterPages.h"

#include "desktop/controlcenter/AppearanceLabTabView.h"
#include "desktop/controlcenter/CompanionCanvasPreviewTabView.h"
#include "desktop/controlcenter/SmartRulesAndDryRunTabView.h"
#include "desktop/controlcenter/WorkspacesAndFencesTabView.h"

namespace mv {

QWidget* makeControlCenterPage(ControlCenterTab tab, const ControlCenterPageInputs& inputs)
{
    switch (tab) {
    case ControlCenterTab::workspaces:
        return new WorkspacesAndFencesTabView(inputs);
    case ControlCenterTab::smartRules:
        return new SmartRulesAndDryRunTabView(inputs.store, inputs.services, inputs.environment);
    case ControlCenterTab::appearance:
        return new AppearanceLabTabView(inputs.store, inputs.services, inputs.environment);
    case ControlCenterTab::companion:
        return new CompanionCanvasPreviewTabView(inputs.store, inputs.environment);
    }
    // A value outside the listed tabs gives no page.
    return nullptr;
}

} // namespace mv
