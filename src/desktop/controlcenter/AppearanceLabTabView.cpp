/*
 * Builds the control center's appearance page as a scroll area over one transparent column: a
 * title, then a row with the global physics card beside the backup card, then the fence lab
 * section. The column scrolls only vertically and is resized to the viewport's width. The title's
 * color follows the design environment's color scheme through refreshColors, which runs once at
 * construction and again on each change of the environment.
 */
#include "desktop/controlcenter/AppearanceLabTabView.h"

#include "design/DesignFonts.h"
#include "design/GlassTextLabel.h"
#include "design/LiquidGlassTokens.h"
#include "desktop/controlcenter/BackupCardView.h"
#include "desktop/controlcenter/FenceLabSectionView.h"
#include "desktop/controlcenter/GlobalPhysicsCardView.h"
#include "desktop/controlcenter/LabControls.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace mv {

AppearanceLabTabView::AppearanceLabTabView(MorvanteelStore& store, platform::DesktopServices& services,
                                           DesignEnvironment& environment, QWidget* parent)
    : QScrollArea(parent)
    , m_environment(environment)
{
    setObjectName(QStringLiteral("appearanceLabPage"));
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The detail area's wallpaper shows through.
    viewport()->setAutoFillBackground(false);

    auto* content = new QWidget(this);
    content->setObjectName(QStringLiteral("appearanceLabContent"));
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(22, 22, 22, 22);
    column->setSpacing(18);

    m_titleLabel = makeLabLabel(pageTitle, designFont(21, QFont::Bold), LabLabelStyle::primary, content);
    m_titleLabel->setObjectName(QStringLiteral("pageTitle"));
    column->addWidget(m_titleLabel);

    auto* cardRow = new QHBoxLayout();
    cardRow->setSpacing(16);
    m_globalCard = new GlobalPhysicsCardView(store, environment, content);
    // Stretch 1 against the backup card's 0: the physics card takes all spare width, and the
    // backup card keeps its own.
    cardRow->addWidget(m_globalCard, 1, Qt::AlignTop);
    m_backupCard = new BackupCardView(store, services, environment, content);
    cardRow->addWidget(m_backupCard, 0, Qt::AlignTop);
    column->addLayout(cardRow);

    m_fenceLab = new FenceLabSectionView(store, environment, content);
    column->addWidget(m_fenceLab);
    // Keeps the sections at the top when the page is taller than they are.
    column->addStretch(1);

    setWidget(content);
    // The scroll area fills what it is given; this page is transparent all through.
    content->setAutoFillBackground(false);

    connect(&m_environment, &DesignEnvironment::changed, this, &AppearanceLabTabView::refreshColors);
    // The signal fires only on later changes, so the first color is set here.
    refreshColors();
}

AppearanceLabTabView::~AppearanceLabTabView() = default;

void AppearanceLabTabView::refreshColors()
{
    m_titleLabel->setColor(GlassPalette::primaryForeground(m_environment.colorScheme()));
}

} // namespace mv
