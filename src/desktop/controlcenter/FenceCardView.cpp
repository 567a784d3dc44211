/*
 * Builds a fence card's badges, labels and buttons lazily and keeps them showing the fence it was
 * last given. The constructor only records the ID and listens for scheme changes. `makeContent`
 * creates the parts once: when a const accessor asks for one, when the owner calls it, or through
 * a queued call from the first paint. `setFence` stores what to show in `m_shown` and pushes it
 * into the parts if they exist, so data given before the parts are made appears once they are.
 * Until then the size hints come from a probe card built once, so a bare card takes the space of a
 * full one.
 */
#include "desktop/controlcenter/FenceCardView.h"

#include "design/DesignFonts.h"
#include "design/GlassTextLabel.h"
#include "design/LiquidGlassBadge.h"
#include "design/LiquidGlassIconBadge.h"
#include "design/LiquidGlassPillButton.h"
#include "design/LiquidGlassTokens.h"
#include "desktop/content/PortalPlainButton.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include <utility>

namespace mv {

namespace {

// Makes a compact, crystal-tinted pill button whose action calls the callback at click time. The
// callback is captured by reference, so a card's `onX` assigned or replaced after the button is
// made still takes effect, and an empty one makes the click do nothing.
LiquidGlassPillButton* makeCardButton(DesignEnvironment& environment, const QString& name, const QString& title,
                                      const QString& symbol, std::function<void()>& callback, QWidget* parent)
{
    auto* button = new LiquidGlassPillButton(environment, title, symbol, FenceTintPalette::crystal, parent);
    button->setObjectName(name);
    button->setCompact(true);
    button->action = [&callback] {
        if (callback)
            callback();
    };
    return button;
}

} // namespace

FenceCardView::FenceCardView(DesignEnvironment& environment, const QUuid& fenceID, QWidget* parent)
    : LiquidGlassSurfaceFrame(environment, parent)
    , m_fenceID(fenceID)
{
    connect(&environment, &DesignEnvironment::changed, this, &FenceCardView::refreshColors);
}

void FenceCardView::makeContent() const
{
    // Runs at most once: `hasContent` tests `m_symbol`, which is set below.
    if (hasContent())
        return;
    // The method is const so that the const accessors and size hints can build the parts; the
    // members it fills are mutable, and layouts and children need a non-const parent.
    auto* self = const_cast<FenceCardView*>(this);
    DesignEnvironment& environment = self->environment();
    auto* column = new QVBoxLayout(self);
    column->setContentsMargins(14, 14, 14, 14);
    column->setSpacing(10);

    auto* top = new QHBoxLayout();
    top->setSpacing(8);
    m_symbol = new LiquidGlassIconBadge(environment, QString(), FenceTintPalette::crystal, 30, self);
    top->addWidget(m_symbol, 0, Qt::AlignVCenter);
    auto* names = new QVBoxLayout();
    names->setSpacing(1);
    m_title = new GlassTextLabel(self);
    m_title->setObjectName(QStringLiteral("fenceTitle"));
    m_title->setFont(designFont(13.5, QFont::DemiBold));
    names->addWidget(m_title);
    m_detail = new GlassTextLabel(self);
    m_detail->setObjectName(QStringLiteral("fenceDetail"));
    m_detail->setFont(designFont(11));
    names->addWidget(m_detail);
    top->addLayout(names, 1);
    // Starts as expanded; `refreshParts` below replaces the text with the state from `m_shown`.
    m_state = new LiquidGlassBadge(environment, stateText(false), FenceTintPalette::crystal, std::nullopt, self);
    m_state->setObjectName(QStringLiteral("stateBadge"));
    top->addWidget(m_state, 0, Qt::AlignVCenter);
    column->addLayout(top);

    auto* buttons = new QHBoxLayout();
    buttons->setSpacing(6);
    m_reveal = makeCardButton(environment, QStringLiteral("revealButton"), revealText, QStringLiteral("scope"),
                              self->onReveal, self);
    buttons->addWidget(m_reveal);
    // Title and image start empty; `refreshParts` sets both from the collapsed state.
    m_collapse = makeCardButton(environment, QStringLiteral("collapseButton"), QString(), QString(),
                                self->onToggleCollapse, self);
    buttons->addWidget(m_collapse);
    m_inspect = makeCardButton(environment, QStringLiteral("inspectButton"), inspectText,
                               QStringLiteral("paintbrush"), self->onInspectAppearance, self);
    buttons->addWidget(m_inspect);
    buttons->addStretch(1);
    m_menuButton = new PortalPlainButton(self);
    m_menuButton->setObjectName(QStringLiteral("fenceMenuButton"));
    m_menuButton->setAccessibleName(QStringLiteral("更多"));
    m_menuButton->setCursor(Qt::PointingHandCursor);
    m_menuButton->setPadding(2, 2);
    // Like the pill buttons, this reads `onShowMenu` at click time, so setting it later works and
    // an empty one is ignored.
    connect(m_menuButton, &QAbstractButton::clicked, self, [self] {
        if (self->onShowMenu)
            self->onShowMenu();
    });
    buttons->addWidget(m_menuButton);
    column->addLayout(buttons);

    // Fills the new parts from whatever `setFence` stored before they existed, then colours them
    // for the current scheme.
    refreshParts();
    refreshColors();
    // Children made after the card was shown stay hidden until shown.
    if (isVisible()) {
        for (QWidget* part : findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            part->show();
    }
}

namespace {

// A made card's sizes: every card's parts lay out alike, whatever they say, so they are
// measured once on a card of none's.
const std::pair<QSize, QSize>& madeCardSizes(DesignEnvironment& environment)
{
    // A function-local static: the probe is built only on the first call, with that caller's
    // environment, and destroyed as soon as its two sizes are read; every later call returns the
    // same pair.
    static const std::pair<QSize, QSize> sizes = [&environment] {
        const FenceCardView probe(environment, QUuid());
        probe.makeContent();
        return std::pair(probe.sizeHint(), probe.minimumSizeHint());
    }();
    return sizes;
}

} // namespace

QSize FenceCardView::sizeHint() const
{
    // Without parts the frame would report the bare glass's size; the probe's size keeps a grid's
    // layout the same before and after `makeContent`.
    return hasContent() ? LiquidGlassSurfaceFrame::sizeHint() : madeCardSizes(environment()).first;
}

QSize FenceCardView::minimumSizeHint() const
{
    return hasContent() ? LiquidGlassSurfaceFrame::minimumSizeHint() : madeCardSizes(environment()).second;
}

// After painting the glass, a card without parts queues `makeContent` so the parts are made after
// this paint returns; paints before then queue more calls, which return at once.
void FenceCardView::paintEvent(QPaintEvent* event)
{
    LiquidGlassSurfaceFrame::paintEvent(event);
    // Shown before its owner made its parts: they follow at once.
    if (!hasContent())
        QMetaObject::invokeMethod(this, [this] { makeContent(); }, Qt::QueuedConnection);
}

QString FenceCardView::detailText(const FenceModel& fence)
{
    // For example, a fence with 3 tabs reads: its kind's name, " · 3 标签 · ", then its badge
    // summary.
    return displayName(fence.primaryKind()) + QStringLiteral(" · ") + QString::number(fence.tabs.size())
        + QStringLiteral(" 标签 · ") + fence.badgeSummary();
}

QString FenceCardView::stateText(bool isCollapsed)
{
    return isCollapsed ? QStringLiteral("已卷起") : QStringLiteral("已展开");
}

void FenceCardView::setFence(const FenceModel& fence, bool isSelected)
{
    // The whole state is stored first, so a card without parts still has it when `makeContent`
    // runs.
    m_shown = {fence.symbolName, fence.style.tint, fence.title, detailText(fence), fence.isCollapsed};
    refreshParts();
    // The glass exists without parts, so the surface is set either way; selection reaches the card
    // only through the last flag here.
    setModifier(liquidGlassSurface(fence.style.tint, cornerRadius, 0.72, true, false, isSelected));
}

void FenceCardView::refreshParts() const
{
    // A no-op before the parts exist; `makeContent` calls it once they do.
    if (!hasContent())
        return;
    const FenceTintPalette tint = m_shown.tint;
    m_symbol->setSystemName(m_shown.symbolName);
    m_symbol->setTint(tint);
    m_title->setText(m_shown.title);
    m_detail->setText(m_shown.detail);
    m_state->setText(stateText(m_shown.isCollapsed));
    m_state->setTint(tint);
    m_reveal->setTint(tint);
    // The button offers the opposite of the state: a collapsed fence shows "展开" with a down
    // chevron, an expanded one "卷起" with an up chevron.
    m_collapse->setTitle(m_shown.isCollapsed ? QStringLiteral("展开") : QStringLiteral("卷起"));
    m_collapse->setSystemImage(m_shown.isCollapsed ? QStringLiteral("chevron.down") : QStringLiteral("chevron.up"));
}

void FenceCardView::refreshColors() const
{
    // A no-op before the parts exist; `makeContent` calls it once they do.
    if (!hasContent())
        return;
    const ColorScheme scheme = environment().colorScheme();
    m_title->setColor(GlassPalette::primaryForeground(scheme));
    m_detail->setColor(GlassPalette::secondaryForeground(scheme));
    // The menu button's colour comes only through `setSymbol`, so the symbol is set again on every
    // scheme change.
    m_menuButton->setSymbol(QStringLiteral("ellipsis.circle"), 14, GlassPalette::primaryForeground(scheme));
}

} // namespace mv
