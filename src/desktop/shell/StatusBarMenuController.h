#pragma once

#include <QIcon>
#include <QObject>
#include <QVariant>

#include <functional>
#include <memory>

class QMenu;
class QSystemTrayIcon;

namespace mv::platform {
class TrayHostWatch;
}

namespace mv {

class DesktopCommands;
class DesktopPanelManager;
class MorvanteelStore;

// The program's item in the system tray. Its menu gives the desktop controls without opening a
// window. It is filled when the item is made and follows the store in place as it changes, so
// titles, check marks and the undo entry are current whenever it opens, and a tray host that
// reads it over D-Bus finds it full without it ever having been opened. The store and the panels are reached directly; what
// belongs to the runtime (the control-center window, SpotSearch, quitting) through the
// program's commands.
//
// Without a system tray there is no item yet: the controller follows the desktop's tray hosts
// and makes the item once one has appeared, so a panel started after the program still gets
// it; nothing is asked meanwhile. Until then the control center (its Ctrl+Q and quit button)
// is the way out.
class StatusBarMenuController final : public QObject {
    Q_OBJECT

public:
    // Whether the desktop offers a system tray, asked at the start and whenever a tray host came
    // or went; unless replaced, a host is known (platform::TrayHostWatch) and Qt can use it.
    using TrayAvailability = std::function<bool()>;

    static inline const QString symbolName = QStringLiteral("square.grid.2x2.topleft.filled");
    static inline const QString toolTip = QStringLiteral("Morvanteel 澄栩围栏");

    // Shows the item at once when there is a tray, else as soon as one appears.
    StatusBarMenuController(MorvanteelStore& store, DesktopPanelManager& panelManager, DesktopCommands& commands,
                            TrayAvailability trayAvailability = {}, QObject* parent = nullptr);
    ~StatusBarMenuController() override;

    // False while the desktop has had no system tray: then there is no item and no menu.
    bool isTrayAvailable() const { return m_trayIcon != nullptr; }
    // The item and the menu it opens; null without a tray.
    QSystemTrayIcon* trayIcon() const { return m_trayIcon.get(); }
    QMenu* menu() const { return m_menu.get(); }

    // Empties `menu` and fills it from the store as it is now. The actions work on this
    // controller while it lives.
    void populateMenu(QMenu& menu);
    // Brings a menu filled by populateMenu up to the store's state in place: same entries,
    // workspaces kept by id. The tray's menu gets this on each change of the store.
    void updateMenu(QMenu& menu);

    // A tray host came or went: makes the item if there is a tray now. The desktop's tray
    // hosts are followed for this until the item exists.
    void trayHostsChanged();

    // The item's icon: the program's own.
    static QIcon statusIcon();

    // The menu's actions, each reading the store at the moment it runs.
    void handleSwitchWorkspace(const QVariant& representedObject);
    void handleTogglePeek();
    void handleToggleQuickHide();
    void handleOpenSpotSearch();
    void handleOpenSmartTidy();
    void handleToggleLayoutLock();
    void handleRollUpAll();
    void handleExpandAll();
    void handleUndoFileMove();
    void handleOpenControlCenter();
    void handleQuit();

Q_SIGNALS:
    // The item was made, at once or when a tray host appeared.
    void trayIconCreated();

private:
    // Makes the item if there is a tray now; true when it exists.
    bool createTrayIconIfAvailable();

    MorvanteelStore& m_store;
    DesktopPanelManager& m_panelManager;
    DesktopCommands& m_commands;
    TrayAvailability m_trayAvailability;
    // Until the item exists.
    platform::TrayHostWatch* m_trayHosts = nullptr;
    std::unique_ptr<QMenu> m_menu;
    std::unique_ptr<QSystemTrayIcon> m_trayIcon;
};

} // namespace mv
