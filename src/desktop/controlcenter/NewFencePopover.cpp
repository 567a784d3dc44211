/*
 * Builds the new-fence form: a title field, kind and tint pickers, and a row with a folder path
 * field and a choose-folder button. The kind picker's index change drives refreshPathRow, which
 * shows the path row only for the portal kind and resizes the popover while it is on screen. The
 * getters read the widgets directly; the setters write only when the value differs. The
 * choose-folder button forwards to onChooseFolder when the owner has set it.
 */
#include "desktop/controlcenter/NewFencePopover.h"

#include "design/LiquidGlassPillButton.h"
#include "desktop/controlcenter/EnumPicker.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QVBoxLayout>

namespace mv {

namespace {

void setFieldText(QLineEdit& field, const QString& text)
{
    // QLineEdit::setText resets the cursor and the undo history, so equal text is left alone.
    if (field.text() != text)
        field.setText(text);
}

} // namespace

NewFencePopover::NewFencePopover(DesignEnvironment& environment, QWidget* parent)
    : ControlCenterPopover(environment, heading, 340, parent)
{
    setObjectName(QStringLiteral("newFencePopover"));
    m_title = addField(titlePlaceholder);
    m_title->setObjectName(QStringLiteral("fenceTitleField"));
    m_kind = addPicker(kindPickerTitle);
    enumpicker::fill<FenceKind>(*m_kind);
    // A new popover starts on the portal kind and the crystal tint.
    enumpicker::select(*m_kind, FenceKind::portal);
    m_tint = addPicker(tintPickerTitle);
    enumpicker::fill<FenceTintPalette>(*m_tint);
    enumpicker::select(*m_tint, FenceTintPalette::crystal);

    m_pathRow = new QWidget(this);
    auto* pathRow = new QHBoxLayout(m_pathRow);
    pathRow->setContentsMargins(0, 0, 0, 0);
    pathRow->setSpacing(8);
    auto* pathColumn = new QVBoxLayout();
    pathColumn->setContentsMargins(0, 0, 0, 0);
    // The path field goes into its own column inside the row, not into the popover's main column,
    // so hiding the row hides the field too.
    m_path = addField(pathPlaceholder, pathColumn);
    m_path->setObjectName(QStringLiteral("portalPathField"));
    pathRow->addLayout(pathColumn, 1);
    m_chooseFolder = new LiquidGlassPillButton(environment, chooseFolderText, std::nullopt, FenceTintPalette::crystal,
                                               m_pathRow);
    m_chooseFolder->setObjectName(QStringLiteral("chooseFolderButton"));
    m_chooseFolder->setCompact(true);
    // With no handler set, the button does nothing.
    m_chooseFolder->action = [this] {
        if (onChooseFolder)
            onChooseFolder();
    };
    pathRow->addWidget(m_chooseFolder);
    column()->addWidget(m_pathRow);
    addButtonRow();

    connect(m_kind, &QComboBox::currentIndexChanged, this, &NewFencePopover::refreshPathRow);
    // Runs once so the row matches the kind; with portal preselected the row stays shown.
    refreshPathRow();
}

QString NewFencePopover::title() const
{
    return m_title->text();
}

FenceKind NewFencePopover::kind() const
{
    // A picker whose current entry maps to no kind reads as portal.
    return enumpicker::current(*m_kind, FenceKind::portal);
}

FenceTintPalette NewFencePopover::tint() const
{
    return enumpicker::current(*m_tint, FenceTintPalette::crystal);
}

QString NewFencePopover::portalPath() const
{
    return m_path->text();
}

void NewFencePopover::setTitle(const QString& title)
{
    setFieldText(*m_title, title);
}

void NewFencePopover::setKind(FenceKind kind)
{
    enumpicker::select(*m_kind, kind);
}

void NewFencePopover::setTint(FenceTintPalette tint)
{
    enumpicker::select(*m_tint, tint);
}

void NewFencePopover::setPortalPath(const QString& path)
{
    setFieldText(*m_path, path);
}

bool NewFencePopover::showsPathRow() const
{
    // isHidden, not isVisible, so the answer holds while the popover itself is off screen.
    return !m_pathRow->isHidden();
}

void NewFencePopover::refreshPathRow()
{
    const bool shown = kind() == FenceKind::portal;
    if (showsPathRow() == shown)
        return;
    m_pathRow->setVisible(shown);
    // A hidden popover is not resized here.
    if (isVisible())
        adjustSize();
}

} // namespace mv
