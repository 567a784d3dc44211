/*
 * Builds the companion page: a header whose title block and two segmented pickers share a wrapping
 * row, then a device stage holding the device screen, which takes all spare height. The device
 * picker drives the screen and stage directly, so the choice belongs to the page alone. The layout
 * picker writes the store's preferred layout and moves only when the store signals
 * preferencesChanged. The title colours follow the design environment's colour scheme.
 */
#include "desktop/controlcenter/CompanionCanvasPreviewTabView.h"

#include "core/store/MorvanteelStore.h"
#include "design/DesignEnvironment.h"
#include "design/DesignFonts.h"
#include "design/GlassTextLabel.h"
#include "design/LiquidGlassTokens.h"
#include "design/LiquidGlassToolbarGroup.h"
#include "design/WrappingRowLayout.h"
#include "desktop/controlcenter/CompanionDeviceScreen.h"
#include "desktop/controlcenter/CompanionDeviceStage.h"
#include "desktop/controlcenter/CompanionSegmentedPicker.h"

#include <QVBoxLayout>

namespace mv {

namespace {

// The display names of every case of E, in allCases order, so a picker index maps back to its
// value through that same list.
template<ModelEnum E>
QStringList displayNames()
{
    QStringList names;
    for (const E value : allCases<E>())
        names.append(displayName(value));
    return names;
}

} // namespace

CompanionCanvasPreviewTabView::CompanionCanvasPreviewTabView(MorvanteelStore& store, DesignEnvironment& environment,
                                                             QWidget* parent)
    : QWidget(parent)
    , m_store(store)
    , m_environment(environment)
{
    setObjectName(QStringLiteral("companionPage"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(22, 22, 22, 22);
    column->setSpacing(14);

    // The titles and the pickers side by side while both fit whole, the subtitle wrapping
    // beside the pickers; in a narrow window the pickers go on below.
    auto* header = new QWidget(this);
    header->setObjectName(QStringLiteral("pageHeader"));
    auto* headerRow = new WrappingRowLayout(12, 8, header);
    auto* names = new QWidget(header);
    names->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    auto* namesColumn = new QVBoxLayout(names);
    namesColumn->setContentsMargins(0, 0, 0, 0);
    namesColumn->setSpacing(2);
    m_title = new GlassTextLabel(names);
    m_title->setText(pageTitle);
    m_title->setFont(designFont(21, QFont::Bold));
    // Never cut: the row is never narrower than the title.
    m_title->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Fixed);
    m_subtitle = new GlassTextLabel(names);
    m_subtitle->setText(pageSubtitle);
    m_subtitle->setFont(designFont(12));
    // Up to three lines before the subtitle is cut.
    m_subtitle->setMaximumLines(3);
    // Ignored horizontally, so a long subtitle wraps within whatever width the row gives it
    // instead of widening the header.
    m_subtitle->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    namesColumn->addWidget(m_title);
    namesColumn->addWidget(m_subtitle);
    headerRow->addWidget(names);

    const FenceTintPalette accent = FenceTintPalette::cerulean;
    auto* pickers = new LiquidGlassToolbarGroup(8, header, LiquidGlassToolbarGroup::Flow::wrapping);
    m_devicePicker = new CompanionSegmentedPicker(environment, devicePickerName, displayNames<CompanionDeviceKind>(),
                                                  220, accent, pickers);
    m_devicePicker->setObjectName(QStringLiteral("devicePicker"));
    m_layoutPicker = new CompanionSegmentedPicker(environment, layoutPickerName, displayNames<iOSLayoutMode>(), 190,
                                                  accent, pickers);
    m_layoutPicker->setObjectName(QStringLiteral("layoutPicker"));
    pickers->addWidget(m_devicePicker);
    pickers->addWidget(m_layoutPicker);
    headerRow->addTrailingWidget(pickers);
    column->addWidget(header);

    // Made without a parent and handed to the stage.
    m_screen = new CompanionDeviceScreen(store, environment);
    m_stage = new CompanionDeviceStage(m_screen, environment, this);
    column->addWidget(m_stage, 1);

    // QList::value returns a default-constructed value for an index outside the list instead of
    // failing.
    m_devicePicker->onChoose = [this](int index) { setDevice(allCases<CompanionDeviceKind>().value(index)); };
    m_layoutPicker->onChoose = [this](int index) { chooseLayout(allCases<iOSLayoutMode>().value(index)); };
    // The layout picker follows the store, so a change of the preferred layout made anywhere else
    // moves it too.
    connect(&m_store, &MorvanteelStore::preferencesChanged, this, &CompanionCanvasPreviewTabView::refreshLayoutPicker);
    connect(&m_environment, &DesignEnvironment::changed, this, &CompanionCanvasPreviewTabView::refreshColors);

    // The screen starts on the phone, and the picker is set from it so both agree from the start.
    m_devicePicker->setCurrentIndex(int(allCases<CompanionDeviceKind>().indexOf(device())));
    refreshLayoutPicker();
    refreshColors();
}

CompanionCanvasPreviewTabView::~CompanionCanvasPreviewTabView() = default;

CompanionDeviceKind CompanionCanvasPreviewTabView::device() const
{
    return m_screen->device();
}

void CompanionCanvasPreviewTabView::setDevice(CompanionDeviceKind device)
{
    m_screen->setDevice(device);
    m_stage->refreshDevice();
    // The picker is synced after the screen and stage, so a setDevice called from code also shows
    // the new choice.
    m_devicePicker->setCurrentIndex(int(allCases<CompanionDeviceKind>().indexOf(device)));
}

void CompanionCanvasPreviewTabView::chooseLayout(iOSLayoutMode layout)
{
    // Choosing the layout that is already preferred writes nothing, so no preferencesChanged round
    // trip follows.
    if (m_store.preferences().preferrediOSLayout == layout)
        return;
    m_store.setPreferrediOSLayout(layout);
}

void CompanionCanvasPreviewTabView::refreshLayoutPicker()
{
    // The picker is moved only here, after the store has the new value, so it always shows the
    // stored layout.
    m_layoutPicker->setCurrentIndex(int(allCases<iOSLayoutMode>().indexOf(m_store.preferences().preferrediOSLayout)));
}

void CompanionCanvasPreviewTabView::refreshColors()
{
    // Only the two header labels are recoloured here; the pickers, stage and screen take the
    // environment themselves.
    const ColorScheme scheme = m_environment.colorScheme();
    m_title->setColor(GlassPalette::primaryForeground(scheme));
    m_subtitle->setColor(GlassPalette::secondaryForeground(scheme));
}

} // namespace mv
