#include "desktop/app/StatusBarMenuController.h"

#include "core/store/MorvanteelStore.h"
#include "design/AppIcon.h"
#include "design/MenuItemText.h"
#include "desktop/commands/DesktopCommands.h"
#include "desktop/panels/DesktopPanelManager.h"
#include "platform/gui/TrayHostWatch.h"

#include <QAction>
#include <QCursor>
#include <QHash>
#include <QMenu>
#include <QSystemTrayIcon>

namespace mv {

namespace {

// Marks the submenus this controller made inside a menu, so a rebuild can drop them: clearing a
// menu removes its actions but leaves the submenus behind as children.
constexpr const char* ownSubmenuProperty = "mvStatusSubmenu";

// The entries that follow the store, found again by name when it changes.
constexpr const char* headerActionName = "mvStatusHeader";
constexpr const char* workspaceMenuName = "mvStatusWorkspaces";
constexpr const char* peekActionName = "mvStatusPeek";
constexpr const char* curtainActionName = "mvStatusCurtain";
constexpr const char* lockActionName = "mvStatusLock";
constexpr const char* expandAllActionName = "mvStatusExpandAll";
constexpr const char* undoActionName = "mvStatusUndo";

} // namespace

StatusBarMenuController::StatusBarMenuController(MorvanteelStore& store, DesktopPanelManager& panelManager,
                                                 DesktopCommands& commands, TrayAvailability trayAvailability,
                                                 QObject* parent)
    : QObject(parent)
    , m_store(store)
    , m_panelManager(panelManager)
    , m_commands(commands)
    , m_trayAvailability(std::move(trayAvailability))
    , m_trayHosts(new platform::TrayHostWatch(this))
{
    if (!m_trayAvailability) {
        m_trayAvailability = [this] { return m_trayHosts && m_trayHosts->isTrayAvailable(); };
    }
    if (createTrayIconIfAvailable())
        return;
    // A panel with its tray may start after us (a slow session, a panel restarted).
    connect(m_trayHosts, &platform::TrayHostWatch::hostsChanged, this, &StatusBarMenuController::trayHostsChanged);
}

void StatusBarMenuController::trayHostsChanged()
{
    createTrayIconIfAvailable();
}

bool StatusBarMenuController::createTrayIconIfAvailable()
{
    if (m_trayIcon)
        return true;
    if (!m_trayAvailability())
        return false;

    m_menu = std::make_unique<QMenu>();
    // Full from the start and kept current: a StatusNotifier host reads the exported menu over
    // D-Bus without ever opening it here, so it must never wait for an opening to be filled.
    populateMenu(*m_menu);
    const auto follow = [this] {
        if (m_menu)
            updateMenu(*m_menu);
    };
    connect(&m_store, &MorvanteelStore::workspacesChanged, this, follow);
    connect(&m_store, &MorvanteelStore::activeWorkspaceIDChanged, this, follow);
    connect(&m_store, &MorvanteelStore::preferencesChanged, this, follow);
    connect(&m_store, &MorvanteelStore::undoStackChanged, this, follow);

    m_trayIcon = std::make_unique<QSystemTrayIcon>(statusIcon());
    m_trayIcon->setToolTip(toolTip);
    m_trayIcon->setContextMenu(m_menu.get());
    // Most trays open the context menu on a right click only; a left click opens it too.
    connect(m_trayIcon.get(), &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        if (reason == QSystemTrayIcon::Trigger && m_menu && !m_menu->isVisible())
            m_menu->popup(QCursor::pos());
    });
    m_trayIcon->show();
    // Qt follows the host from here on, a restarted one included.
    if (m_trayHosts) {
        m_trayHosts->disconnect(this);
        m_trayHosts->deleteLater(); // perhaps in the middle of telling us
        m_trayHosts = nullptr;
    }
    Q_EMIT trayIconCreated();
    return true;
}

StatusBarMenuController::~StatusBarMenuController()
{
    // The item lets go of its menu before the menu goes.
    m_trayIcon.reset();
    m_menu.reset();
}

void StatusBarMenuController::populateMenu(QMenu& menu)
{
    QList<QMenu*> oldSubmenus;
    for (QAction* action : menu.actions()) {
        QMenu* submenu = action->menu();
        if (submenu && submenu->parent() == &menu && submenu->property(ownSubmenuProperty).toBool())
            oldSubmenus.append(submenu);
    }
    // The undo entry is kept while the stack is empty, out of the menu; clear() would miss it.
    delete menu.findChild<QAction*>(QLatin1String(undoActionName), Qt::FindDirectChildrenOnly);
    menu.clear();
    qDeleteAll(oldSubmenus);

    const auto addAction = [this](QMenu& target, const QString& text, void (StatusBarMenuController::*handler)(),
                                  const QKeySequence& shortcut = {}) {
        QAction* action = target.addAction(text);
        action->setShortcut(shortcut);
        connect(action, &QAction::triggered, this, [this, handler] { (this->*handler)(); });
        return action;
    };
    const auto addToggle = [&](const char* name, const QString& text, void (StatusBarMenuController::*handler)(),
                               const QKeySequence& shortcut = {}) {
        QAction* action = addAction(menu, text, handler, shortcut);
        action->setObjectName(QLatin1String(name));
        action->setCheckable(true);
        return action;
    };

    QAction* header = menu.addAction(QString());
    header->setObjectName(QLatin1String(headerActionName));
    header->setEnabled(false);
    menu.addSeparator();

    auto* workspaces = new QMenu(QStringLiteral("切换工作区"), &menu);
    workspaces->setObjectName(QLatin1String(workspaceMenuName));
    workspaces->setProperty(ownSubmenuProperty, true);
    menu.addMenu(workspaces);

    // A key another program holds is not promised.
    const auto hotKey = [this](HotKeyRouter::HotKeyID id, QKeyCombination key) {
        return m_panelManager.hotKeys().isHeldElsewhere(id) ? QKeySequence() : QKeySequence(key);
    };
    addToggle(peekActionName, QStringLiteral("Peek 桌面透视"), &StatusBarMenuController::handleTogglePeek,
              hotKey(HotKeyRouter::peekHotKey, Qt::ALT | Qt::Key_Space));
    addToggle(curtainActionName, QStringLiteral("快速隐藏桌面围栏"), &StatusBarMenuController::handleToggleQuickHide,
              hotKey(HotKeyRouter::curtainHotKey, Qt::ALT | Qt::Key_H));
    addAction(menu, QStringLiteral("打开 SpotSearch 检索"), &StatusBarMenuController::handleOpenSpotSearch,
              hotKey(HotKeyRouter::spotSearchHotKey, Qt::META | Qt::Key_K));
    addAction(menu, QStringLiteral("智能整理规则 (Dry-Run 预演)…"), &StatusBarMenuController::handleOpenSmartTidy);
    menu.addSeparator();

    addToggle(lockActionName, QStringLiteral("锁定全部围栏布局"), &StatusBarMenuController::handleToggleLayoutLock);
    addAction(menu, QStringLiteral("全部卷起为胶囊"), &StatusBarMenuController::handleRollUpAll);
    addAction(menu, QStringLiteral("全部展开"), &StatusBarMenuController::handleExpandAll)
        ->setObjectName(QLatin1String(expandAllActionName));
    QAction* undo = addAction(menu, QString(), &StatusBarMenuController::handleUndoFileMove,
                              QKeySequence(Qt::CTRL | Qt::Key_Z));
    undo->setObjectName(QLatin1String(undoActionName));
    menu.addSeparator();

    addAction(menu, QStringLiteral("打开控制中心工作室…"), &StatusBarMenuController::handleOpenControlCenter,
              QKeySequence(Qt::CTRL | Qt::Key_Comma));
    addAction(menu, QStringLiteral("退出 Morvanteel"), &StatusBarMenuController::handleQuit,
              QKeySequence(Qt::CTRL | Qt::Key_Q));

    updateMenu(menu);
}

void StatusBarMenuController::updateMenu(QMenu& menu)
{
    const auto own = [&menu](const char* name) {
        return menu.findChild<QAction*>(QLatin1String(name), Qt::FindDirectChildrenOnly);
    };
    QAction* header = own(headerActionName);
    auto* workspaces = menu.findChild<QMenu*>(QLatin1String(workspaceMenuName), Qt::FindDirectChildrenOnly);
    QAction* undo = own(undoActionName);
    QAction* expandAll = own(expandAllActionName);
    if (!header || !workspaces || !undo || !expandAll)
        return; // not a menu this controller filled

    const std::optional<WorkspaceProfile> active = m_store.activeWorkspace();
    header->setText(QStringLiteral("Morvanteel · ") + (active ? menuItemText(active->name) : QStringLiteral("工作区")));

    // The workspaces keyed by id: an entry stays while its workspace does, only moved, renamed
    // or re-checked, so a host that holds the menu's layout sees just what changed.
    QHash<QUuid, QAction*> existing;
    for (QAction* action : workspaces->actions())
        existing.insert(action->data().value<QUuid>(), action);
    const QList<WorkspaceProfile> profiles = m_store.workspaces();
    QList<QAction*> wanted;
    for (const WorkspaceProfile& workspace : profiles) {
        QAction* action = existing.take(workspace.id);
        if (!action) {
            action = new QAction(workspaces);
            action->setData(QVariant::fromValue(workspace.id));
            action->setCheckable(true);
            connect(action, &QAction::triggered, this, [this, action] { handleSwitchWorkspace(action->data()); });
        }
        action->setText(menuItemText(workspace.name));
        action->setChecked(workspace.id == m_store.activeWorkspaceID());
        wanted.append(action);
    }
    qDeleteAll(existing);
    for (qsizetype i = 0; i < wanted.size(); ++i) {
        const QList<QAction*> shown = workspaces->actions();
        if (shown.value(i) == wanted[i])
            continue;
        workspaces->removeAction(wanted[i]);
        workspaces->insertAction(workspaces->actions().value(i), wanted[i]);
    }

    const GlobalPreferences& preferences = m_store.preferences();
    own(peekActionName)->setChecked(preferences.isPeekActive);
    own(curtainActionName)->setChecked(preferences.isDesktopCurtainHidden);
    own(lockActionName)->setChecked(preferences.isLayoutLocked);

    // The undo entry is in the menu only while there is something to undo, just after the
    // expanding entry.
    const bool canUndo = !m_store.undoStack().isEmpty();
    if (canUndo)
        undo->setText(QStringLiteral("撤销：") + menuItemText(m_store.undoStack().last().label));
    const QList<QAction*> actions = menu.actions();
    const bool shown = actions.contains(undo);
    if (canUndo && !shown) {
        menu.insertAction(actions.value(actions.indexOf(expandAll) + 1), undo);
    } else if (!canUndo && shown) {
        menu.removeAction(undo);
    }
}

QIcon StatusBarMenuController::statusIcon()
{
    // The program's own icon, not a theme's: the tray shows the same fence as the menus.
    return appicon::icon();
}

void StatusBarMenuController::handleSwitchWorkspace(const QVariant& representedObject)
{
    if (representedObject.metaType() != QMetaType::fromType<QUuid>())
        return;
    m_store.switchWorkspace(representedObject.value<QUuid>());
}

void StatusBarMenuController::handleTogglePeek()
{
    m_store.togglePeek();
}

void StatusBarMenuController::handleToggleQuickHide()
{
    m_store.toggleDesktopCurtain();
}

void StatusBarMenuController::handleOpenSpotSearch()
{
    m_commands.showSpotSearch();
}

void StatusBarMenuController::handleOpenSmartTidy()
{
    m_commands.openControlCenter(ControlCenterTab::smartRules);
}

void StatusBarMenuController::handleToggleLayoutLock()
{
    m_store.toggleGlobalLayoutLock();
}

void StatusBarMenuController::handleRollUpAll()
{
    m_panelManager.rollUpAllFences();
}

void StatusBarMenuController::handleExpandAll()
{
    m_panelManager.expandAllFences();
}

void StatusBarMenuController::handleUndoFileMove()
{
    // A refused undo reports itself through the store's status message.
    static_cast<void>(m_store.undoLastFileOperation());
}

void StatusBarMenuController::handleOpenControlCenter()
{
    m_commands.openControlCenter();
}

void StatusBarMenuController::handleQuit()
{
    m_commands.quit();
}

} // namespace mv
