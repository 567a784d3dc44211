/*
 * Builds and drives one workspace card. The constructor lays out a top row (symbol badge, stretch,
 * current badge, trash button) above the name and detail labels, and setWorkspace later fills them
 * from a WorkspaceProfile. A press and release both inside the card's shaped outline, or an
 * unmodified Space, Return or Enter, calls onActivate; the trash button calls onDelete. Text and
 * trash colors follow the DesignEnvironment through refreshColors, which the constructor runs once
 * and then on every changed signal.
 */
#include "desktop/controlcenter/WorkspaceCardView.h"

#include "design/DesignFonts.h"
#include "design/GlassTextLabel.h"
#include "design/LiquidGlassBadge.h"
#include "design/LiquidGlassIconBadge.h"
#include "design/LiquidGlassTokens.h"
#include "desktop/content/PortalPlainButton.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QVBoxLayout>

namespace mv {

WorkspaceCardView::WorkspaceCardView(DesignEnvironment& environment, const QUuid& workspaceID, QWidget* parent)
    : LiquidGlassSurfaceFrame(environment, parent)
    , m_workspaceID(workspaceID)
{
    // Fixed width, so every card in the strip has the same width whatever its name; the height
    // comes from the layout.
    setFixedWidth(cardWidth);
    // Tab focus only: a mouse click does not take focus, and a keyboard user reaches the card with
    // Tab and activates it through keyPressEvent.
    setFocusPolicy(Qt::TabFocus);
    setCursor(Qt::PointingHandCursor);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(14, 14, 14, 14);
    column->setSpacing(8);

    auto* top = new QHBoxLayout();
    top->setSpacing(8);
    m_symbol = new LiquidGlassIconBadge(environment, QString(), FenceTintPalette::crystal, 30, this);
    top->addWidget(m_symbol, 0, Qt::AlignVCenter);
    // The stretch pushes the badge and trash button to the right edge and leaves the symbol alone
    // on the left.
    top->addStretch(1);
    m_current = new LiquidGlassBadge(environment, currentBadgeText, FenceTintPalette::crystal, std::nullopt, this);
    m_current->setObjectName(QStringLiteral("currentBadge"));
    // Hidden until setWorkspace reports that this is the active workspace.
    m_current->hide();
    top->addWidget(m_current, 0, Qt::AlignVCenter);
    m_trash = new PortalPlainButton(this);
    m_trash->setObjectName(QStringLiteral("deleteWorkspaceButton"));
    m_trash->setAccessibleName(QStringLiteral("删除工作区"));
    m_trash->setPadding(3, 3);
    m_trash->setCursor(Qt::PointingHandCursor);
    // Hidden until setWorkspace reports that the workspace may be deleted.
    m_trash->hide();
    // onDelete is read at click time, so it may be assigned after construction; while it is unset,
    // a click does nothing.
    connect(m_trash, &QAbstractButton::clicked, this, [this] {
        if (onDelete)
            onDelete();
    });
    top->addWidget(m_trash, 0, Qt::AlignVCenter);
    column->addLayout(top);

    m_name = new GlassTextLabel(this);
    m_name->setObjectName(QStringLiteral("workspaceName"));
    m_name->setFont(designFont(14, QFont::DemiBold));
    column->addWidget(m_name);
    m_detail = new GlassTextLabel(this);
    m_detail->setObjectName(QStringLiteral("workspaceDetail"));
    m_detail->setFont(designFont(11));
    column->addWidget(m_detail);

    connect(&environment, &DesignEnvironment::changed, this, &WorkspaceCardView::refreshColors);
    // Run once here so the labels and trash symbol have colors before the first change signal.
    refreshColors();
}

QString WorkspaceCardView::detailText(WallpaperPreset wallpaper, qsizetype fenceCount)
{
    return displayName(wallpaper) + QStringLiteral(" · ") + QString::number(fenceCount) + QStringLiteral(" 个围栏");
}

void WorkspaceCardView::setWorkspace(const WorkspaceProfile& workspace, bool isActive, qsizetype fenceCount,
                                     bool canDelete)
{
    m_isActive = isActive;
    m_symbol->setSystemName(workspace.symbolName);
    m_symbol->setTint(workspace.accentTint);
    m_current->setTint(workspace.accentTint);
    m_current->setVisible(isActive);
    m_trash->setVisible(canDelete);
    m_name->setText(workspace.name);
    m_detail->setText(detailText(workspace.wallpaperPreset, fenceCount));
    // The surface is built again from the tint on each call, with isActive passed as its last
    // argument.
    setModifier(liquidGlassSurface(workspace.accentTint, cornerRadius, 0.75, true, false, isActive));
}

bool WorkspaceCardView::hits(const QPointF& position) const
{
    // Tests against the path of the current modifier's shape over the widget rect, so a press that
    // is inside the rect but outside that outline is not a hit.
    return modifier().shape.path(QRectF(rect())).contains(position);
}

void WorkspaceCardView::mousePressEvent(QMouseEvent* event)
{
    // Ignored presses go on to the parent widget, so a miss or a right click does not start a tap.
    if (event->button() != Qt::LeftButton || !hits(event->position())) {
        event->ignore();
        return;
    }
    m_pressed = true;
    event->accept();
}

void WorkspaceCardView::mouseReleaseEvent(QMouseEvent* event)
{
    // A tap needs both ends inside the shape. A press inside and a release outside, or a release
    // with no accepted press before it, does nothing.
    const bool tapped = m_pressed && event->button() == Qt::LeftButton && hits(event->position());
    // Cleared on every release, tap or not, so the next press starts fresh.
    m_pressed = false;
    event->accept();
    // The owner may replace everything shown; nothing of this card is touched after the call.
    if (tapped && onActivate)
        onActivate();
}

void WorkspaceCardView::keyPressEvent(QKeyEvent* event)
{
    // Requires exactly no modifier, so Shift+Space or Ctrl+Return go to the base class.
    const bool activates = event->modifiers() == Qt::NoModifier
        && (event->key() == Qt::Key_Space || event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter);
    if (!activates) {
        // Every other key goes to the base class, so its handling still applies.
        LiquidGlassSurfaceFrame::keyPressEvent(event);
        return;
    }
    event->accept();
    if (onActivate)
        onActivate();
}

void WorkspaceCardView::refreshColors()
{
    const ColorScheme scheme = environment().colorScheme();
    m_name->setColor(GlassPalette::primaryForeground(scheme));
    m_detail->setColor(GlassPalette::secondaryForeground(scheme));
    // The trash symbol takes its color as an argument, so it is set again on each scheme change.
    m_trash->setSymbol(QStringLiteral("trash"), 11, GlassPalette::secondaryForeground(scheme));
}

} // namespace mv
