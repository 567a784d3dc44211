/*
 * Turns URLs into links, dropping those fromURL rejects, and sends each kind to the store, the
 * panel manager or the commands. runItem looks up the item in its fence. A missing fence or item
 * reveals the fence instead. Launching hands nested link URLs back to handleDeepLinkURL, and
 * m_isRunningItem blocks a second item run during that launch.
 */
#include "desktop/shell/DeepLinkHandler.h"

#include "core/models/DeepLink.h"
#include "core/store/MorvanteelStore.h"
#include "desktop/commands/DesktopCommands.h"
#include "desktop/shell/DesktopPanelManager.h"

#include <QScopedValueRollback>

namespace mv {

DeepLinkHandler::DeepLinkHandler(MorvanteelStore& store, DesktopPanelManager& panelManager,
                                 DesktopCommands& commands, platform::DesktopServices& services)
    : m_store(store)
    , m_panelManager(panelManager)
    , m_commands(commands)
    , m_services(services)
{
}

void DeepLinkHandler::handleDeepLinkURL(const QUrl& url)
{
    if (const auto link = MorvanteelDeepLink::fromURL(url))
        handleDeepLink(*link);
}

void DeepLinkHandler::handleDeepLinkURLs(const QStringList& urls)
{
    // In order; a URL that yields no link is skipped and the rest still run.
    for (const QString& url : urls)
        handleDeepLinkURL(QUrl(url));
}

void DeepLinkHandler::handleDeepLink(const MorvanteelDeepLink& link)
{
    if (const auto* open = link.as<MorvanteelDeepLink::OpenFence>()) {
        m_panelManager.revealFence(open->fenceID);
    } else if (const auto* workspace = link.as<MorvanteelDeepLink::SwitchWorkspace>()) {
        m_store.switchWorkspace(workspace->workspaceID);
    } else if (const auto* run = link.as<MorvanteelDeepLink::RunItem>()) {
        runItem(run->fenceID, run->itemID);
    } else if (const auto* task = link.as<MorvanteelDeepLink::ToggleTask>()) {
        m_store.toggleTask(task->taskID, task->fenceID);
    } else if (link.as<MorvanteelDeepLink::SpotSearch>()) {
        m_commands.showSpotSearch();
    } else if (link.as<MorvanteelDeepLink::SmartTidy>()) {
        // Only the page opens: the tidy itself is always planned and confirmed there.
        m_commands.openControlCenter(ControlCenterTab::smartRules);
    }
}

void DeepLinkHandler::runItem(const QUuid& fenceID, const QUuid& itemID)
{
    // A RunItem link reached from inside a launch returns here, so an item whose target runs an
    // item cannot recurse.
    if (m_isRunningItem)
        return;
    // The fence may be in any workspace; opening its item does not switch to it.
    const auto fence = m_store.fence(fenceID);
    const std::optional<FenceItem> item = fence ? fenceItem(*fence, itemID) : std::nullopt;
    // A missing fence and a missing item are handled alike: the fence is revealed.
    if (!item) {
        m_panelManager.revealFence(fenceID);
        return;
    }
    // The flag returns to false however the launch ends, including by an exception.
    const QScopedValueRollback running(m_isRunningItem, true);
    const CuratedLaunchOutcome outcome =
        launchCuratedItem(*item, m_store, m_services, [this](const QUrl& url) { handleDeepLinkURL(url); });
    // An item that cannot be opened shows its fence as well.
    if (outcome == CuratedLaunchOutcome::refused)
        m_panelManager.revealFence(fenceID);
}

} // namespace mv
