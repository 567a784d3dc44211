/*
 * Builds the new-workspace popover from the base class's field, picker and button-row helpers.
 * Both pickers are filled from their enum cases and preselected, and the three accessors read the
 * field and pickers back as they stand.
 */
#include "desktop/controlcenter/NewWorkspacePopover.h"

#include "desktop/controlcenter/EnumPicker.h"

#include <QComboBox>
#include <QLineEdit>

namespace mv {

NewWorkspacePopover::NewWorkspacePopover(DesignEnvironment& environment, QWidget* parent)
    : ControlCenterPopover(environment, heading, 280, parent)
{
    setObjectName(QStringLiteral("newWorkspacePopover"));
    m_name = addField(namePlaceholder);
    m_name->setObjectName(QStringLiteral("workspaceNameField"));
    m_tint = addPicker(tintPickerTitle);
    enumpicker::fill<FenceTintPalette>(*m_tint);
    // Cerulean is both the initial selection and the fallback passed to current() in tint(); keep
    // the two in step.
    enumpicker::select(*m_tint, FenceTintPalette::cerulean);
    m_wallpaper = addPicker(wallpaperPickerTitle);
    enumpicker::fill<WallpaperPreset>(*m_wallpaper);
    // As with the tint, tahoeAurora is also the fallback that wallpaper() passes to current().
    enumpicker::select(*m_wallpaper, WallpaperPreset::tahoeAurora);
    addButtonRow();
}

QString NewWorkspacePopover::name() const
{
    return m_name->text();
}

FenceTintPalette NewWorkspacePopover::tint() const
{
    return enumpicker::current(*m_tint, FenceTintPalette::cerulean);
}

WallpaperPreset NewWorkspacePopover::wallpaper() const
{
    return enumpicker::current(*m_wallpaper, WallpaperPreset::tahoeAurora);
}

} // namespace mv
