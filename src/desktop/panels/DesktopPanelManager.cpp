/*
 * Keeps one desktop window for each fence of the store's active workspace in step with the store,
 * and writes the user's moves and resizes back into it. Store signals and Qt's screen signals are
 * each gathered into a single queued pass (syncPanels or followScreenChange), so a burst of
 * changes is applied once. Panels report becoming key, drags and frame changes back through their
 * signals. Per-fence hover and drag flags live in m_states, and the last applied size in
 * m_lastPanelSizes. m_isApplyingProgrammaticFrame marks frames the manager sets itself, so that
 * the panel's reports of them are not taken as the user's.
 */
#include "desktop/panels/DesktopPanelManager.h"

#include "core/engine/MagneticSnapEngine.h"
#include "core/store/MorvanteelStore.h"
#include "design/DesignEnvironment.h"
#include "desktop/commands/DesktopCommands.h"
#include "desktop/content/MacFenceContentView.h"
#include "desktop/content/PortalBrowser.h"
#include "desktop/content/PortalTabView.h"
#include "desktop/panels/DesktopFencePanel.h"
#include "desktop/panels/TopPinnedContentView.h"
#include "platform/gui/PointerButtons.h"

#include <QApplication>
#include <QScreen>

#include <algorithm>
#include <cmath>
#include <utility>

namespace mv {

using panelgeometry::differs;

namespace {

// targetAlpha never fades an idle fence below this: an idle opacity of 0.05 gives 0.18.
constexpr double idleOpacityFloor = 0.18;
// Milliseconds of the fade to full opacity when a panel becomes key, and of the fade back to its
// target alpha when it stops being key.
constexpr int keyFadeMs = 160;
constexpr int resignFadeMs = 220;
// Window geometry is a QRect of whole pixels, so a stored frame with fractions never comes back
// from it exactly; this tolerance keeps such a frame from being applied again on every pass.
constexpr double frameTolerance = 0.75;
// The least size a user resize leaves an expanded fence.
constexpr double minimumResizedWidth = 250;
constexpr double minimumResizedHeight = 180;
// How far in from the screen's visible edges a dragged fence snaps.
constexpr double snapEdgePadding = 16;

// A collapsed fence is drawn as the pill unless the pointer has unrolled it. The same test picks
// the visual collapse, the presented frame and the frame that is stored.
bool shownAsPill(const FenceModel& fence, const FenceInteractionState& state)
{
    return fence.isCollapsed && !state.isHoverUnrolled;
}

} // namespace

// Order matters here: m_holdsShows is set in the initializer, and m_origin follows the screens,
// before the first syncPanels. The first panels are therefore placed against the right origin and
// held back in FirstShow::held mode.
DesktopPanelManager::DesktopPanelManager(MorvanteelStore& store, DesktopCommands& commands,
                                         platform::DesktopServices& services, DesignEnvironment& environment,
                                         ContentFactory makeContent, QObject* parent, FirstShow firstShow)
    : QObject(parent)
    , m_store(store)
    , m_commands(commands)
    , m_services(services)
    , m_environment(environment)
    , m_makeContent(std::move(makeContent))
    , m_snapOverlay(std::make_unique<SnapGuideOverlay>())
    , m_holdsShows(firstShow == FirstShow::held)
{
    // Every change of these four reaches the panels on the next pass of the event loop;
    // changes made together are brought in line together.
    connect(&m_store, &MorvanteelStore::fencesChanged, this, &DesktopPanelManager::scheduleSync);
    connect(&m_store, &MorvanteelStore::activeWorkspaceIDChanged, this, &DesktopPanelManager::scheduleSync);
    connect(&m_store, &MorvanteelStore::preferencesChanged, this, &DesktopPanelManager::scheduleSync);
    connect(&m_store, &MorvanteelStore::selectedFenceIDChanged, this, &DesktopPanelManager::scheduleSync);
    m_hotKeys = std::make_unique<HotKeyRouter>(m_store, commands);

    m_origin.follow(panelgeometry::currentNamedScreens());
    // The lambda reads m_origin on each call, so after followScreenChange it measures against the
    // new origin. Tests may replace it.
    screens = [this] { return panelgeometry::currentScreens(m_origin.geometry()); };
    // Monitors plugged in and out, a new primary, a new resolution or work area.
    if (qGuiApp) {
        // A new screen's own geometry signals are watched before the change is scheduled, so later
        // resizes of it are followed too.
        connect(qGuiApp, &QGuiApplication::screenAdded, this, [this](QScreen* screen) {
            watchScreen(screen);
            scheduleScreenChange();
        });
        connect(qGuiApp, &QGuiApplication::screenRemoved, this, &DesktopPanelManager::scheduleScreenChange);
        connect(qGuiApp, &QGuiApplication::primaryScreenChanged, this, &DesktopPanelManager::scheduleScreenChange);
        // Screens present at start are watched here; later ones are watched by the screenAdded
        // handler.
        for (QScreen* screen : QGuiApplication::screens())
            watchScreen(screen);
    }
    // Not animated: each active fence gets its panel in place at once.
    syncPanels(false);
}

DesktopPanelManager::~DesktopPanelManager()
{
    // A QPointer to a panel already destroyed gives null, and deleting null does nothing. Panels
    // taken out by removePanel are no longer in m_panels and go by deleteLater.
    for (const QPointer<DesktopFencePanel>& panel : std::as_const(m_panels))
        delete panel.data();
}

std::optional<FenceInteractionState> DesktopPanelManager::interactionState(const QUuid& fenceID) const
{
    // States exist only from createPanel to removePanel, so a fence with no panel gives nullopt.
    const auto found = m_states.constFind(fenceID);
    if (found == m_states.cend())
        return std::nullopt;
    return *found;
}

void DesktopPanelManager::scheduleSync()
{
    // Coalesces: the first call queues a pass, and later calls before it runs return here.
    if (m_syncScheduled)
        return;
    m_syncScheduled = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            // Cleared before syncing, so a store change made during the pass queues a fresh one
            // instead of being dropped.
            m_syncScheduled = false;
            syncPanels(true);
        },
        Qt::QueuedConnection);
}

void DesktopPanelManager::watchScreen(QScreen* screen)
{
    connect(screen, &QScreen::geometryChanged, this, &DesktopPanelManager::scheduleScreenChange);
    connect(screen, &QScreen::availableGeometryChanged, this, &DesktopPanelManager::scheduleScreenChange);
}

// Qt reports one change of monitors as several signals (a screen added, the primary moved to it,
// another removed), in an order of the platform's; the panels are placed once, on the screens as
// they are when it is over.
void DesktopPanelManager::scheduleScreenChange()
{
    // Guides drawn for a screen that moved or went would stay over whatever is there now.
    m_snapOverlay->hideGuides();
    if (m_screenChangeScheduled)
        return;
    // One queued followScreenChange covers every signal of a change.
    m_screenChangeScheduled = true;
    QMetaObject::invokeMethod(this, &DesktopPanelManager::followScreenChange, Qt::QueuedConnection);
}

void DesktopPanelManager::followScreenChange()
{
    m_screenChangeScheduled = false;
    // Hidden again in case a drag drew guides between the scheduling and this pass.
    m_snapOverlay->hideGuides();
    // Refreshed before any panel moves, since toWindowGeometry measures against it.
    m_origin.follow(panelgeometry::currentNamedScreens());
    // From the stored frames, never from where the panels were shoved: a fence whose screen went
    // comes into view on another, and goes back when its screen returns. Nothing is stored; a
    // panel the user is dragging is left to the drag.
    for (auto it = m_panels.cbegin(); it != m_panels.cend(); ++it) {
        // A null QPointer (a panel destroyed elsewhere) is skipped by the check below.
        DesktopFencePanel* panel = it.value();
        const auto fence = m_store.fence(it.key());
        const FenceInteractionState state = m_states.value(it.key());
        if (panel && fence && !state.isDraggingOrResizing)
            moveToPresentedFrame(*panel, *fence, shownAsPill(*fence, state), false);
    }
}

QRect DesktopPanelManager::toWindowGeometry(const FenceFrameRect& frame) const
{
    return panelgeometry::toWindowGeometry(frame, m_origin.geometry());
}

FenceFrameRect DesktopPanelManager::fromWindowGeometry(const QRect& geometry) const
{
    return panelgeometry::fromWindowGeometry(geometry, m_origin.geometry());
}

void DesktopPanelManager::syncPanels(bool animated)
{
    const QList<FenceModel> fences = m_store.activeFences();
    QList<QUuid> shown;
    for (const FenceModel& fence : fences)
        shown.append(fence.id);
    // keys() is a copy, so removePanel taking entries out of m_panels does not disturb the loop.
    // Switching workspaces, for example, removes every old panel here before the new ones are
    // made.
    for (const QUuid& id : m_panels.keys()) {
        if (!shown.contains(id))
            removePanel(id);
    }
    for (const FenceModel& fence : fences) {
        DesktopFencePanel* panel = m_panels.value(fence.id);
        TopPinnedContentView* view = m_contentViews.value(fence.id);
        // If either QPointer has gone null, the fence gets a new panel, and createPanel resets its
        // interaction state.
        if (panel && view)
            updateExistingPanel(*panel, *view, fence, animated);
        else
            createPanel(fence);
    }
}

void DesktopPanelManager::showHeldPanels()
{
    // std::exchange clears the flag and returns its old value, so only the first call after a held
    // start does anything.
    if (!std::exchange(m_holdsShows, false))
        return;
    const QList<FenceModel> fences = m_store.activeFences();
    // Every panel is prepared before any is presented, so all are ready to go out together.
    // present no longer returns early now that the flag is cleared.
    for (const FenceModel& fence : fences) {
        if (DesktopFencePanel* panel = m_panels.value(fence.id))
            panel->prepareShow();
    }
    for (const FenceModel& fence : fences) {
        if (DesktopFencePanel* panel = m_panels.value(fence.id))
            present(*panel, fence, m_states.value(fence.id), false);
    }
}

void DesktopPanelManager::removePanel(const QUuid& fenceID)
{
    if (DesktopFencePanel* panel = m_panels.take(fenceID)) {
        // Disconnected first, so no report the panel sends while it hides or awaits deletion
        // reaches the manager.
        panel->disconnect(this);
        panel->hide();
        // Never deleted at once: this may run inside one of the panel's own handlers.
        panel->deleteLater();
    }
    // State and last size go too, so a fence shown again starts with default flags.
    m_contentViews.remove(fenceID);
    m_states.remove(fenceID);
    m_lastPanelSizes.remove(fenceID);
}

bool DesktopPanelManager::previewSelectedPortalEntry(const QUuid& fenceID)
{
    const TopPinnedContentView* view = m_contentViews.value(fenceID);
    // Each link may be missing: no view, content that is not a FencePanelContent, no portal
    // browser, or no listed selection. Any gap returns false.
    const auto* content = view ? qobject_cast<const FencePanelContent*>(view->hostedView()) : nullptr;
    const PortalBrowser* browser = content ? content->portalBrowser() : nullptr;
    const std::optional<PortalFileEntry> entry = browser ? browser->listedSelection() : std::nullopt;
    if (!entry)
        return false;
    m_commands.togglePreview(entry->url);
    return true;
}

FenceFrameRect DesktopPanelManager::presentedFrame(const FenceModel& fence, bool asPill) const
{
    // Without a screens function, the frame is worked out against an empty list of screens.
    return panelgeometry::presentedFrame(fence.desktopFrame, asPill, screens ? screens() : QList<panelgeometry::ScreenArea>());
}

void DesktopPanelManager::createPanel(const FenceModel& fence)
{
    const QUuid id = fence.id;
    // A new panel always starts with default flags, so it is never hover-unrolled. Its first frame
    // depends only on isCollapsed.
    m_states.insert(id, FenceInteractionState{});
    const FenceFrameRect frame = presentedFrame(fence, fence.isCollapsed);

    auto* panel = new DesktopFencePanel(id, toWindowGeometry(frame));
    // Either the fence's own lock or the global layout lock locks the panel.
    panel->setLocked(fence.isLocked || m_store.preferences().isLayoutLocked);
    panel->setResizable(!fence.isCollapsed);

    FencePanelContent* content =
        m_makeContent ? m_makeContent(id) : new MacFenceContentView(m_store, id, m_commands, m_services, m_environment);
    connect(content, &FencePanelContent::collapseToggleRequested, this,
            [this, id] { toggleCollapseWithHoverSuppression(id); });
    content->setHoverUnrolled(false);
    auto* view = new TopPinnedContentView(content, fence.desktopFrame.height, fence.style.cornerRadius, panel);
    view->setVisuallyCollapsed(fence.isCollapsed);
    // The callbacks stored in the view and the panel may outlive the manager; each checks the
    // QPointer before use.
    const QPointer<DesktopPanelManager> self(this);
    view->onHoverChanged = [self, id](bool hovered) {
        // Handled after the event that caused it, in order.
        QMetaObject::invokeMethod(
            self.data(),
            [self, id, hovered] {
                if (self)
                    self->handleHoverChange(id, hovered);
            },
            Qt::QueuedConnection);
    };
    const QPointer<DesktopFencePanel> panelPointer(panel);
    // Every later change of the view's shape redraws the panel's glass outline; the outline is set
    // once by hand just below.
    view->onShapeChanged = [panelPointer](const QPainterPath& shape) {
        if (panelPointer)
            panelPointer->setGlassOutline(shape);
    };
    panel->setContentView(view);
    panel->setGlassOutline(view->shape());

    // With the manager gone these return false.
    panel->onUndoCommand = [self] { return self && self->m_store.undoLastFileOperation(); };
    panel->onRedoCommand = [self] { return self && self->m_store.redoLastFileOperation(); };
    panel->onSpaceQuickLook = [self, id] { return self && self->previewSelectedPortalEntry(id); };
    connect(panel, &DesktopFencePanel::becameKey, this, [this, id] { panelBecameKey(id); });
    connect(panel, &DesktopFencePanel::resignedKey, this, [this, id] { panelResignedKey(id); });
    connect(panel, &DesktopFencePanel::userMoveOrResizeStarted, this, [this, id] { panelMoveOrResizeStarted(id); });
    connect(panel, &DesktopFencePanel::userMoveOrResizeEnded, this, [this, id] { panelMoveOrResizeEnded(id); });
    connect(panel, &DesktopFencePanel::frameChanged, this,
            [this, id](bool userInitiated) { panelFrameChanged(id, userInitiated); });

    // Registered only after every connection is made. The recorded size is what the first user
    // frame change is compared against.
    m_panels.insert(id, panel);
    m_contentViews.insert(id, view);
    m_lastPanelSizes.insert(id, panel->size());
    present(*panel, fence, m_states.value(id), false);
}

void DesktopPanelManager::updateExistingPanel(DesktopFencePanel& panel, TopPinnedContentView& view,
                                              const FenceModel& fence, bool animated)
{
    FenceInteractionState state = m_states.value(fence.id);
    // Hover unrolling applies only to collapsed fences, so an expanded one drops both hover flags
    // and stores the result.
    if (!fence.isCollapsed) {
        state.isHoverUnrolled = false;
        state.suppressHoverUnrollUntilExit = false;
        m_states.insert(fence.id, state);
    }
    const bool hoverUnrolled = fence.isCollapsed && state.isHoverUnrolled;
    panel.setLocked(fence.isLocked || m_store.preferences().isLayoutLocked);
    panel.setResizable(!fence.isCollapsed);
    // Never below the capsule height: a stored height smaller than collapsedCapsuleHeight uses
    // collapsedCapsuleHeight.
    view.setExpandedHeight(std::max(fence.desktopFrame.height, TopPinnedContentView::collapsedCapsuleHeight));
    view.setCornerRadius(fence.style.cornerRadius);
    view.setVisuallyCollapsed(fence.isCollapsed && !hoverUnrolled);
    if (auto* content = qobject_cast<FencePanelContent*>(view.hostedView()))
        content->setHoverUnrolled(hoverUnrolled);

    // While the user drags or resizes, the store's frame never pulls the panel back.
    if (!state.isDraggingOrResizing)
        moveToPresentedFrame(panel, fence, fence.isCollapsed && !hoverUnrolled, animated);
    // Presentation is refreshed even while the user drags, although the frame is not.
    present(panel, fence, state, animated);
}

void DesktopPanelManager::present(DesktopFencePanel& panel, const FenceModel& fence, const FenceInteractionState& state,
                                  bool animated)
{
    // Presented once shown: showHeldPanels() presents every panel as the store says then.
    if (m_holdsShows && !panel.isVisible())
        return;
    const GlobalPreferences& preferences = m_store.preferences();
    // Passes whether Peek is active or the fence is pinned, whether the desktop curtain is hidden,
    // and the alpha worked out from the fence, the panel and the state.
    panel.applyPresentation(preferences.isPeekActive || fence.isPinned, preferences.isDesktopCurtainHidden,
                            targetAlpha(fence, panel, state), animated);
}

void DesktopPanelManager::moveToPresentedFrame(DesktopFencePanel& panel, const FenceModel& fence, bool asPill,
                                               bool animated)
{
    // A frame within 0.75 of the panel's is not applied again.
    const FenceFrameRect target = presentedFrame(fence, asPill);
    if (differs(target, fromWindowGeometry(panel.geometry()), frameTolerance))
        applyFrame(panel, target, animated);
}

void DesktopPanelManager::applyFrame(DesktopFencePanel& panel, const FenceFrameRect& frame, bool animated)
{
    const QRect geometry = toWindowGeometry(frame);
    // The flag covers the reports the panel raises during this call, so panelMoveOrResizeStarted
    // and panelFrameChanged ignore them.
    m_isApplyingProgrammaticFrame = true;
    panel.applyFrame(geometry, animated);
    m_isApplyingProgrammaticFrame = false;
    // The applied size becomes the reference for telling the next user move from a resize.
    m_lastPanelSizes.insert(panel.fenceID(), geometry.size());
}

double DesktopPanelManager::targetAlpha(const FenceModel& fence, const DesktopFencePanel& panel,
                                        const FenceInteractionState& state) const
{
    // Fading applies if it is on for the fence or globally; with both off, every fence stays
    // opaque.
    if (!fence.style.chameleonFadeEnabled && !m_store.preferences().chameleonGlobalEnabled)
        return 1.0;
    if (state.isHovered || panel.isActiveWindow() || state.isDraggingOrResizing)
        return 1.0;
    // For an idle fence, an idle opacity of 0.5 gives 0.5 and 1.4 gives 1.0.
    return std::clamp(fence.style.idleOpacity, idleOpacityFloor, 1.0);
}

void DesktopPanelManager::handleHoverChange(const QUuid& fenceID, bool hovered)
{
    const auto fence = m_store.fence(fenceID);
    DesktopFencePanel* panel = m_panels.value(fenceID);
    TopPinnedContentView* view = m_contentViews.value(fenceID);
    // The call arrives queued, so the fence or its panel may be gone by then.
    if (!fence || !panel || !view)
        return;
    FenceInteractionState state = m_states.value(fenceID);
    state.isHovered = hovered;
    // Leaving once ends the suppression that collapsing under the pointer set.
    if (!hovered)
        state.suppressHoverUnrollUntilExit = false;
    // Unrolls only a collapsed fence with hover unroll enabled, while hovered and not suppressed.
    // Any other case rolls it back up.
    if (!fence->isCollapsed || !fence->style.hoverUnrollEnabled || !hovered)
        state.isHoverUnrolled = false;
    else if (!state.suppressHoverUnrollUntilExit)
        state.isHoverUnrolled = true;
    m_states.insert(fenceID, state);

    view->setVisuallyCollapsed(shownAsPill(*fence, state));
    if (auto* content = qobject_cast<FencePanelContent*>(view->hostedView()))
        content->setHoverUnrolled(fence->isCollapsed && state.isHoverUnrolled);
    // Animated, so the pill grows to its full frame or shrinks back under the pointer.
    moveToPresentedFrame(*panel, *fence, shownAsPill(*fence, state), true);
    // With the curtain hidden, the alpha is left alone.
    if (!m_store.preferences().isDesktopCurtainHidden)
        panel->animateAlpha(targetAlpha(*fence, *panel, state), DesktopFencePanel::showFadeMs);
}

void DesktopPanelManager::toggleCollapseWithHoverSuppression(const QUuid& fenceID)
{
    const auto fence = m_store.fence(fenceID);
    if (!fence)
        return;
    FenceInteractionState state = m_states.value(fenceID);
    if (!fence->isCollapsed) {
        // Collapsing under the pointer would otherwise unroll the pill at once. The state is
        // stored before the store changes, so the sync that follows sees it.
        if (state.isHovered) {
            state.suppressHoverUnrollUntilExit = true;
            m_states.insert(fenceID, state);
        }
        m_store.toggleCollapse(fenceID);
    } else if (state.isHoverUnrolled) {
        // The roll-up control of a pill shown unrolled: keep it open.
        state.isHoverUnrolled = false;
        state.suppressHoverUnrollUntilExit = false;
        m_states.insert(fenceID, state);
        // setCollapsed(false) rather than a toggle: the fence is collapsed, and this leaves it
        // expanded.
        m_store.setCollapsed(fenceID, false);
    } else {
        m_store.toggleCollapse(fenceID);
    }
}

void DesktopPanelManager::revealFence(const QUuid& fenceID)
{
    const auto fence = m_store.fence(fenceID);
    if (!fence)
        return;
    // Each store change is made only if needed.
    if (fence->workspaceID != m_store.activeWorkspaceID())
        m_store.switchWorkspace(fence->workspaceID);
    if (m_store.preferences().isDesktopCurtainHidden)
        m_store.setDesktopCurtainHidden(false);
    if (fence->isCollapsed)
        m_store.setCollapsed(fenceID, false);
    // Synced at once rather than on the queued pass, so the fence's panel exists to be shown and
    // raised below.
    syncPanels(true);
    if (DesktopFencePanel* panel = m_panels.value(fenceID)) {
        panel->show();
        panel->raise();
        panel->activateWindow();
        pulsePanel(*panel);
    }
}

void DesktopPanelManager::pulsePanel(DesktopFencePanel& panel)
{
    panel.pulse(4);
}

void DesktopPanelManager::rollUpAllFences()
{
    // Only fences not already collapsed are changed. The resulting signals are gathered into one
    // queued sync.
    for (const FenceModel& fence : m_store.activeFences()) {
        if (!fence.isCollapsed)
            m_store.setCollapsed(fence.id, true);
    }
}

void DesktopPanelManager::expandAllFences()
{
    for (const FenceModel& fence : m_store.activeFences()) {
        if (fence.isCollapsed)
            m_store.setCollapsed(fence.id, false);
    }
}

void DesktopPanelManager::panelBecameKey(const QUuid& fenceID)
{
    DesktopFencePanel* panel = m_panels.value(fenceID);
    if (!panel)
        return;
    // Activating a panel selects its fence in the store.
    m_store.selectFence(fenceID);
    if (!m_store.preferences().isDesktopCurtainHidden)
        panel->animateAlpha(1.0, keyFadeMs);
}

void DesktopPanelManager::panelResignedKey(const QUuid& fenceID)
{
    DesktopFencePanel* panel = m_panels.value(fenceID);
    const auto fence = m_store.fence(fenceID);
    // No state means the panel is being made or removed, so nothing fades.
    if (!panel || !fence || !m_states.contains(fenceID))
        return;
    const double alpha = targetAlpha(*fence, *panel, m_states.value(fenceID));
    if (!m_store.preferences().isDesktopCurtainHidden)
        panel->animateAlpha(alpha, resignFadeMs);
}

void DesktopPanelManager::panelMoveOrResizeStarted(const QUuid& fenceID)
{
    // Frames set by applyFrame or by snapping are not the user's.
    if (m_isApplyingProgrammaticFrame)
        return;
    // Running frame animations are finished first, so the drag starts from the panel's settled
    // frame.
    if (DesktopFencePanel* panel = m_panels.value(fenceID))
        panel->finishFrameAnimations();
    const auto state = m_states.find(fenceID);
    if (state != m_states.end())
        state->isDraggingOrResizing = true;
}

void DesktopPanelManager::panelMoveOrResizeEnded(const QUuid& fenceID)
{
    m_snapOverlay->hideGuides();
    const auto state = m_states.find(fenceID);
    if (state != m_states.end())
        state->isDraggingOrResizing = false;
    // Settle on the stored frame: a resize below the least size, or of a fence that may not be
    // resized, ends where the store has it.
    DesktopFencePanel* panel = m_panels.value(fenceID);
    TopPinnedContentView* view = m_contentViews.value(fenceID);
    // Animated back to the stored frame, which also ends any resize the resize branch refused to
    // store.
    if (const auto fence = m_store.fence(fenceID); fence && panel && view)
        updateExistingPanel(*panel, *view, *fence, true);
}

void DesktopPanelManager::panelFrameChanged(const QUuid& fenceID, bool userInitiated)
{
    DesktopFencePanel* panel = m_panels.value(fenceID);
    const auto fence = m_store.fence(fenceID);
    // value() gives default flags for a fence without a state.
    const FenceInteractionState state = m_states.value(fenceID);
    if (!userInitiated || m_isApplyingProgrammaticFrame || !panel || !fence)
        return;
    const QSize before = m_lastPanelSizes.value(fenceID);
    // Updated on every call, so the next change is compared with this one's size.
    m_lastPanelSizes.insert(fenceID, panel->size());
    // Only the user's moves are theirs: a drag of the panel, or the window manager's Alt+drag,
    // whose press the panel never sees but whose button is held. The window manager and Qt also
    // move windows on their own when monitors come and go (onto a remaining screen, or shoved
    // back into view), with no button held: stored, such a move would lose the fence's place on
    // the monitor that went, and snapping it would leave guides drawn with no drag to end them.
    const bool windowManagerDrag = !state.isDraggingOrResizing && platform::pointerButtonHeld();
    // With no drag of either kind, the move is the window manager's or Qt's own and is not stored.
    if (!state.isDraggingOrResizing && !windowManagerDrag)
        return;
    // An unchanged size means a move: it is snapped (on the panel's own drag only) and stored.
    if (panel->size() == before) {
        // No release reaches the panel at the end of the window manager's drag to take guides away.
        if (!windowManagerDrag)
            snapMovingPanel(*panel);
        persistPanelGeometry(*panel, *fence);
        return;
    }
    // A resize. A locked or rolled-up fence keeps its size; an expanded one is kept at least
    // 250 × 180, hanging from its top edge.
    if (panel->isLocked() || fence->isCollapsed || state.isHoverUnrolled)
        return;
    FenceFrameRect frame = fromWindowGeometry(panel->geometry());
    // frame.maxY() is kept as the top. With y 100 and height 120, the top is 220, the height
    // becomes 180 and y becomes 40.
    const double top = frame.maxY();
    frame.width = std::max(frame.width, minimumResizedWidth);
    frame.height = std::max(frame.height, minimumResizedHeight);
    frame.y = top - frame.height;
    // The view's expanded height follows the clamped height.
    if (TopPinnedContentView* view = m_contentViews.value(fenceID))
        view->setExpandedHeight(frame.height);
    // In memory at once; on disk once the burst of moves is over.
    m_store.updateDesktopFrame(fence->id, frame, SaveTiming::afterBurst);
}

void DesktopPanelManager::snapMovingPanel(DesktopFencePanel& panel)
{
    const GlobalPreferences& preferences = m_store.preferences();
    // A panel not yet on a screen is measured against the primary screen.
    QScreen* screen = panel.screen() ? panel.screen() : QGuiApplication::primaryScreen();
    // Alt held moves a fence freely.
    const bool freely = QGuiApplication::queryKeyboardModifiers().testFlag(Qt::AltModifier);
    if (!preferences.magneticSnappingEnabled || freely || !screen) {
        m_snapOverlay->hideGuides();
        return;
    }
    const panelgeometry::ScreenArea area = panelgeometry::screenArea(*screen, m_origin.geometry());
    QList<FenceFrameRect> others;
    // Only other visible panels are magnets, at their current window frames.
    for (const QPointer<DesktopFencePanel>& other : std::as_const(m_panels)) {
        if (other && other != &panel && other->isVisible())
            others.append(fromWindowGeometry(other->geometry()));
    }
    const FenceFrameRect frame = fromWindowGeometry(panel.geometry());
    const SnapResult result = MagneticSnapEngine::snapMovedFrame(frame, others, area.visibleFrame, snapEdgePadding,
                                                                 preferences.snapThreshold, preferences.snapGap);
    // The panel moves only if the snap shifts it by more than half a unit. The panel's own width
    // and height are kept.
    if (std::abs(result.frame.x - frame.x) > 0.5 || std::abs(result.frame.y - frame.y) > 0.5) {
        const FenceFrameRect snapped{result.frame.x, result.frame.y, frame.width, frame.height};
        // The move's own frameChanged report is not taken as the user's.
        m_isApplyingProgrammaticFrame = true;
        panel.move(toWindowGeometry(snapped).topLeft());
        m_isApplyingProgrammaticFrame = false;
    }
    if (result.guides.isEmpty())
        m_snapOverlay->hideGuides();
    else
        m_snapOverlay->showGuides(result.guides, area.frame, screen->geometry());
}

void DesktopPanelManager::persistPanelGeometry(const DesktopFencePanel& panel, const FenceModel& fence)
{
    const FenceInteractionState state = m_states.value(fence.id);
    // frameToStore gets the panel's current frame, the stored frame and whether the fence is shown
    // as a pill. The store keeps it in memory at once and writes it to disk after the burst.
    m_store.updateDesktopFrame(fence.id,
                               panelgeometry::frameToStore(fromWindowGeometry(panel.geometry()), fence.desktopFrame,
                                                           shownAsPill(fence, state)),
                               SaveTiming::afterBurst);
}

} // namespace mv
