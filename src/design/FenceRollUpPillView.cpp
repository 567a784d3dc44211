/*
 * Builds a fence's rolled-up capsule and keeps it in step with a FenceModel. setFence and
 * setOnSwitchTab store their input and call refresh, which also runs on every design-environment
 * change. refresh restyles the capsule and pushes the title, marks, active tab and badge summary
 * into the child widgets. The badge spot holds two widgets, a plain LiquidGlassBadge and a
 * FencePillTabMenuButton, and refresh shows exactly one of them, chosen by showsTabMenu.
 * Expanding, by the button or by a double click inside the capsule shape, starts the glow
 * transition first and then calls onExpand.
 */
#include "design/FenceRollUpPillView.h"

#include "design/DesignFonts.h"
#include "design/GlassTextLabel.h"
#include "design/GlassTransition.h"
#include "design/LiquidGlassTokens.h"
#include "design/MenuItemText.h"
#include "design/SymbolIcons.h"

#include <QHBoxLayout>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

namespace mv {

FencePillTabMenuButton::FencePillTabMenuButton(DesignEnvironment& environment, QWidget* parent)
    : QAbstractButton(parent)
    , m_environment(environment)
{
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

// Returns early when neither text nor tint changed, so refresh can call this every time without a
// relayout; otherwise updateGeometry lets the row pick up the width of the new text.
void FencePillTabMenuButton::setBadge(const QString& text, FenceTintPalette tint)
{
    if (this->text() == text && m_tint == tint)
        return;
    setText(text);
    m_tint = tint;
    updateGeometry();
    update();
}

QSize FencePillTabMenuButton::sizeHint() const
{
    // Sized as a LiquidGlassBadge with the same text and the same nullopt argument paintEvent
    // uses, so the hint matches what is drawn, plus one pixel on the right.
    return LiquidGlassBadge::sizeFor(text(), std::nullopt).toSize().grownBy(QMargins(0, 0, 1, 0));
}

void FencePillTabMenuButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // Drawn through the badge's static painter, so the button looks just like m_badge for the same
    // text and tint.
    LiquidGlassBadge::paint(painter, QRectF(rect()), text(), m_tint, std::nullopt,
                            m_environment.colorScheme());
}

FenceRollUpPillView::FenceRollUpPillView(DesignEnvironment& environment, QWidget* parent)
    : LiquidGlassSurfaceFrame(environment, parent)
{
    setFixedHeight(fixedHeight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(12, 0, 12, 0);
    row->setSpacing(9);

    // Starts with no symbol and the crystal tint; refresh fills both in from the fence.
    m_iconBadge = new LiquidGlassIconBadge(environment, QString(), FenceTintPalette::crystal, 28, this);
    m_iconBadge->setObjectName(QStringLiteral("iconBadge"));
    row->addWidget(m_iconBadge, 0, Qt::AlignVCenter);

    auto* texts = new QVBoxLayout();
    texts->setSpacing(1);
    texts->setContentsMargins(0, 0, 0, 0);
    auto* titleRow = new QHBoxLayout();
    titleRow->setSpacing(5);
    m_titleLabel = new GlassTextLabel(this);
    m_titleLabel->setObjectName(QStringLiteral("titleLabel"));
    m_titleLabel->setFont(designFont(13, QFont::DemiBold));
    titleRow->addWidget(m_titleLabel, 0, Qt::AlignVCenter);
    m_pinMark = new GlassSymbolMark(QStringLiteral("pin.fill"), 9.5, this);
    m_pinMark->setObjectName(QStringLiteral("pinMark"));
    m_pinMark->setAccessibleName(QStringLiteral("已置顶"));
    titleRow->addWidget(m_pinMark, 0, Qt::AlignVCenter);
    m_lockMark = new GlassSymbolMark(QStringLiteral("lock.fill"), 9.5, this);
    m_lockMark->setObjectName(QStringLiteral("lockMark"));
    m_lockMark->setAccessibleName(QStringLiteral("已锁定"));
    titleRow->addWidget(m_lockMark, 0, Qt::AlignVCenter);
    titleRow->addStretch(1);
    texts->addLayout(titleRow);
    m_tabLabel = new GlassTextLabel(this);
    m_tabLabel->setObjectName(QStringLiteral("activeTabLabel"));
    m_tabLabel->setFont(designFont(10, QFont::Medium));
    texts->addWidget(m_tabLabel);
    row->addLayout(texts, 0);
    // The two lines as one block in the middle of the capsule, not spread over its height.
    row->setAlignment(texts, Qt::AlignVCenter);

    // The expanding spacer takes all the spare width, pushing the badge and buttons to the right
    // end while keeping at least 4 pixels of gap.
    row->addSpacerItem(new QSpacerItem(4, 0, QSizePolicy::Expanding, QSizePolicy::Minimum));

    m_badge = new LiquidGlassBadge(environment, QString(), FenceTintPalette::crystal, std::nullopt, this);
    m_badge->setObjectName(QStringLiteral("badge"));
    row->addWidget(m_badge, 0, Qt::AlignVCenter);
    m_tabMenuButton = new FencePillTabMenuButton(environment, this);
    m_tabMenuButton->setObjectName(QStringLiteral("tabMenuButton"));
    row->addWidget(m_tabMenuButton, 0, Qt::AlignVCenter);
    connect(m_tabMenuButton, &QAbstractButton::clicked, this, [this] {
        // A new menu is built on each click; WA_DeleteOnClose deletes it once closed, so repeated
        // clicks do not pile up menus under this widget. It opens at the button's bottom-left
        // corner.
        QMenu* menu = createTabMenu(this);
        if (!menu)
            return;
        menu->setAttribute(Qt::WA_DeleteOnClose);
        menu->popup(m_tabMenuButton->mapToGlobal(QPoint(0, m_tabMenuButton->height())));
    });

    m_expandButton = new LiquidGlassButton(environment, this);
    m_expandButton->setObjectName(QStringLiteral("expandButton"));
    m_expandButton->setSymbolName(QStringLiteral("chevron.down"));
    m_expandButton->setSymbolFont(11, QFont::Bold);
    m_expandButton->setFixedFrame(QSize(26, 26));
    m_expandButton->setToolTip(QStringLiteral("展开围栏"));
    row->addWidget(m_expandButton, 0, Qt::AlignVCenter);
    connect(m_expandButton, &QAbstractButton::clicked, this, &FenceRollUpPillView::expand);

    m_expandTransition = new GlassTransition(this);
    connect(m_expandTransition, &GlassTransition::progressChanged, this, qOverload<>(&QWidget::update));
    // Every colour read in refresh depends on the environment's colour scheme, so refresh runs
    // again whenever the environment changes.
    connect(&environment, &DesignEnvironment::changed, this, &FenceRollUpPillView::refresh);
    refresh();
}

FenceRollUpPillView::~FenceRollUpPillView() = default;

void FenceRollUpPillView::setFence(const FenceModel& fence)
{
    // An equal model skips refresh, so writing the same fence again costs nothing.
    if (m_fence == fence)
        return;
    m_fence = fence;
    refresh();
}

void FenceRollUpPillView::setOnSwitchTab(std::function<void(const QUuid&)> onSwitchTab)
{
    m_onSwitchTab = std::move(onSwitchTab);
    // Whether a handler is set decides between the badge and the menu button, so the widgets are
    // refreshed.
    refresh();
}

bool FenceRollUpPillView::showsTabMenu() const
{
    // Both conditions are needed: two or more tabs, and a handler to report the choice to.
    return m_fence.tabs.size() > 1 && bool(m_onSwitchTab);
}

QWidget* FenceRollUpPillView::badge() const
{
    // Returns whichever of the two badge widgets refresh made visible.
    return showsTabMenu() ? static_cast<QWidget*>(m_tabMenuButton) : static_cast<QWidget*>(m_badge);
}

QMenu* FenceRollUpPillView::createTabMenu(QWidget* parent)
{
    if (!showsTabMenu())
        return nullptr;
    auto* menu = new QMenu(parent);
    const QColor iconColor = menu->palette().color(QPalette::Text);
    for (const FenceTab& tab : std::as_const(m_fence.tabs)) {
        QAction* action = menu->addAction(SymbolIcons::tintedIcon(tab.symbolName, iconColor), menuItemText(tab.title));
        action->setProperty("symbolName", tab.symbolName);
        // The id is copied out of the tab, so the action does not depend on m_fence, which
        // setFence may replace before an item is picked.
        const QUuid id = tab.id;
        // Queued, so the handler runs on a later turn of the event loop, after the menu has
        // finished handling the trigger; the handler is checked again then, because it may have
        // been cleared in between.
        connect(action, &QAction::triggered, this, [this, id] {
            if (m_onSwitchTab)
                m_onSwitchTab(id);
        }, Qt::QueuedConnection);
    }
    return menu;
}

void FenceRollUpPillView::refresh()
{
    const ColorScheme scheme = environment().colorScheme();
    const FenceTintPalette tint = m_fence.style.tint;
    setModifier(liquidGlassCapsule(tint, m_fence.style.glassOpacity, true, false));

    m_iconBadge->setSystemName(m_fence.symbolName);
    m_iconBadge->setTint(tint);
    m_titleLabel->setText(m_fence.title);
    m_titleLabel->setColor(GlassPalette::primaryForeground(scheme));
    m_pinMark->setVisible(m_fence.isPinned);
    m_pinMark->setColor(swiftUIColor(tint));
    m_lockMark->setVisible(m_fence.isLocked);
    m_lockMark->setColor(GlassPalette::secondaryForeground(scheme));
    // With no active tab the label is hidden and emptied, and the title line sits alone.
    const FenceTab* active = m_fence.activeTab();
    m_tabLabel->setVisible(active != nullptr);
    m_tabLabel->setText(active ? active->title : QString());
    m_tabLabel->setColor(GlassPalette::secondaryForeground(scheme));

    const QString summary = m_fence.badgeSummary();
    const bool menu = showsTabMenu();
    // Both badge widgets get the summary and tint, so flipping their visibility later needs no
    // further update.
    m_badge->setText(summary);
    m_badge->setTint(tint);
    m_badge->setVisible(!menu);
    m_tabMenuButton->setBadge(summary, tint);
    m_tabMenuButton->setVisible(menu);
    m_expandButton->setAccessibleName(QStringLiteral("展开 ") + m_fence.title);
}

void FenceRollUpPillView::expand()
{
    // The transition starts before onExpand is called, so the glow in paintEvent is already
    // running whatever the handler does; onExpand may be unset.
    m_expandTransition->run(GlassSpringPreset::adaptive(GlassSpringPreset::uiDefault(), environment()));
    if (onExpand)
        onExpand();
}

void FenceRollUpPillView::mouseDoubleClickEvent(QMouseEvent* event)
{
    // Double clicks with other buttons go to the base class unchanged.
    if (event->button() != Qt::LeftButton) {
        LiquidGlassSurfaceFrame::mouseDoubleClickEvent(event);
        return;
    }
    // The capsule is the hit shape: its rounded ends do not take the click.
    if (!modifier().shape.path(QRectF(rect())).contains(event->position())) {
        // Ignored, so a double click outside the capsule path reaches the parent instead of
        // expanding.
        event->ignore();
        return;
    }
    expand();
}

void FenceRollUpPillView::paintEvent(QPaintEvent* event)
{
    LiquidGlassSurfaceFrame::paintEvent(event);
    // While expanding, the capsule glows once in its tint.
    if (m_expandTransition->isRunning()) {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // The glow's alpha is 0.18 × (1 − progress): 0.18 at the start, 0.09 halfway, 0 at the
        // end. Each progress step repaints through the update connection made in the constructor.
        painter.fillPath(modifier().shape.path(QRectF(rect())),
                         withOpacity(swiftUIColor(m_fence.style.tint), 0.18 * (1.0 - m_expandTransition->progress())));
    }
}

} // namespace mv
