/*
 * Owns the SpotSearch panel, built on the first show, and carries out what its view reports:
 * Escape, loss of key status and a chosen hit. show resets the view, places the panel and fades it
 * in. dismiss fades it out and hides it only when that fade finishes. While that fade-out runs,
 * m_isDismissing makes isVisible report false, so toggle shows the panel again instead of
 * dismissing it a second time. A chosen hit is handled by its category: most dismiss the panel,
 * tasks keep it open, and items are launched against the store's current data.
 */
#include "desktop/spotsearch/SpotSearchWindowController.h"

#include "core/models/DeepLink.h"
#include "core/store/MorvanteelStore.h"
#include "design/DesignEnvironment.h"
#include "desktop/commands/DesktopCommands.h"
#include "desktop/panels/DesktopPanelManager.h"
#include "desktop/spotsearch/SpotSearchHUDPanel.h"
#include "desktop/spotsearch/SpotSearchHUDView.h"
#include "platform/gui/WorkingScreen.h"

#include <QPropertyAnimation>
#include <QScreen>

#include <algorithm>
#include <cmath>

namespace mv {

SpotSearchWindowController::SpotSearchWindowController(MorvanteelStore& store, DesktopPanelManager& panelManager,
                                                       DesktopCommands& commands,
                                                       platform::DesktopServices& services,
                                                       DesignEnvironment& environment, QObject* parent)
    : QObject(parent)
    , m_store(store)
    , m_panelManager(panelManager)
    , m_commands(commands)
    , m_services(services)
    , m_environment(environment)
{
    // The placement source can be replaced; by default it is the available geometry of the working
    // screen.
    placementArea = &SpotSearchWindowController::mainScreenArea;
}

SpotSearchWindowController::~SpotSearchWindowController()
{
    // Stopping the fade first means no fade callback runs against a panel that is being destroyed.
    stopFade();
    m_panel.reset();
}

QPoint SpotSearchWindowController::panelOrigin(const QRect& area, const QSize& panelSize)
{
    // The panel is centred horizontally and placed 16% of the way down, but never less than 80
    // below the top. For a 1920 by 1080 area and a 640-wide panel this gives (640, 173); in a
    // 400-high area the top offset is 80.
    const double x = area.x() + area.width() / 2.0 - panelSize.width() / 2.0;
    const double top = area.y() + std::max(0.16 * area.height(), 80.0);
    return QPoint(int(std::lround(x)), int(std::lround(top)));
}

std::optional<QRect> SpotSearchWindowController::mainScreenArea()
{
    const QScreen* screen = platform::workingScreen();
    if (!screen)
        return std::nullopt;
    return screen->availableGeometry();
}

SpotSearchHUDPanel& SpotSearchWindowController::ensurePanel()
{
    if (m_panel)
        return *m_panel;
    m_panel = std::make_unique<SpotSearchHUDPanel>();
    // Every callback checks this guarded pointer, so a panel or view that outlives the controller
    // calls nothing.
    const QPointer<SpotSearchWindowController> self(this);
    m_panel->onEscapePressed = [self] {
        if (self)
            self->dismiss();
    };
    // Clicking elsewhere, or another window (the preview's, a fence's) becoming active.
    connect(m_panel.get(), &SpotSearchHUDPanel::resignedKey, this, &SpotSearchWindowController::dismiss);

    auto* view = new SpotSearchHUDView(m_store, m_commands, m_environment);
    view->setObjectName(QStringLiteral("spotSearchView"));
    view->onActivateResult = [self](const SpotSearchResult& result) {
        if (self)
            self->executeResult(result);
    };
    view->onDismiss = [self] {
        if (self)
            self->dismiss();
    };
    m_panel->setContentView(view);
    m_view = view;
    return *m_panel;
}

void SpotSearchWindowController::place()
{
    const std::optional<QRect> area = placementArea ? placementArea() : std::nullopt;
    // Without a screen the panel stays where it was.
    if (!area)
        return;
    m_panel->move(panelOrigin(*area, m_panel->size()));
}

void SpotSearchWindowController::show()
{
    SpotSearchHUDPanel& panel = ensurePanel();
    // A fade-out still running must not order the panel out after this showing.
    stopFade();
    m_isDismissing = false;
    // The view is reset before placement and the fade, so it shows an empty query from its first
    // frame.
    m_view->reset();
    place();
    // Setting the opacity to zero before showing keeps the panel from appearing fully opaque for a
    // frame before the fade starts.
    panel.setWindowOpacity(0.0);
    panel.show();
    panel.raise();
    panel.activateWindow();
    fadeTo(1.0, fadeInMs, false);
}

void SpotSearchWindowController::dismiss()
{
    // A hidden panel, or one already fading out, is left as it is. So Escape followed by loss of
    // key status does not restart the fade.
    if (!isVisible())
        return;
    fadeTo(0.0, fadeOutMs, true);
}

void SpotSearchWindowController::toggle()
{
    if (isVisible())
        dismiss();
    else
        show();
}

bool SpotSearchWindowController::isVisible() const
{
    return m_panel && m_panel->isVisible() && !m_isDismissing;
}

void SpotSearchWindowController::fadeTo(double alpha, int durationMs, bool orderOutWhenDone)
{
    stopFade();
    // No start value is set, so the fade runs from the current opacity. A fade-in cut short ends
    // up fading out from wherever it stopped.
    auto* animation = new QPropertyAnimation(m_panel.get(), QByteArrayLiteral("windowOpacity"), m_panel.get());
    animation->setDuration(durationMs);
    animation->setEndValue(alpha);
    m_isDismissing = orderOutWhenDone;
    if (orderOutWhenDone) {
        connect(animation, &QAbstractAnimation::finished, this, [this, animation] {
            // The handler does nothing if the animation was replaced, or if show cleared
            // m_isDismissing in the meantime.
            if (m_fade != animation || !m_isDismissing)
                return;
            m_fade = nullptr;
            // Still going while it hides: the loss of key status that hiding brings must not
            // start another fade.
            m_panel->hide();
            m_panel->setWindowOpacity(1.0);
            m_isDismissing = false;
        });
    }
    m_fade = animation;
    // The animation deletes itself when it finishes or is stopped.
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}

void SpotSearchWindowController::stopFade()
{
    if (QPropertyAnimation* running = m_fade) {
        // m_fade is cleared before stop(), so the animation being stopped is never treated as the
        // current one.
        m_fade = nullptr;
        running->stop();
    }
}

void SpotSearchWindowController::executeResult(const SpotSearchResult& chosen)
{
    // A copy: acting may show the panel afresh, which searches again.
    const SpotSearchResult hit = chosen;
    // A target URL is preferred over revealing the fence. A hit with neither does nothing here.
    const auto openOrReveal = [this, &hit] {
        if (hit.targetURL) {
            m_services.open(*hit.targetURL);
        } else if (hit.fenceID) {
            m_panelManager.revealFence(*hit.fenceID);
        }
    };

    switch (hit.category) {
    case SpotSearchCategory::fence:
    case SpotSearchCategory::note:
        if (hit.fenceID) {
            // The tab is selected before the fence is revealed, so the fence comes up on that tab.
            // A hit without a fence ID only dismisses the panel.
            if (hit.tabID)
                m_store.selectTab(*hit.fenceID, *hit.tabID);
            m_panelManager.revealFence(*hit.fenceID);
        }
        dismiss();
        return;
    case SpotSearchCategory::portalFile:
        openOrReveal();
        dismiss();
        return;
    case SpotSearchCategory::task:
        // The panel stays open, so that several tasks can be ticked in a row.
        if (hit.fenceID && hit.taskID)
            m_store.toggleTask(*hit.taskID, *hit.fenceID);
        return;
    case SpotSearchCategory::item:
        if (hit.fenceID && hit.itemID) {
            // runItem decides for itself whether and when to dismiss the panel.
            runItem(*hit.fenceID, *hit.itemID);
        } else {
            openOrReveal();
            dismiss();
        }
        return;
    case SpotSearchCategory::command:
        if (hit.targetURL) {
            if (const std::optional<MorvanteelDeepLink> link = MorvanteelDeepLink::fromURL(*hit.targetURL)) {
                // The panel is dismissed before the link is handled, so a link that opens
                // SpotSearch shows it afresh. A URL that is not a deep link falls back to being
                // opened.
                dismiss();
                handleDeepLink(*link);
                return;
            }
        }
        openOrReveal();
        dismiss();
        return;
    }
}

void SpotSearchWindowController::runItem(const QUuid& fenceID, const QUuid& itemID)
{
    // Read afresh: the hit is what the list showed, the store is what holds.
    const std::optional<FenceModel> fence = m_store.fence(fenceID);
    const std::optional<FenceItem> item = fence ? fenceItem(*fence, itemID) : std::nullopt;
    // The fence or the item may have been removed since the search; the fence is revealed instead,
    // if it still exists.
    if (!item) {
        m_panelManager.revealFence(fenceID);
        dismiss();
        return;
    }
    const QPointer<SpotSearchWindowController> self(this);
    const CuratedLaunchOutcome outcome = launchCuratedItem(*item, m_store, m_services, [self](const QUrl& url) {
        if (!self)
            return;
        // Gone first, so that a link that shows this panel shows it afresh.
        self->dismiss();
        if (const std::optional<MorvanteelDeepLink> link = MorvanteelDeepLink::fromURL(url)) {
            self->handleDeepLink(*link);
        } else {
            self->m_commands.openDeepLink(url);
        }
    });
    // If the launch followed its own link, the callback above has already dismissed the panel. If
    // the controller was destroyed during the launch, nothing further may touch it.
    if (!self || outcome == CuratedLaunchOutcome::followedOwnLink)
        return;
    // An item that cannot be opened shows its fence as well.
    if (outcome == CuratedLaunchOutcome::refused)
        m_panelManager.revealFence(fenceID);
    dismiss();
}

void SpotSearchWindowController::handleDeepLink(const MorvanteelDeepLink& link)
{
    // Any link other than these two is passed on to the desktop commands as a URL.
    if (link.as<MorvanteelDeepLink::SpotSearch>()) {
        show();
        return;
    }
    if (link.as<MorvanteelDeepLink::SmartTidy>()) {
        m_commands.openControlCenter(ControlCenterTab::smartRules);
        return;
    }
    m_commands.openDeepLink(link.url());
}

} // namespace mv
