#pragma once

#include "desktop/content/CuratedItemLauncher.h"
#include "platform/gui/DesktopServices.h"

#include <QStringList>
#include <QUrl>
#include <QUuid>


namespace mv {

class DesktopCommands;
class DesktopPanelManager;
class MorvanteelDeepLink;
class MorvanteelStore;

// Carries out the program's own "morvanteel://" links, from other programs and from later
// launches: reveal a fence, switch workspace, open a quick-launch item, tick a task, show
// SpotSearch, open the smart-tidy page. Anything that is no such link is ignored without a
// word. Keeps no state beyond the item it is running.
class DeepLinkHandler final {
public:
    // SpotSearch (shown, never hidden) and the smart-rules page are asked for through
    // `commands`; a quick-launch item reaches the system through `services`
    // (launchCuratedItem).
    DeepLinkHandler(MorvanteelStore& store, DesktopPanelManager& panelManager, DesktopCommands& commands,
                    platform::DesktopServices& services);

    void handleDeepLinkURL(const QUrl& url);
    // Each link in turn, in the order given.
    void handleDeepLinkURLs(const QStringList& urls);
    void handleDeepLink(const MorvanteelDeepLink& link);

private:
    void runItem(const QUuid& fenceID, const QUuid& itemID);

    MorvanteelStore& m_store;
    DesktopPanelManager& m_panelManager;
    DesktopCommands& m_commands;
    platform::DesktopServices& m_services;
    // Set while an item runs: an item whose target runs an item (itself, say) goes no further.
    bool m_isRunningItem = false;
};

} // namespace mv
