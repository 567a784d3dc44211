/*
 * Shows a fence's tabs as a row of capsule buttons that slides sideways inside a clipping
 * viewport, with the add button placed outside it. setTabs reconciles the capsules by tab id and
 * orders them in the row layout. Resizes, layout requests, wheel moves and scrollToShow all end in
 * placeRow, which clamps m_offset, sizes the viewport, shifts the row to −m_offset, places the add
 * button and refreshes the edge fade. The active tab's glass is painted behind the capsules by
 * FenceTabStripContent. capsuleClicked records the old highlight before reporting through
 * onSelectTab, so the owner's later setActiveTabID lets the glass slide to the new tab.
 */
#include "design/FenceTabStripView.h"

#include "design/DesignFonts.h"
#include "design/GlassTransition.h"
#include "design/LiquidGlassButton.h"
#include "design/LiquidGlassShapeKind.h"
#include "design/LiquidGlassTokens.h"
#include "design/SymbolIcons.h"

#include <QContextMenuEvent>
#include <QFocusEvent>
#include <QFontMetricsF>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QMenu>
#include <QPainter>
#include <QResizeEvent>
#include <QWheelEvent>

namespace mv {

namespace {

constexpr qreal symbolFontSize = 10.5;
constexpr qreal titleFontSize = 11.5;
// rowMargin and rowSpacing serve both m_row's layout and the hand-placed add button in
// reservedForAddButton and placeRow; the two must agree or the button drifts away from the last
// tab.
constexpr int rowMargin = 12;
constexpr int rowSpacing = 6;
constexpr int addButtonSide = 24;
// How far in from a cut edge the tabs fade out.
constexpr int fadeWidth = 24;

// The active title is heavier and therefore wider, which is why setActive calls updateGeometry.
QFont titleFont(bool active)
{
    return designFont(titleFontSize, active ? QFont::DemiBold : QFont::Medium);
}

// Paints the active tab's surface at `rect`.
void paintActiveSurface(QPainter& painter, const QRectF& rect, FenceTintPalette tint,
                        const DesignEnvironment& environment, qreal opacity)
{
    // Nothing is drawn for an empty rect or a zero opacity; for example, the crossfade's incoming
    // surface at progress 0.
    if (rect.isEmpty() || opacity <= 0)
        return;
    painter.save();
    painter.setOpacity(opacity);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPainterPath capsule = LiquidGlassShapeKind::capsule().path(rect);
    const QColor tintColor = swiftUIColor(tint);
    // Reduced transparency draws a flat tint fill and a tinted outline. Otherwise the surface is
    // layered: glass base, tint, a top sheen and a white hairline whose alpha depends on dark
    // mode.
    if (environment.reduceTransparency()) {
        painter.fillPath(capsule, withOpacity(tintColor, 0.26));
        painter.setPen(QPen(withOpacity(tintColor, 0.55), 0.9));
        // Inset by half the 0.9 pen width, so the stroke lies wholly inside the capsule.
        painter.drawPath(LiquidGlassShapeKind::capsule().path(rect.adjusted(0.45, 0.45, -0.45, -0.45)));
    } else {
        painter.fillPath(capsule, GlassPalette::regularGlassBase(environment.colorScheme()));
        painter.fillPath(capsule, withOpacity(tintColor, 0.32));
        // A vertical sheen, 14% white at the top, fading to clear halfway down; the lower half is
        // untouched.
        QLinearGradient sheen(rect.topLeft(), rect.bottomLeft());
        sheen.setColorAt(0, withOpacity(Qt::white, 0.14));
        sheen.setColorAt(0.5, withOpacity(Qt::white, 0));
        painter.fillPath(capsule, sheen);
        painter.setPen(QPen(withOpacity(Qt::white, environment.isDark() ? 0.20 : 0.45), 0.75));
        // Inset by half the 0.75 pen width, for the same reason as above.
        painter.drawPath(LiquidGlassShapeKind::capsule().path(rect.adjusted(0.375, 0.375, -0.375, -0.375)));
    }
    painter.restore();
}

QRectF lerp(const QRectF& from, const QRectF& to, qreal t)
{
    // Per-component linear mix: t = 0 gives from, t = 1 gives to; x going from 10 to 50 at t =
    // 0.25 gives 20.
    const auto mix = [t](qreal a, qreal b) { return a + (b - a) * t; };
    return QRectF(mix(from.x(), to.x()), mix(from.y(), to.y()), mix(from.width(), to.width()),
                  mix(from.height(), to.height()));
}

} // namespace

// The sliding row; paints the active tab's glass, sliding with the selection spring or
// crossfading when motion is reduced.
class FenceTabStripContent final : public QWidget {
public:
    FenceTabStripContent(FenceTabStripView* strip, QWidget* parent)
        : QWidget(parent)
        , m_strip(strip)
    {
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        const DesignEnvironment& environment = m_strip->environment();
        const QRectF target = m_strip->activeRect();
        const GlassTransition& transition = *m_strip->m_selectionTransition;
        const qreal progress = transition.progress();
        const QRectF from = m_strip->m_highlightFrom;
        // With the transition finished, nothing recorded to move from, or no movement, the target
        // is drawn plainly. A crossfade (reduced motion) fades one surface out as the other fades
        // in; otherwise one surface slides between the rects. The slide is skipped when no active
        // capsule is visible.
        if (progress >= 1.0 || from.isEmpty() || from == target) {
            paintActiveSurface(painter, target, m_strip->m_tint, environment, 1.0);
        } else if (transition.lastKind() == GlassAnimationKind::reducedCrossfade) {
            paintActiveSurface(painter, from, m_strip->m_tint, environment, 1.0 - progress);
            paintActiveSurface(painter, target, m_strip->m_tint, environment, progress);
        } else if (!target.isEmpty()) {
            paintActiveSurface(painter, lerp(from, target, progress), m_strip->m_tint, environment, 1.0);
        }
    }

private:
    FenceTabStripView* m_strip;
};

FenceTabCapsule::FenceTabCapsule(FenceTabStripView* strip, QUuid tabID, QWidget* parent)
    : QAbstractButton(parent)
    , m_strip(strip)
    , m_tabID(tabID)
{
    setFocusPolicy(Qt::TabFocus);
    setCursor(Qt::PointingHandCursor);
}

void FenceTabCapsule::setTab(const FenceTab& tab)
{
    bool changed = false;
    // Only a real change relayouts, so setTabs with unchanged tabs costs no geometry pass.
    if (text() != tab.title) {
        setText(tab.title); // the visible title is also the accessible name
        changed = true;
    }
    if (m_symbolName != tab.symbolName) {
        m_symbolName = tab.symbolName;
        changed = true;
    }
    if (changed) {
        updateGeometry();
        update();
    }
}

void FenceTabCapsule::setActive(bool active)
{
    if (m_active == active)
        return;
    m_active = active;
    updateGeometry();
    update();
}

QSize FenceTabCapsule::sizeHint() const
{
    // Width = symbol + 5 gap + title + 10 padding per side; height = max(symbol, text) + 5 per
    // side. With a 12-pixel symbol and a 40-pixel title the width is 77.
    const QFontMetricsF metrics(titleFont(m_active));
    const qreal symbol = SymbolIcons::sideForFontSize(symbolFontSize);
    const qreal width = symbol + 5 + metrics.horizontalAdvance(text());
    const qreal height = std::max(symbol, metrics.height());
    return QSize(int(std::ceil(width + 20)), int(std::ceil(height + 10)));
}

void FenceTabCapsule::paintEvent(QPaintEvent*)
{
    const DesignEnvironment& environment = m_strip->environment();
    const ColorScheme scheme = environment.colorScheme();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF bounds(rect());
    // Inactive tabs get a faint fill, and a press adds another, so a pressed inactive tab shows
    // both layers; the active tab's glass comes from the row behind it.
    if (!m_active)
        painter.fillPath(LiquidGlassShapeKind::capsule().path(bounds), withOpacity(GlassPalette::primary(scheme), 0.06));
    if (isDown())
        painter.fillPath(LiquidGlassShapeKind::capsule().path(bounds), withOpacity(GlassPalette::primary(scheme), 0.06));

    const QColor foreground = m_active ? GlassPalette::primaryForeground(scheme) : GlassPalette::secondaryForeground(scheme);
    const qreal symbol = SymbolIcons::sideForFontSize(symbolFontSize);
    const QRectF content = bounds.adjusted(10, 5, -10, -5);
    SymbolIcons::paint(painter, QRectF(content.left(), bounds.top(), symbol, bounds.height()), m_symbolName, symbol,
                       foreground);
    const QFont font = titleFont(m_active);
    painter.setFont(font);
    painter.setPen(foreground);
    // The text width is floored at zero, so a capsule squeezed below its padding elides to nothing
    // instead of getting a negative rect.
    const QRectF textRect(content.left() + symbol + 5, bounds.top(), std::max<qreal>(0, content.width() - symbol - 5) + 1,
                          bounds.height());
    painter.drawText(textRect, Qt::AlignVCenter | Qt::AlignLeft,
                     QFontMetricsF(font).elidedText(text(), Qt::ElideRight, textRect.width()));
}

void FenceTabCapsule::focusInEvent(QFocusEvent* event)
{
    QAbstractButton::focusInEvent(event);
    // A tab reached by the keyboard is brought into view, as a scroll area would.
    m_strip->scrollToShow(geometry());
}

void FenceTabCapsule::contextMenuEvent(QContextMenuEvent* event)
{
    QMenu* menu = m_strip->createTabMenu(m_tabID, m_strip);
    // Ignored when the strip offers no menu for this tab, so the event can go on to the parent.
    if (!menu) {
        event->ignore();
        return;
    }
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(event->globalPos());
}

FenceTabStripView::FenceTabStripView(DesignEnvironment& environment, QWidget* parent)
    : QWidget(parent)
    , m_environment(environment)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);

    m_selectionTransition = new GlassTransition(this);
    // The row is a child the strip slides sideways inside a clipping viewport: a scroll area
    // would cost five widgets more for a bar it never shows.
    m_viewport = new QWidget(this);
    m_viewport->setObjectName(QStringLiteral("tabViewport"));
    // The cue that more tabs lie beyond a cut edge: the row fades out there. Off while nothing
    // is cut, so the row then paints directly.
    m_edgeFade = new QGraphicsOpacityEffect(m_viewport);
    // Stays off until updateEdgeFade finds a cut edge.
    m_edgeFade->setEnabled(false);
    m_viewport->setGraphicsEffect(m_edgeFade);
    m_content = new FenceTabStripContent(this, m_viewport);
    m_content->setObjectName(QStringLiteral("tabRow"));
    m_content->setAutoFillBackground(false);
    m_row = new QHBoxLayout(m_content);
    m_row->setContentsMargins(rowMargin, 3, rowMargin, 3);
    m_row->setSpacing(rowSpacing);
    // Tabs pack to the left even when the row is stretched to the viewport's width.
    m_row->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // Outside the sliding row, so it is never scrolled or cut away with the tabs.
    m_addButton = new LiquidGlassButton(environment, this);
    m_addButton->setObjectName(QStringLiteral("addTabButton"));
    m_addButton->setSymbolName(QStringLiteral("plus"));
    m_addButton->setSymbolFont(11, QFont::Bold);
    m_addButton->setFixedFrame(QSize(addButtonSide, addButtonSide));
    m_addButton->setToolTip(QStringLiteral("新建标签页"));
    m_addButton->setAccessibleName(QStringLiteral("新建标签页"));
    connect(m_addButton, &QAbstractButton::clicked, this, [this] {
        if (m_onAddTab)
            m_onAddTab();
    });
    // A new width of the row (tabs added, renamed, made active) places it again.
    m_content->installEventFilter(this);

    // Progress repaints only the row, which draws the highlight; the capsules themselves do not
    // change.
    connect(m_selectionTransition, &GlassTransition::progressChanged, m_content, qOverload<>(&QWidget::update));
    connect(&m_environment, &DesignEnvironment::changed, this, [this] {
        m_content->update();
        for (FenceTabCapsule* capsule : std::as_const(m_capsules))
            capsule->update();
    });
    refreshAddButton();
    // The height follows the row's hint, at least 30; setTabs recomputes it, since titles change
    // the hint.
    setFixedHeight(std::max(30, m_content->sizeHint().height()));
    placeRow();
}

FenceTabStripView::~FenceTabStripView() = default;

void FenceTabStripView::setTabs(const QList<FenceTab>& tabs)
{
    // Update the capsules in place: keep those whose tab remains, drop the rest, add the new
    // ones, then lay them out in list order before the add button.
    QHash<QUuid, FenceTabCapsule*> kept;
    for (const FenceTab& tab : tabs) {
        if (kept.contains(tab.id))
            continue; // a repeated id shows once
        // Taking reused capsules out of m_capsules leaves only those of removed tabs behind. For
        // example, old {A, B, C} and new [C, A, D] reuse C and A, create D, and leave B to delete.
        FenceTabCapsule* capsule = m_capsules.take(tab.id);
        if (!capsule) {
            capsule = new FenceTabCapsule(this, tab.id, m_content);
            const QUuid id = tab.id;
            connect(capsule, &QAbstractButton::clicked, this, [this, id] { capsuleClicked(id); });
        }
        capsule->setTab(tab);
        kept.insert(tab.id, capsule);
    }
    for (FenceTabCapsule* gone : std::as_const(m_capsules)) {
        m_row->removeWidget(gone);
        gone->hide();
        // deleteLater defers deletion to the event loop, so a capsule whose own click led here is
        // not destroyed while its signal is still being delivered.
        gone->deleteLater();
    }
    m_capsules = kept;
    // m_tabs keeps the list as given, duplicates included; createTabMenu counts it.
    m_tabs = tabs;

    int index = 0;
    QSet<QUuid> placed;
    for (const FenceTab& tab : std::as_const(m_tabs)) {
        if (placed.contains(tab.id))
            continue;
        placed.insert(tab.id);
        FenceTabCapsule* capsule = m_capsules.value(tab.id);
        // The add button is not in m_row, so layout indexes count tabs only. A newly made capsule
        // is not in the row yet, gives −1, and is simply inserted.
        const int current = m_row->indexOf(capsule);
        if (current != index) {
            if (current >= 0)
                m_row->removeWidget(capsule);
            m_row->insertWidget(index, capsule);
        }
        // New capsules start inactive, so the active state is set here as well as in
        // setActiveTabID.
        capsule->setActive(tab.id == m_activeTabID);
        capsule->show();
        ++index;
    }
    setFixedHeight(std::max(30, m_content->sizeHint().height()));
    placeRow();
    m_content->update();
    revealActiveTab();
}

void FenceTabStripView::setActiveTabID(const QUuid& activeTabID)
{
    if (m_activeTabID == activeTabID)
        return;
    m_activeTabID = activeTabID;
    for (FenceTabCapsule* capsule : std::as_const(m_capsules))
        capsule->setActive(capsule->tabID() == m_activeTabID);
    m_content->update();
    revealActiveTab();
}

void FenceTabStripView::revealActiveTab()
{
    // Queued: the row lays out its new and moved capsules only when events are next handled.
    QMetaObject::invokeMethod(this, [strip = QPointer<FenceTabStripView>(this)] {
        if (!strip)
            return;
        // Forces the pending layout to assign geometries now, so the active capsule's geometry is
        // current before scrolling to it.
        strip->m_content->layout()->activate();
        strip->placeRow();
        // An active id with no capsule (unset or unknown) leaves the offset as placeRow clamped
        // it.
        if (FenceTabCapsule* active = strip->m_capsules.value(strip->m_activeTabID))
            strip->scrollToShow(active->geometry());
    }, Qt::QueuedConnection);
}

void FenceTabStripView::scrollToShow(const QRect& shown)
{
    constexpr int margin = fadeWidth;
    const int viewportWidth = tabViewportRect().width();
    // Keeps a fadeWidth margin so the tab lands clear of the faded zone. With offset 0, a
    // 200-pixel view and a tab spanning 180–229: 230 + 24 > 200, so the offset becomes 54 and the
    // tab ends 24 pixels before the edge.
    if (shown.left() - margin < m_offset)
        m_offset = shown.left() - margin;
    else if (shown.right() + 1 + margin > m_offset + viewportWidth)
        m_offset = shown.right() + 1 + margin - viewportWidth;
    placeRow();
}

int FenceTabStripView::reservedForAddButton() const
{
    // The gap before the button, the button and the margin after it.
    return m_onAddTab ? rowSpacing + addButtonSide + rowMargin : 0;
}

QRect FenceTabStripView::tabViewportRect() const
{
    const int room = std::max(0, width() - reservedForAddButton());
    // With the add button, the view ends with the tabs that fit, and the button follows.
    return QRect(0, 0, m_onAddTab ? std::min(room, m_content->sizeHint().width()) : room, height());
}

int FenceTabStripView::maximumOffset() const
{
    // Zero whenever the whole row fits; m_offset always stays between 0 and this value.
    return std::max(0, m_content->sizeHint().width() - tabViewportRect().width());
}

void FenceTabStripView::placeRow()
{
    const QRect viewport = tabViewportRect();
    // Clamped here because the row may have shrunk or the view grown since the offset was set.
    m_offset = std::clamp(m_offset, 0, maximumOffset());
    m_viewport->setGeometry(viewport);
    // The row is at least as wide as the view and is shifted left by the offset; the viewport
    // clips the rest.
    m_content->setGeometry(-m_offset, 0, std::max(viewport.width(), m_content->sizeHint().width()), height());
    if (m_onAddTab) {
        // Right after the tabs shown: beside the last one while they all fit, else at the
        // strip's right end, past the cut.
        const int x = m_capsules.isEmpty() ? rowMargin : viewport.right() + 1 + rowSpacing;
        m_addButton->setGeometry(x, (height() - addButtonSide) / 2, addButtonSide, addButtonSide);
    }
    updateEdgeFade();
}

void FenceTabStripView::updateEdgeFade()
{
    Qt::Edges faded;
    // The left edge fades once the row is scrolled from its start, and the right edge while more
    // of the row lies beyond.
    if (m_offset > 0)
        faded |= Qt::LeftEdge;
    if (m_offset < maximumOffset())
        faded |= Qt::RightEdge;
    const int width = m_viewport->width();
    // placeRow runs often, so the mask is rebuilt only when the cut edges or the width change.
    if (faded == m_fadedEdges && width == m_fadeMaskWidth)
        return;
    m_fadedEdges = faded;
    m_fadeMaskWidth = width;
    // Enabled only when the view is wider than both fades together (48 pixels), so the two ramps
    // never overlap.
    m_edgeFade->setEnabled(faded != Qt::Edges() && width > 2 * fadeWidth);
    if (!m_edgeFade->isEnabled())
        return;
    QLinearGradient mask(0, 0, width, 0);
    // The fade width as a fraction of the mask: 24 / 240 = 0.1 gives a 24-pixel ramp at each faded
    // edge.
    const qreal edge = qreal(fadeWidth) / width;
    const QColor clear(0, 0, 0, 0);
    const QColor opaque(0, 0, 0, 255);
    mask.setColorAt(0, faded & Qt::LeftEdge ? clear : opaque);
    mask.setColorAt(edge, opaque);
    mask.setColorAt(1 - edge, opaque);
    mask.setColorAt(1, faded & Qt::RightEdge ? clear : opaque);
    m_edgeFade->setOpacityMask(mask);
}

void FenceTabStripView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    placeRow();
}

void FenceTabStripView::wheelEvent(QWheelEvent* wheel)
{
    const QPoint pixels = wheel->pixelDelta();
    const QPoint angle = wheel->angleDelta();
    // Whichever way the wheel or touchpad moved most, the strip moves sideways.
    const int delta = !pixels.isNull() ? (std::abs(pixels.x()) > std::abs(pixels.y()) ? pixels.x() : pixels.y())
                                       : (std::abs(angle.x()) > std::abs(angle.y()) ? angle.x() : angle.y()) / 4;
    if (maximumOffset() > 0 && delta != 0) {
        // A positive delta moves the row back toward its start.
        m_offset -= delta;
        placeRow();
        wheel->accept();
        return;
    }
    // Ignored when nothing can scroll, so an enclosing widget can take the wheel.
    wheel->ignore();
}

bool FenceTabStripView::eventFilter(QObject* watched, QEvent* event)
{
    // Its layout has taken the request already: the row's new width is known.
    if (watched == m_content && event->type() == QEvent::LayoutRequest)
        placeRow();
    return QWidget::eventFilter(watched, event);
}

void FenceTabStripView::setTint(FenceTintPalette tint)
{
    if (m_tint == tint)
        return;
    m_tint = tint;
    m_content->update();
}

void FenceTabStripView::showTabsOf(const FenceModel& fence)
{
    // With fewer than two tabs the strip is only hidden; its capsules keep whatever they showed
    // before.
    const bool shown = fence.tabs.size() >= 2;
    if (shown) {
        setTabs(fence.tabs);
        setActiveTabID(fence.activeTabID);
        setTint(fence.style.tint);
    }
    setVisible(shown);
}

void FenceTabStripView::setOnAddTab(std::function<void()> onAddTab)
{
    m_onAddTab = std::move(onAddTab);
    refreshAddButton();
}

void FenceTabStripView::setOnCloseTab(std::function<void(const QUuid&)> onCloseTab)
{
    m_onCloseTab = std::move(onCloseTab);
}

void FenceTabStripView::refreshAddButton()
{
    m_addButton->setVisible(bool(m_onAddTab));
    // The add button, outside the row, keeps the right margin after itself.
    m_row->setContentsMargins(rowMargin, 3, m_onAddTab ? 0 : rowMargin, 3);
    placeRow();
}

QList<FenceTabCapsule*> FenceTabStripView::capsules() const
{
    QList<FenceTabCapsule*> ordered;
    // The order comes from the row layout, since m_capsules is a hash with no order.
    for (int i = 0; i < m_row->count(); ++i) {
        if (auto* capsule = qobject_cast<FenceTabCapsule*>(m_row->itemAt(i)->widget()))
            ordered.append(capsule);
    }
    return ordered;
}

QMenu* FenceTabStripView::createTabMenu(const QUuid& tabID, QWidget* parent)
{
    // No menu with one tab or none, without a close handler, or for an id that has no capsule.
    if (m_tabs.size() <= 1 || !m_onCloseTab || !m_capsules.contains(tabID))
        return nullptr;
    auto* menu = new QMenu(parent);
    // Destructive: the item is drawn in red, as a warning.
    QAction* close = menu->addAction(SymbolIcons::tintedIcon(QStringLiteral("xmark"), QColor(0xd7, 0x3a, 0x3a)),
                                     QStringLiteral("关闭标签页"));
    close->setProperty("symbolName", QStringLiteral("xmark"));
    close->setProperty("destructive", true);
    // Queued, so closing a tab runs after the menu has finished handling the trigger, even if the
    // tabs and capsules then change.
    connect(close, &QAction::triggered, this, [this, tabID] {
        if (m_onCloseTab)
            m_onCloseTab(tabID);
    }, Qt::QueuedConnection);
    return menu;
}

void FenceTabStripView::capsuleClicked(const QUuid& tabID)
{
    // The current highlight rect is taken before the owner switches tabs; if the active tab never
    // changes, from equals target and the plain surface is drawn.
    m_highlightFrom = activeRect();
    m_selectionTransition->run(GlassSpringPreset::adaptive(GlassSpringPreset::quickPress(), m_environment));
    if (onSelectTab)
        onSelectTab(tabID);
}

QRectF FenceTabStripView::activeRect() const
{
    FenceTabCapsule* active = m_capsules.value(m_activeTabID);
    // An unknown, unset or hidden active capsule gives an empty rect, which the row treats as
    // nothing to draw or slide to.
    if (!active || active->isHidden())
        return {};
    return QRectF(active->geometry());
}

QSize FenceTabStripView::sizeHint() const
{
    const QSize content = m_content->sizeHint();
    // Whole row width plus the add button's share, so the hint asks for room to show every tab.
    return QSize(content.width() + reservedForAddButton(), content.height());
}

} // namespace mv
