/*
 * Draws the device screen of the companion preview: the workspace's wallpaper, a status row with
 * the workspace badge, an optional top capsule and a fence count, then the fence cards in either a
 * bento grid or a spatial canvas, each inside a transparent scroll area. One CompanionFenceCard is
 * kept per fence of the active workspace, keyed by fence id and shared by both layouts. Store
 * signals refresh the badge, the cards or the layout, and placeCards hands the cards to the active
 * layout. Portal heads are read from the store in one batch and rechecked on a timer only while
 * the screen is shown.
 */
#include "desktop/controlcenter/CompanionDeviceScreen.h"

#include "core/store/MorvanteelStore.h"
#include "design/LiquidGlassBadge.h"
#include "design/LiquidGlassShapeKind.h"
#include "design/LiquidGlassTokens.h"
#include "design/LiquidGlassWallpaperBackdrop.h"
#include "desktop/controlcenter/CompanionBentoGrid.h"
#include "desktop/controlcenter/CompanionFenceCard.h"
#include "desktop/controlcenter/CompanionSpatialCanvas.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyleOptionSlider>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace mv {

namespace {

// The phone's capsule at the top of the screen: black at 0.85.
class TopCapsule final : public QWidget {
public:
    explicit TopCapsule(const QSizeF& size, QWidget* parent)
        : QWidget(parent)
    {
        setObjectName(QStringLiteral("topCapsule"));
        // Sized once from the given size and never resized afterwards.
        setFixedSize(size.toSize());
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // The capsule path is filled in 85 % black with no outline.
        painter.fillPath(LiquidGlassShapeKind::capsule().path(QRectF(rect())), withOpacity(Qt::black, 0.85));
    }
};

// A scroll bar drawn as its thumb alone: a slim translucent capsule.
class ScrollIndicator final : public QScrollBar {
public:
    ScrollIndicator(Qt::Orientation orientation, QWidget* parent)
        : QScrollBar(orientation, parent)
    {
    }

    QSize sizeHint() const override
    {
        // Keeps the style's length along the bar and replaces only the thickness with 8 px.
        const QSize hint = QScrollBar::sizeHint();
        return orientation() == Qt::Vertical ? QSize(thickness, hint.height()) : QSize(hint.width(), thickness);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QStyleOptionSlider option;
        initStyleOption(&option);
        // Only the slider rectangle is taken from the style, so the groove and arrows are never
        // drawn. The 2-px inset turns an 8-px bar into a 4-px capsule.
        const QRectF thumb = QRectF(style()->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarSlider, this))
                                 .adjusted(2, 2, -2, -2);
        // Empty when the content fits or the inset leaves nothing; then nothing is painted at all.
        if (thumb.isEmpty())
            return;
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QPainterPath path = LiquidGlassShapeKind::capsule().path(thumb);
        painter.fillPath(path, withOpacity(Qt::white, 0.55));
        painter.setPen(QPen(withOpacity(Qt::black, 0.18), 0.5));
        painter.drawPath(path);
    }

private:
    static constexpr int thickness = 8;
};

// A scroll area that lets the wallpaper show through.
QScrollArea* clearScrollArea(QWidget* content, Qt::ScrollBarPolicy horizontal, QWidget* parent)
{
    auto* area = new QScrollArea(parent);
    area->setFrameShape(QFrame::NoFrame);
    area->setHorizontalScrollBarPolicy(horizontal);
    area->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // The viewport, the palette and the content all stay transparent so the screen's painted
    // wallpaper shows behind the cards.
    area->viewport()->setAutoFillBackground(false);
    QPalette palette = area->palette();
    palette.setColor(QPalette::Window, Qt::transparent);
    palette.setColor(QPalette::Base, Qt::transparent);
    area->setPalette(palette);
    // Indicators over the wallpaper, as a phone shows them, not the window's light grooves.
    area->setHorizontalScrollBar(new ScrollIndicator(Qt::Horizontal, area));
    area->setVerticalScrollBar(new ScrollIndicator(Qt::Vertical, area));
    area->setWidget(content);
    // Set after setWidget, so it also applies to the content now in the viewport.
    content->setAutoFillBackground(false);
    return area;
}

// The tab a portal card lists: the tab's own settings, without its manual order, which the
// preview does not follow.
FenceTab previewListing(const FenceTab& tab)
{
    FenceTab listed = tab;
    // Clearing the order makes two tabs that differ only in manual order give the same listing
    // request.
    listed.manualOrder.clear();
    return listed;
}

} // namespace

CompanionDeviceScreen::CompanionDeviceScreen(MorvanteelStore& store, DesignEnvironment& environment, QWidget* parent)
    : QWidget(parent)
    , m_store(store)
    , m_environment(environment)
{
    setObjectName(QStringLiteral("companionDeviceScreen"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);

    auto* status = new QHBoxLayout();
    status->setContentsMargins(18, 14, 18, 0);
    // Starts with the fallback name and tint until refreshWorkspace runs at the end of the
    // constructor.
    m_workspaceBadge = new LiquidGlassBadge(environment, fallbackWorkspaceName, fallbackWorkspaceTint, std::nullopt, this);
    m_workspaceBadge->setObjectName(QStringLiteral("workspaceBadge"));
    status->addWidget(m_workspaceBadge);
    status->addStretch(1);
    // Sized from the phone's metrics once; setDevice only shows or hides it and never resizes it.
    m_topCapsule = new TopCapsule(*companionDeviceMetrics(CompanionDeviceKind::iPhone).topCapsule, this);
    status->addWidget(m_topCapsule);
    // The capsule sits between two spacers; without it the one spacer remains.
    m_capsuleSpacer = new QWidget(this);
    m_capsuleSpacer->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    // Height 1 so the spacer adds width only, not height, to the status row.
    m_capsuleSpacer->setFixedHeight(1);
    status->addWidget(m_capsuleSpacer, 1);
    m_fenceCountBadge = new LiquidGlassBadge(environment, QString(), FenceTintPalette::crystal, std::nullopt, this);
    m_fenceCountBadge->setObjectName(QStringLiteral("fenceCountBadge"));
    status->addWidget(m_fenceCountBadge);
    column->addLayout(status);

    m_bentoGrid = new CompanionBentoGrid();
    // Horizontal scrolling is off and the grid is resizable, so the grid follows the viewport
    // width and scrolls only vertically.
    m_bentoScroll = clearScrollArea(m_bentoGrid, Qt::ScrollBarAlwaysOff, this);
    m_bentoScroll->setObjectName(QStringLiteral("bentoScrollArea"));
    m_bentoScroll->setWidgetResizable(true);
    column->addWidget(m_bentoScroll, 1);

    m_canvas = new CompanionSpatialCanvas();
    m_canvasScroll = clearScrollArea(m_canvas, Qt::ScrollBarAsNeeded, this);
    m_canvasScroll->setObjectName(QStringLiteral("canvasScrollArea"));
    // The canvas keeps its own size, so it scrolls both ways when larger than the screen.
    m_canvasScroll->setWidgetResizable(false);
    column->addWidget(m_canvasScroll, 1);
    m_canvas->onDrop = [this](const QUuid& fenceID, const QPointF& translation) { dropCard(fenceID, translation); };

    // Started in showEvent and stopped in hideEvent, so a hidden screen reads no folders.
    m_portalRecheck = new QTimer(this);
    m_portalRecheck->setInterval(portalRecheckMs);
    connect(m_portalRecheck, &QTimer::timeout, this, &CompanionDeviceScreen::recheckPortals);

    // Both the workspace list and the active id can change which workspace and fences are shown,
    // so each refresh listens to both.
    connect(&m_store, &MorvanteelStore::workspacesChanged, this, &CompanionDeviceScreen::refreshWorkspace);
    connect(&m_store, &MorvanteelStore::activeWorkspaceIDChanged, this, &CompanionDeviceScreen::refreshWorkspace);
    connect(&m_store, &MorvanteelStore::workspacesChanged, this, &CompanionDeviceScreen::refreshFences);
    connect(&m_store, &MorvanteelStore::activeWorkspaceIDChanged, this, &CompanionDeviceScreen::refreshFences);
    connect(&m_store, &MorvanteelStore::fencesChanged, this, &CompanionDeviceScreen::refreshFences);
    connect(&m_store, &MorvanteelStore::preferencesChanged, this, &CompanionDeviceScreen::refreshLayout);
    connect(&m_environment, &DesignEnvironment::changed, this, qOverload<>(&QWidget::update));

    // setDevice runs first so the grid has its column count before refreshFences places any cards.
    setDevice(CompanionDeviceKind::iPhone);
    refreshWorkspace();
    refreshFences();
    refreshLayout();
}

CompanionDeviceScreen::~CompanionDeviceScreen() = default;

void CompanionDeviceScreen::setDevice(CompanionDeviceKind device)
{
    const CompanionDeviceMetrics metrics = companionDeviceMetrics(device);
    m_device = device;
    // The screen's size comes from the device metrics, so switching device resizes the whole page
    // content.
    setFixedSize(metrics.screen.toSize());
    m_topCapsule->setVisible(metrics.topCapsule.has_value());
    // The spacer is shown or hidden with the capsule, so without a capsule the single remaining
    // spacer pushes the count badge right.
    m_capsuleSpacer->setVisible(metrics.topCapsule.has_value());
    m_bentoGrid->setColumnCount(metrics.gridColumns);
}

void CompanionDeviceScreen::refreshWorkspace()
{
    const std::optional<WorkspaceProfile> workspace = m_store.activeWorkspace();
    if (workspace) {
        m_workspaceBadge->setText(workspace->name);
        m_workspaceBadge->setTint(workspace->accentTint);
        m_workspaceBadge->setSystemImage(workspace->symbolName);
    } else {
        m_workspaceBadge->setText(fallbackWorkspaceName);
        m_workspaceBadge->setTint(fallbackWorkspaceTint);
        m_workspaceBadge->setSystemImage(std::nullopt);
    }
    const WallpaperPreset wallpaper = workspace ? workspace->wallpaperPreset : fallbackWallpaper;
    // A repaint is requested only when the wallpaper actually changes.
    if (m_wallpaper != wallpaper) {
        m_wallpaper = wallpaper;
        update();
    }
}

void CompanionDeviceScreen::refreshFences()
{
    const QList<FenceModel> fences = m_store.activeFences();
    // For example, three active fences show "3 围栏".
    m_fenceCountBadge->setText(QString::number(fences.size()) + QStringLiteral(" 围栏"));

    // Cards of fences no longer shown go; the drag or click that removed one may still be
    // running inside it, so it is hidden now and deleted later.
    for (auto it = m_cards.begin(); it != m_cards.end();) {
        const QUuid id = it.key();
        // Linear search per card: a card is kept when its id is still among the active fences.
        if (std::any_of(fences.cbegin(), fences.cend(), [&id](const FenceModel& f) { return f.id == id; })) {
            ++it;
            continue;
        }
        it.value()->hide();
        it.value()->deleteLater();
        it = m_cards.erase(it);
    }

    // Heads are gathered before the cards refresh and kept, so recheckPortals can tell whether
    // anything moved.
    m_shownHeads = portalHeads(fences);
    for (const FenceModel& fence : fences) {
        CompanionFenceCard* card = m_cards.value(fence.id);
        if (!card) {
            card = new CompanionFenceCard(m_store, fence.id, m_environment, this);
            // Each card asks the screen to paint the wallpaper behind it; see paintUnderlay.
            card->paintUnderlay = [this](QPainter& painter, const CompanionFenceCard& c) { return paintUnderlay(painter, c); };
            // A new card starts hidden; showing it is left to the layouts in placeCards.
            card->hide();
            m_cards.insert(fence.id, card);
        }
        // Fences without a portal head get a default-constructed PortalScanResult from value().
        card->refresh(fence, m_shownHeads.value(fence.id));
    }
    placeCards();
}

QHash<QUuid, PortalScanResult> CompanionDeviceScreen::portalHeads(const QList<FenceModel>& fences) const
{
    // Every portal card's head in one reading: unchanged folders are not read again.
    QList<QUuid> ids;
    QList<FenceTab> tabs;
    for (const FenceModel& fence : fences) {
        const FenceTab* tab = fence.activeTab();
        if (tab && tab->kind == FenceKind::portal) {
            ids.append(fence.id);
            tabs.append(previewListing(*tab));
        }
    }
    // Results come back in request order, so index i matches fence ids[i]; the loop stops at the
    // shorter list.
    const QList<PortalScanResult> heads = m_store.portalHeads(tabs, CompanionFenceCard::previewEntryLimit);
    QHash<QUuid, PortalScanResult> byFence;
    for (qsizetype i = 0; i < ids.size() && i < heads.size(); ++i)
        byFence.insert(ids.at(i), heads.at(i));
    return byFence;
}

void CompanionDeviceScreen::recheckPortals()
{
    const QList<FenceModel> fences = m_store.activeFences();
    const QHash<QUuid, PortalScanResult> heads = portalHeads(fences);
    // Rechecks run every portalRecheckMs, so an unchanged result returns early and no card is
    // refreshed.
    if (heads == m_shownHeads)
        return;
    m_shownHeads = heads;
    for (const FenceModel& fence : fences) {
        // Only cards of portal fences with a new head are refreshed; the cards are not placed
        // again.
        if (CompanionFenceCard* card = m_cards.value(fence.id); card && heads.contains(fence.id))
            card->refresh(fence, heads.value(fence.id));
    }
}

void CompanionDeviceScreen::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Rechecks at once on show, so the heads are never up to one interval stale after the page
    // appears.
    recheckPortals();
    m_portalRecheck->start();
}

void CompanionDeviceScreen::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    m_portalRecheck->stop();
}

void CompanionDeviceScreen::refreshLayout()
{
    const iOSLayoutMode layout = m_store.preferences().preferrediOSLayout;
    const bool changed = m_layout != layout;
    m_layout = layout;
    // Visibility is set on every call, but cards are placed again only when the layout really
    // changes.
    m_bentoScroll->setVisible(layout == iOSLayoutMode::bentoGrid);
    m_canvasScroll->setVisible(layout == iOSLayoutMode::spatialCanvas);
    if (changed)
        placeCards();
}

void CompanionDeviceScreen::placeCards()
{
    const QList<FenceModel> fences = m_store.activeFences();
    // Every layout other than the bento grid is handled by the canvas.
    if (m_layout == iOSLayoutMode::bentoGrid)
        m_bentoGrid->placeCards(fences, m_cards);
    else
        m_canvas->placeCards(fences, m_cards);
}

bool CompanionDeviceScreen::paintUnderlay(QPainter& painter, const CompanionFenceCard& card) const
{
    // Only the canvas lays cards over each other.
    if (card.parentWidget() != m_canvas)
        return false;
    // The card's place on the screen, up through its parents: the canvas scrolls.
    QPoint offset;
    // Adds up positions from the card up to this screen. Reaching a null parent means the card is
    // not under this screen, and no underlay is painted.
    for (const QWidget* w = &card; w != this; w = w->parentWidget()) {
        if (!w)
            return false;
        offset += w->pos();
    }
    // The screen rectangle is shifted by minus the offset, so the card paints exactly the part of
    // the wallpaper behind it; a card at (40, 120) on the screen paints the rectangle moved to
    // (-40, -120).
    LiquidGlassWallpaperBackdrop::paint(painter, QRectF(rect()).translated(-offset), m_wallpaper,
                                        m_environment.colorScheme());
    return true;
}

void CompanionDeviceScreen::dropCard(const QUuid& fenceID, const QPointF& translation)
{
    // Read now, not as drawn: a move made on the desktop meanwhile is kept.
    const std::optional<FenceModel> fence = m_store.fence(fenceID);
    if (!fence)
        return;
    FenceFrameRect frame = fence->canvasFrame;
    // Each axis is clamped at dropMinimum: a frame at x = 30 dragged by -50 would land at -20 and
    // is raised to dropMinimum.
    frame.x = std::max(frame.x + translation.x(), dropMinimum);
    frame.y = std::max(frame.y + translation.y(), dropMinimum);
    // The store owns the move; the canvas redraws when fencesChanged comes back through
    // refreshFences.
    m_store.updateCanvasFrame(fenceID, frame);
}

void CompanionDeviceScreen::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // The whole screen gets the active workspace's wallpaper, or fallbackWallpaper when no
    // workspace is active.
    LiquidGlassWallpaperBackdrop::paint(painter, QRectF(rect()), m_wallpaper,
                                        m_environment.colorScheme());
}

} // namespace mv
