#pragma once

#include "core/models/FenceModels.h"
#include "desktop/content/FencePanelContent.h"
#include "desktop/panels/DesktopFencePanel.h"
#include "desktop/panels/HotKeyRouter.h"
#include "desktop/panels/PanelGeometry.h"
#include "desktop/panels/SnapGuideOverlay.h"
#include "desktop/panels/TopPinnedContentView.h"
#include "platform/gui/DesktopServices.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QUuid>

#include <functional>
#include <memory>
#include <optional>

class QScreen;

namespace mv {

class DesignEnvironment;
class DesktopCommands;
class MorvanteelStore;

// What the desktop remembers of one shown fence while it is shown; never saved.
struct FenceInteractionState {
    bool isHovered = false;                    // the pointer is over the fence
    bool isHoverUnrolled = false;              // a rolled-up fence shown unrolled under the pointer
    bool suppressHoverUnrollUntilExit = false; // no unrolling until the pointer has left once
    bool isDraggingOrResizing = false;         // the user is moving or resizing the panel

    bool operator==(const FenceInteractionState&) const = default;
};

// Turns the store's fences into desktop windows: one DesktopFencePanel per fence of the active
// workspace, kept in step with the store, presented by the hover, fade, Peek, curtain and lock
// rules, and writing the user's moves and resizes back into the fences.
class DesktopPanelManager final : public QObject {
    Q_OBJECT

public:
    // Makes the content of one fence's panel.
    using ContentFactory = std::function<FencePanelContent*(const QUuid& fenceID)>;

    // When the panels are first shown.
    enum class FirstShow {
        // Each as it is made.
        asMade,
        // Made and held until showHeldPanels(), then shown together. While none is mapped the
        // X server has no window manager's work on its hands and answers the round trips of
        // making them at once; the window manager then takes them in one go.
        held,
    };

    // Follows `store` from now on and makes the active workspace's fences at once, shown as
    // `firstShow` says; the fences and the hot keys give their program-level commands
    // (SpotSearch, the control center, the preview, links) through `commands`. Without a
    // factory each panel shows the fence's full content view, over the desktop's `services`,
    // drawn in `environment`.
    DesktopPanelManager(MorvanteelStore& store, DesktopCommands& commands, platform::DesktopServices& services,
                        DesignEnvironment& environment, ContentFactory makeContent = {}, QObject* parent = nullptr,
                        FirstShow firstShow = FirstShow::asMade);
    ~DesktopPanelManager() override;

    MorvanteelStore& store() const { return m_store; }

    // Brings the panels in line with the store: panels of fences no longer shown go, new ones
    // come, the others are updated.
    void syncPanels(bool animated);
    // Shows the panels held since they were made (FirstShow::held), as the store says now, in
    // the order of the fences; from then on every panel is shown as it is made.
    void showHeldPanels();
    // Switches to the fence's workspace, lifts the curtain, expands the fence and brings its
    // panel forward with a pulse.
    void revealFence(const QUuid& fenceID);
    void rollUpAllFences();
    void expandAllFences();
    // The roll-up control of a fence: collapsing under the pointer keeps the pill from
    // unrolling until the pointer has left once; on a hover-unrolled pill it expands for good.
    void toggleCollapseWithHoverSuppression(const QUuid& fenceID);
    // The pointer entered (true) or left a fence's panel.
    void handleHoverChange(const QUuid& fenceID, bool hovered);

    // 1.0 unless Chameleon fading is on for the fence and it is idle (not hovered, not key, not
    // being dragged): then its idle opacity, within 0.18 ... 1.0.
    double targetAlpha(const FenceModel& fence, const DesktopFencePanel& panel, const FenceInteractionState& state) const;

    // What is shown, by fence id.
    QList<QUuid> shownFenceIDs() const { return m_panels.keys(); }
    DesktopFencePanel* panel(const QUuid& fenceID) const { return m_panels.value(fenceID); }
    TopPinnedContentView* contentView(const QUuid& fenceID) const { return m_contentViews.value(fenceID); }
    std::optional<FenceInteractionState> interactionState(const QUuid& fenceID) const;
    // Alt+Space, Alt+H and Super+K, from any program.
    HotKeyRouter& hotKeys() const { return *m_hotKeys; }
    // The guide lines shown while a fence is dragged.
    const SnapGuideOverlay& snapOverlay() const { return *m_snapOverlay; }

    // The screens panels are kept on, in model coordinates; Qt's screens unless replaced (by
    // tests).
    std::function<QList<panelgeometry::ScreenArea>()> screens;
    // The Qt geometry of the screen the model's frames are measured from (see ModelOrigin).
    const QRect& modelOrigin() const { return m_origin.geometry(); }
    // Screens came, went or changed: every panel is placed again from its stored frame, and
    // nothing is stored. Follows Qt's screen signals on its own; public for tests.
    void followScreenChange();

private:
    void scheduleSync();
    void scheduleScreenChange();
    void watchScreen(QScreen* screen);
    // Model frames to Qt's window geometry and back, against the model's origin.
    QRect toWindowGeometry(const FenceFrameRect& frame) const;
    FenceFrameRect fromWindowGeometry(const QRect& geometry) const;
    void createPanel(const FenceModel& fence);
    void updateExistingPanel(DesktopFencePanel& panel, TopPinnedContentView& view, const FenceModel& fence, bool animated);
    void removePanel(const QUuid& fenceID);
    // Space in the fence's panel; false lets the key go on.
    bool previewSelectedPortalEntry(const QUuid& fenceID);
    FenceFrameRect presentedFrame(const FenceModel& fence, bool asPill) const;
    void moveToPresentedFrame(DesktopFencePanel& panel, const FenceModel& fence, bool asPill, bool animated);
    void applyFrame(DesktopFencePanel& panel, const FenceFrameRect& frame, bool animated);
    void present(DesktopFencePanel& panel, const FenceModel& fence, const FenceInteractionState& state, bool animated);
    void pulsePanel(DesktopFencePanel& panel);

    // The panel's own reports.
    void panelBecameKey(const QUuid& fenceID);
    void panelResignedKey(const QUuid& fenceID);
    void panelMoveOrResizeStarted(const QUuid& fenceID);
    void panelMoveOrResizeEnded(const QUuid& fenceID);
    void panelFrameChanged(const QUuid& fenceID, bool userInitiated);
    // Pulls a dragged panel onto the screen edges and its neighbours and shows the guides.
    void snapMovingPanel(DesktopFencePanel& panel);
    void persistPanelGeometry(const DesktopFencePanel& panel, const FenceModel& fence);

    MorvanteelStore& m_store;
    DesktopCommands& m_commands;
    platform::DesktopServices& m_services;
    DesignEnvironment& m_environment;
    ContentFactory m_makeContent;
    QHash<QUuid, QPointer<DesktopFencePanel>> m_panels;
    QHash<QUuid, QPointer<TopPinnedContentView>> m_contentViews;
    QHash<QUuid, FenceInteractionState> m_states;
    QHash<QUuid, QSize> m_lastPanelSizes;
    std::unique_ptr<SnapGuideOverlay> m_snapOverlay;
    std::unique_ptr<HotKeyRouter> m_hotKeys;
    bool m_holdsShows = false;
    bool m_isApplyingProgrammaticFrame = false;
    bool m_syncScheduled = false;
    bool m_screenChangeScheduled = false;
    panelgeometry::ModelOrigin m_origin;
};

} // namespace mv
