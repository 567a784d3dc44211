#include "desktop/app/MorvanteelAppRuntime.h"

#include "core/store/MorvanteelStore.h"
#include "design/DesignEnvironment.h"
#include "design/GlassStyle.h"
#include "design/SchemePalette.h"
#include "desktop/preview/QuickLookPresenter.h"
#include "desktop/app/ControlCenterHostView.h"
#include "desktop/app/DeepLinkHandler.h"
#include "desktop/panels/DesktopPanelManager.h"
#include "desktop/panels/PanelGeometry.h"
#include "desktop/spotsearch/SpotSearchWindowController.h"
#include "desktop/app/StatusBarMenuController.h"
#include "platform/gui/DesktopColorScheme.h"
#include "platform/gui/FileTrash.h"
#include "platform/gui/SystemDesktopServices.h"
#include "platform/gui/WindowGlass.h"
#include "platform/gui/WindowRest.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace mv {

namespace {

std::optional<ColorScheme> colorSchemeOf(platform::DesktopColorScheme::Preference preference)
{
    switch (preference) {
    case platform::DesktopColorScheme::Preference::light:
        return ColorScheme::light;
    case platform::DesktopColorScheme::Preference::dark:
        return ColorScheme::dark;
    case platform::DesktopColorScheme::Preference::none:
        break;
    }
    return std::nullopt;
}

std::unique_ptr<ApplicationSchemePalette> paletteFollowing(const platform::DesktopColorScheme& desktop)
{
    auto palette = std::make_unique<ApplicationSchemePalette>();
    palette->follow(colorSchemeOf(desktop.preference()));
    return palette;
}

std::unique_ptr<DesignEnvironment> environmentFollowingDesktop()
{
    auto environment = std::make_unique<DesignEnvironment>();
    environment->followDesktop();
    return environment;
}

} // namespace

ControlCenterWindowController::ControlCenterWindowController(MorvanteelAppRuntime& runtime)
    : m_runtime(runtime)
{
}

ControlCenterWindowController::~ControlCenterWindowController()
{
    delete m_window.data();
}

void ControlCenterWindowController::show(std::optional<ControlCenterTab> tab)
{
    if (tab)
        m_runtime.setControlCenterTab(*tab);
    if (!m_window) {
        auto* window = new ControlCenterHostView(m_runtime);
        window->setWindowTitle(QStringLiteral("Morvanteel 控制中心"));
        // The window's own least size, unless the control center in it needs more: a window
        // smaller than its content would cut the content off at its edges.
        window->setMinimumSize(QSize(920, 600).expandedTo(window->minimumSizeHint()));
        window->resize(1080, 700);
        // Centred once, at creation; later showings keep the frame the user gave it.
        if (const QScreen* screen = QGuiApplication::primaryScreen()) {
            QRect frame(QPoint(), window->size());
            frame.moveCenter(screen->availableGeometry().center());
            window->move(frame.topLeft());
        }
        // Mostly left open behind other windows: at rest it keeps no copy of its pixels.
        new platform::WindowRest(*window);
        m_window = window;
    }
    m_window->show();
    m_window->raise();
    m_window->activateWindow();
}

namespace {

// What the program's store takes from the desktop: the primary screen's work area (on X11 it
// follows _NET_WORKAREA), read when the demo seed is laid out, at a first start or a reset, so
// that the demo fences keep off the desktop's own icons; and the trash, for redoing a trash.
StoreEnvironment desktopStoreEnvironment()
{
    StoreEnvironment environment;
    environment.seedWorkArea = []() -> std::optional<FenceFrameRect> {
        const QScreen* primary = QGuiApplication::primaryScreen();
        if (!primary)
            return std::nullopt;
        return panelgeometry::screenArea(*primary, primary->geometry()).visibleFrame;
    };
    environment.trash = std::make_shared<platform::FreedesktopTrash>();
    return environment;
}

} // namespace

MorvanteelAppRuntime::MorvanteelAppRuntime(FirstShow firstShow)
    : MorvanteelAppRuntime(
          std::make_unique<MorvanteelStore>(StoreLocations{}, Seeding::enabled, desktopStoreEnvironment()), firstShow)
{
}

MorvanteelAppRuntime::MorvanteelAppRuntime(std::unique_ptr<MorvanteelStore> store, FirstShow firstShow)
    : m_store(std::move(store))
    , m_commands(std::make_unique<DesktopCommands>())
    , m_desktopServices(std::make_unique<platform::SystemDesktopServices>())
    , m_desktopColorScheme(std::make_unique<platform::DesktopColorScheme>())
    , m_schemePalette(paletteFollowing(*m_desktopColorScheme))
    , m_designEnvironment(environmentFollowingDesktop())
    , m_quickLookPresenter(std::make_unique<QuickLookPresenter>(*m_desktopServices, *m_designEnvironment))
    , m_panelManager(std::make_unique<DesktopPanelManager>(
          *m_store, *m_commands, *m_desktopServices, *m_designEnvironment, DesktopPanelManager::ContentFactory(), nullptr,
          firstShow == FirstShow::atStart ? DesktopPanelManager::FirstShow::held : DesktopPanelManager::FirstShow::asMade))
    , m_spotSearchController(std::make_unique<SpotSearchWindowController>(
          *m_store, *m_panelManager, *m_commands, *m_desktopServices, *m_designEnvironment))
    , m_deepLinks(std::make_unique<DeepLinkHandler>(*m_store, *m_panelManager, *m_commands, *m_desktopServices))
{
    connect(m_desktopColorScheme.get(), &platform::DesktopColorScheme::preferenceChanged, this,
            &MorvanteelAppRuntime::followDesktopColorScheme);
    // The tray's and the fences' menus: rounded glass windows, shaped where no compositor runs.
    platform::installRoundedMenuGlass(GlassStyle::menuCornerRadius);
    connectCommands();
    if (QCoreApplication* application = QCoreApplication::instance())
        connect(application, &QCoreApplication::aboutToQuit, this, &MorvanteelAppRuntime::flushSaves);
}

MorvanteelAppRuntime::~MorvanteelAppRuntime()
{
    flushSaves();
    // The windows go before the manager and the store they read.
    m_deepLinks.reset();
    m_statusBarController.reset();
    m_spotSearchController.reset();
    m_controlCenterController.reset();
    m_panelManager.reset();
    // The preview after everything that shows files in it.
    m_quickLookPresenter.reset();
}

void MorvanteelAppRuntime::connectCommands()
{
    DesktopCommands* commands = m_commands.get();
    connect(commands, &DesktopCommands::controlCenterRequested, this,
            [this](std::optional<ControlCenterTab> tab) { controlCenterController().show(tab); });
    connect(commands, &DesktopCommands::spotSearchRequested, m_spotSearchController.get(),
            &SpotSearchWindowController::show);
    connect(commands, &DesktopCommands::spotSearchToggleRequested, m_spotSearchController.get(),
            &SpotSearchWindowController::toggle);
    QuickLookPresenter* preview = m_quickLookPresenter.get();
    connect(commands, &DesktopCommands::previewToggleRequested, preview,
            [preview](const QUrl& url) { preview->togglePreview(url); });
    connect(commands, &DesktopCommands::previewRequested, preview, [preview](const QUrl& url, const QString& title) {
        preview->present(url, title.isEmpty() ? std::nullopt : std::optional(title));
    });
    connect(commands, &DesktopCommands::deepLinkRequested, this, &MorvanteelAppRuntime::handleDeepLinkURL);
    connect(commands, &DesktopCommands::quitRequested, this, &MorvanteelAppRuntime::quit);
}

void MorvanteelAppRuntime::followDesktopColorScheme()
{
    m_schemePalette->follow(colorSchemeOf(m_desktopColorScheme->preference()));
}

void MorvanteelAppRuntime::setControlCenterTab(ControlCenterTab tab)
{
    if (m_controlCenterTab == tab)
        return;
    m_controlCenterTab = tab;
    Q_EMIT controlCenterTabChanged();
}

ControlCenterWindowController& MorvanteelAppRuntime::controlCenterController()
{
    if (!m_controlCenterController)
        m_controlCenterController = std::make_unique<ControlCenterWindowController>(*this);
    return *m_controlCenterController;
}

void MorvanteelAppRuntime::showSpotSearch()
{
    m_spotSearchController->show();
}

void MorvanteelAppRuntime::handleDeepLinkURL(const QUrl& url)
{
    m_deepLinks->handleDeepLinkURL(url);
}

void MorvanteelAppRuntime::handleDeepLinkURLs(const QStringList& urls)
{
    m_deepLinks->handleDeepLinkURLs(urls);
}

void MorvanteelAppRuntime::reopen()
{
    controlCenterController().show();
}

void MorvanteelAppRuntime::quit()
{
    flushSaves();
    QCoreApplication::quit();
}

void MorvanteelAppRuntime::flushSaves()
{
    // A fence moved a moment before the end must not be lost with the timer.
    m_store->saveWaitingBurst();
    m_store->flushPendingSaves();
}

void MorvanteelAppRuntime::start()
{
    if (m_didStart)
        return;
    m_didStart = true;
    m_statusBarController = std::make_unique<StatusBarMenuController>(*m_store, *m_panelManager, *m_commands);
    m_panelManager->syncPanels(false);
    // The control center before the held panels: the window manager takes windows in the order
    // they are mapped, and its first paint, the costliest of all, is then done while the window
    // manager takes the fences.
    controlCenterController().show(ControlCenterTab::workspaces);
    m_panelManager->showHeldPanels();
}

} // namespace mv
