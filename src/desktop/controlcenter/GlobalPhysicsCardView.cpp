/*
 * Builds a card that shows the store's program-wide preferences and the active workspace's
 * wallpaper, and writes the user's edits back. Every control's signal goes through
 * writePreference, which calls one store setter and then re-reads all preferences, so a value the
 * store refuses or alters snaps back at once. The store's preference and workspace signals drive
 * refreshPreferences and refreshWorkspace, and the design environment's change drives
 * refreshColors. The constructor connects these first and then runs all three refreshes, so the
 * widgets never show their own defaults.
 */
#include "desktop/controlcenter/GlobalPhysicsCardView.h"

#include "core/store/MorvanteelStore.h"
#include "design/DesignFonts.h"
#include "design/GlassTextLabel.h"
#include "desktop/controlcenter/FenceLabSectionView.h"
#include "desktop/controlcenter/LabControls.h"
#include "desktop/controlcenter/QuickControlSwitch.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace mv {

QString GlobalPhysicsCardView::gapText(double gap)
{
    // The number's formatting is FenceLabSectionView::pointText's, so the card and the lab
    // sections print points the same way.
    return QStringLiteral("磁吸间距 (") + FenceLabSectionView::pointText(gap) + u')';
}

QString GlobalPhysicsCardView::thresholdText(double threshold)
{
    return QStringLiteral("磁吸阈值 (") + FenceLabSectionView::pointText(threshold) + u')';
}

GlobalPhysicsCardView::GlobalPhysicsCardView(MorvanteelStore& store, DesignEnvironment& environment, QWidget* parent)
    : LiquidGlassSurfaceFrame(environment, parent)
    , m_store(store)
{
    setObjectName(QStringLiteral("globalPhysicsCard"));
    setModifier(liquidGlassSurface(FenceTintPalette::crystal, 20, 0.74, false, false, false));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Maximum);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(12);
    // Made as a lab label so refreshColors recolours it with the others.
    column->addWidget(makeLabLabel(heading, designFont(14.5, QFont::DemiBold), LabLabelStyle::primary, this));

    m_wallpaperBlock = new QWidget(this);
    m_wallpaperBlock->setObjectName(QStringLiteral("wallpaperBlock"));
    auto* wallpaper = new QVBoxLayout(m_wallpaperBlock);
    wallpaper->setContentsMargins(0, 0, 0, 0);
    wallpaper->setSpacing(6);
    // Starts empty; refreshWorkspace fills it and hides the whole block when there is no active
    // workspace.
    m_wallpaperLine = makeLabLabel(QString(), designFont(12), LabLabelStyle::secondary, m_wallpaperBlock);
    wallpaper->addWidget(m_wallpaperLine);
    auto* swatches = new QHBoxLayout();
    swatches->setSpacing(8);
    swatches->addStretch(1);
    // Swatches are appended in allCases order, and wallpaperSwatch and refreshWorkspace map a
    // preset to its swatch by that same index, so this order must stay the one allCases gives.
    for (const WallpaperPreset preset : allCases<WallpaperPreset>()) {
        LabSwatchButton* swatch = LabSwatchButton::wallpaperSwatch(environment, preset, m_wallpaperBlock);
        // The preset is captured by value, so each swatch chooses its own preset.
        connect(swatch, &QAbstractButton::clicked, this, [this, preset] { chooseWallpaper(preset); });
        m_wallpaperSwatches.append(swatch);
        swatches->addWidget(swatch);
    }
    swatches->addStretch(1);
    wallpaper->addLayout(swatches);
    column->addWidget(m_wallpaperBlock);

    m_snappingSwitch = new QuickControlSwitch(environment, snappingTitle, this);
    connect(m_snappingSwitch, &QAbstractButton::clicked, this, [this](bool on) {
        writePreference([this, on] { m_store.setMagneticSnappingEnabled(on); });
    });
    column->addWidget(m_snappingSwitch);

    // 4 to 32 in steps of 1 gives positions 0 to 28; position 8 reads 4 + 28 × 8 / 28 = 12.
    m_gapSlider = new LabSlider(environment, 4, 32, 1);
    connect(m_gapSlider, &LabSlider::valueEdited, this, [this](double value) {
        writePreference([this, value] { m_store.setSnapGap(value); });
    });
    column->addWidget(sliderRow(m_gapLabel, m_gapSlider));
    // 4 to 30 in steps of 1 gives positions 0 to 26.
    m_thresholdSlider = new LabSlider(environment, 4, 30, 1);
    connect(m_thresholdSlider, &LabSlider::valueEdited, this, [this](double value) {
        writePreference([this, value] { m_store.setSnapThreshold(value); });
    });
    column->addWidget(sliderRow(m_thresholdLabel, m_thresholdSlider));

    m_chameleonSwitch = new QuickControlSwitch(environment, chameleonTitle, this);
    connect(m_chameleonSwitch, &QAbstractButton::clicked, this, [this](bool on) {
        writePreference([this, on] { m_store.setChameleonGlobalEnabled(on); });
    });
    column->addWidget(m_chameleonSwitch);
    // Stored and offered; nothing consults it yet.
    m_autoTidySwitch = new QuickControlSwitch(environment, autoTidyTitle, this);
    connect(m_autoTidySwitch, &QAbstractButton::clicked, this, [this](bool on) {
        writePreference([this, on] { m_store.setAutoTidyOnDrop(on); });
    });
    column->addWidget(m_autoTidySwitch);

    connect(&m_store, &MorvanteelStore::preferencesChanged, this, &GlobalPhysicsCardView::refreshPreferences);
    connect(&m_store, &MorvanteelStore::workspacesChanged, this, &GlobalPhysicsCardView::refreshWorkspace);
    connect(&m_store, &MorvanteelStore::activeWorkspaceIDChanged, this, &GlobalPhysicsCardView::refreshWorkspace);
    connect(&environment, &DesignEnvironment::changed, this, &GlobalPhysicsCardView::refreshColors);
    refreshColors();
    refreshPreferences();
    refreshWorkspace();
}

GlobalPhysicsCardView::~GlobalPhysicsCardView() = default;

// The label is created here and handed back through the reference, which is how m_gapLabel and
// m_thresholdLabel get set; both stay null until their row is built.
QWidget* GlobalPhysicsCardView::sliderRow(GlassTextLabel*& label, LabSlider* slider)
{
    auto* rowWidget = new QWidget(this);
    auto* row = new QHBoxLayout(rowWidget);
    row->setContentsMargins(0, 0, 0, 0);
    label = makeLabLabel(QString(), designFont(13), LabLabelStyle::primary, rowWidget);
    label->setFixedWidth(120);
    row->addWidget(label);
    // The slider was made without a parent; from here the row owns it.
    slider->setParent(rowWidget);
    row->addWidget(slider, 1);
    return rowWidget;
}

LabSwatchButton* GlobalPhysicsCardView::wallpaperSwatch(WallpaperPreset preset) const
{
    // A preset missing from allCases gives index -1, and QList::value then returns a null pointer.
    return m_wallpaperSwatches.value(allCases<WallpaperPreset>().indexOf(preset));
}

void GlobalPhysicsCardView::writePreference(const std::function<void()>& write)
{
    write();
    // A refused or unchanged value: the controls go back to what is stored.
    refreshPreferences();
}

void GlobalPhysicsCardView::chooseWallpaper(WallpaperPreset preset)
{
    // The workspace as it is now; the current preset too is written again, and saved.
    std::optional<WorkspaceProfile> workspace = m_store.activeWorkspace();
    // No active workspace: there is nothing to write the wallpaper into.
    if (!workspace)
        return;
    workspace->wallpaperPreset = preset;
    m_store.updateWorkspace(*workspace);
}

void GlobalPhysicsCardView::refreshPreferences()
{
    const GlobalPreferences& preferences = m_store.preferences();
    // setChecked emits toggled but not clicked, and the switches here listen only to clicked, so
    // showing a stored value never writes it back.
    showChecked(m_snappingSwitch, preferences.magneticSnappingEnabled);
    // showValue blocks signals and does nothing while the handle is held, so the drag in progress
    // is not overridden.
    m_gapSlider->showValue(preferences.snapGap);
    m_gapSlider->setAccessibleName(gapText(preferences.snapGap));
    showText(m_gapLabel, gapText(preferences.snapGap));
    m_thresholdSlider->showValue(preferences.snapThreshold);
    m_thresholdSlider->setAccessibleName(thresholdText(preferences.snapThreshold));
    showText(m_thresholdLabel, thresholdText(preferences.snapThreshold));
    showChecked(m_chameleonSwitch, preferences.chameleonGlobalEnabled);
    showChecked(m_autoTidySwitch, preferences.autoTidyOnDrop);
}

void GlobalPhysicsCardView::refreshWorkspace()
{
    const std::optional<WorkspaceProfile> workspace = m_store.activeWorkspace();
    m_wallpaperBlock->setVisible(workspace.has_value());
    if (!workspace)
        return;
    showText(m_wallpaperLine, wallpaperLinePrefix + displayName(workspace->wallpaperPreset));
    for (int i = 0; i < m_wallpaperSwatches.size(); ++i)
        m_wallpaperSwatches.at(i)->setCurrent(allCases<WallpaperPreset>().at(i) == workspace->wallpaperPreset);
}

void GlobalPhysicsCardView::refreshColors()
{
    // findChildren reaches the labels inside the slider rows and the wallpaper block too.
    recolourLabLabels(this, environment().colorScheme());
}

} // namespace mv
