/*
 * Builds the backup card as one column: a title, a description of at most three lines, export and
 * import pill buttons, a divider and a reset button drawn in a destructive red, each wired to one
 * of the card's actions. Export asks the store for the encoded bytes first, then asks the desktop
 * services for a save path, then writes the file atomically. Import and reset each pass through a
 * Confirm callback before the store is touched. By default that callback builds a QMessageBox and
 * reads the clicked button by its object-name suffix. Results reach the user through the store's
 * status message.
 */
#include "desktop/controlcenter/BackupCardView.h"

#include "core/models/PlatformWords.h"
#include "core/store/MorvanteelStore.h"
#include "design/DesignFonts.h"
#include "design/GlassButtonBackground.h"
#include "design/GlassTextLabel.h"
#include "design/LiquidGlassPillButton.h"
#include "design/LiquidGlassTokens.h"
#include "desktop/controlcenter/ControlCenterDivider.h"
#include "desktop/controlcenter/LabControls.h"
#include "platform/AtomicFile.h"

#include <QAbstractButton>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace mv {

namespace {

// What a destructive action's text is drawn in.
QColor destructiveColor(ColorScheme scheme)
{
    // A lighter red on the dark scheme keeps the text readable against dark glass; every other
    // scheme gets the deeper red.
    return scheme == ColorScheme::dark ? QColor(0xff, 0x6b, 0x6b) : QColor(0xd7, 0x3a, 0x3a);
}

// A text button in the plain glass button style at the small control size, its text in the
// destructive colour.
class DestructiveGlassButton final : public QAbstractButton {
public:
    // Font size and padding are shared by sizeHint and paintEvent, so the measured size matches
    // the drawn text.
    static constexpr qreal fontSize = 11.5;
    static constexpr qreal paddingH = 10;
    static constexpr qreal paddingV = 4;

    DestructiveGlassButton(DesignEnvironment& environment, const QString& text, QWidget* parent)
        : QAbstractButton(parent)
        , m_environment(environment)
    {
        setText(text);
        setAccessibleName(text);
        setFocusPolicy(Qt::StrongFocus);
        setCursor(Qt::PointingHandCursor);
        setAttribute(Qt::WA_Hover);
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        // Repaints on every environment change, so the text colour and focus ring follow a new
        // colour scheme.
        connect(&m_environment, &DesignEnvironment::changed, this, qOverload<>(&QWidget::update));
    }

    QSize sizeHint() const override
    {
        const QFontMetricsF metrics(designFont(fontSize, QFont::Medium));
        // Text width plus 10 px on each side, text height plus 4 px on each side, then 1 px more
        // all round for the half-pixel inset used in paintEvent; for example, 60 px of text gives
        // 60 + 20 + 2 = 82 px wide.
        return QSizeF(metrics.horizontalAdvance(text()) + 2 * paddingH, metrics.height() + 2 * paddingV)
            .toSize()
            .grownBy(QMargins(1, 1, 1, 1));
    }
    // Together with the fixed size policy, this keeps a layout from squeezing the text.
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        const DesignEnvironment& environment = m_environment;
        QPainter painter(this);
        // Inset by half a pixel so a 1-px stroke centred on the edge stays inside the widget.
        const QRectF bounds = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        // Hover and pressed looks come from the widget's own state, so no extra fields track the
        // mouse.
        paintGlassButtonBackground(painter, bounds, environment, underMouse(), isDown());
        painter.setFont(designFont(fontSize, QFont::Medium));
        painter.setPen(destructiveColor(environment.colorScheme()));
        painter.drawText(bounds, Qt::AlignCenter, text());
        // The ring is drawn only while the button holds focus, which StrongFocus allows from the
        // keyboard. It is a 1.5-px outline in the destructive colour at 60 % opacity.
        if (hasFocus()) {
            painter.setRenderHint(QPainter::Antialiasing);
            painter.setPen(QPen(withOpacity(destructiveColor(environment.colorScheme()), 0.6), 1.5));
            painter.setBrush(Qt::NoBrush);
            // Half the height as radius makes a capsule. The ring is inset 1 px with its radius
            // cut by 1, so it follows the same curve.
            const qreal radius = bounds.height() / 2;
            painter.drawRoundedRect(bounds.adjusted(1, 1, -1, -1), radius - 1, radius - 1);
        }
    }

private:
    // Held by reference, so the environment must outlive the button.
    DesignEnvironment& m_environment;
};

} // namespace

// Both confirmations start as the static alert helpers, and callers may assign other callables. An
// empty Confirm makes import and reset stop without asking.
BackupCardView::BackupCardView(MorvanteelStore& store, platform::DesktopServices& services,
                               DesignEnvironment& environment, QWidget* parent)
    : LiquidGlassSurfaceFrame(environment, parent)
    , confirmReset(&BackupCardView::askWithResetAlert)
    , confirmImport(&BackupCardView::askWithImportAlert)
    , m_store(store)
    , m_services(services)
{
    setObjectName(QStringLiteral("backupCard"));
    setModifier(liquidGlassSurface(FenceTintPalette::cerulean, 20, 0.74, false, false, false));
    // The width is fixed at fixedCardWidth (310). Vertically, the Maximum policy lets the card
    // shrink but never grow past its hint.
    setFixedWidth(fixedCardWidth);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Maximum);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(12);

    column->addWidget(makeLabLabel(titleText, designFont(14.5, QFont::DemiBold), LabLabelStyle::primary, this));

    auto* description = makeLabLabel(descriptionText, designFont(11.5), LabLabelStyle::secondary, this);
    // Capped at three lines, so a long text cannot stretch the card.
    description->setMaximumLines(3);
    description->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    description->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    column->addWidget(description);

    m_exportButton = new LiquidGlassPillButton(environment, exportButtonTitle, QStringLiteral("square.and.arrow.up"),
                                               FenceTintPalette::cerulean, this);
    m_exportButton->setObjectName(QStringLiteral("exportBackupButton"));
    m_exportButton->setProminent(true);
    m_exportButton->setCompact(true);
    // The pill buttons run their action callback rather than emit a signal. They are children of
    // the card, so they are destroyed with it and the captured this never outlives them.
    m_exportButton->action = [this] { exportBackup(); };
    column->addWidget(m_exportButton, 0, Qt::AlignLeft);

    m_importButton = new LiquidGlassPillButton(environment, importButtonTitle, QStringLiteral("square.and.arrow.down"),
                                               FenceTintPalette::crystal, this);
    m_importButton->setObjectName(QStringLiteral("importBackupButton"));
    m_importButton->setProminent(false);
    m_importButton->setCompact(true);
    m_importButton->action = [this] { importBackup(); };
    column->addWidget(m_importButton, 0, Qt::AlignLeft);

    column->addWidget(new ControlCenterDivider(environment, 0.25, this));

    m_resetButton = new DestructiveGlassButton(environment, resetButtonTitle, this);
    m_resetButton->setObjectName(QStringLiteral("resetDefaultsButton"));
    // The reset button is a plain QAbstractButton, so it is wired through clicked instead of an
    // action callback.
    connect(m_resetButton, &QAbstractButton::clicked, this, &BackupCardView::resetToDefaults);
    column->addWidget(m_resetButton, 0, Qt::AlignLeft);

    connect(&environment, &DesignEnvironment::changed, this, &BackupCardView::refreshColors);
    // Called once here as well as on each change, so the labels have the right colours from the
    // first paint.
    refreshColors();
}

BackupCardView::~BackupCardView() = default;

void BackupCardView::refreshColors()
{
    recolourLabLabels(this, environment().colorScheme());
}

void BackupCardView::exportBackup()
{
    // The bytes are taken now, so the file holds the state as it was when the button was pressed.
    const auto exported = m_store.exportBackupJSON();
    // When the store cannot encode, no dialog opens and no status message is set.
    if (!exported)
        return;
    const std::optional<QString> path =
        m_services.chooseSaveFile(window(), exportButtonTitle, suggestedFileName, fileFilter);
    // A cancelled dialog (no value) and an empty path both end quietly, and the store is left
    // untouched.
    if (!path || path->isEmpty())
        return;
    // The optional error is set only on failure; its description follows exportFailedPrefix in the
    // status line.
    if (const auto error = platform::writeFileAtomically(*path, exported.value().bytes)) {
        m_store.setLastStatusMessage(exportFailedPrefix + error->errorDescription());
        return;
    }
    // Only a backup that reached the disk counts as exported.
    m_store.markBackupExported(exported.value().exportedAt);
    // The status names only the file, not its folder: a path ending in Morvanteel-Backup.json
    // shows as Morvanteel-Backup.json.
    m_store.setLastStatusMessage(exportedStatusPrefix + QFileInfo(*path).fileName());
}

void BackupCardView::importBackup()
{
    // The file is picked before the question is asked, so cancelling the picker never shows the
    // alert.
    const std::optional<QString> path = m_services.chooseOpenFile(window(), importButtonTitle, fileFilter);
    if (!path || path->isEmpty())
        return;
    // Everything the user has now is replaced: asked first, like the reset.
    if (!confirmImport || !confirmImport(window()))
        return;
    // The store reads and applies the file itself; this card only reports an error.
    const auto imported = m_store.importBackupFile(*path);
    // On success the store has told what it imported.
    if (!imported)
        m_store.setLastStatusMessage(importFailureText(imported.error().message));
}

void BackupCardView::resetToDefaults()
{
    // An empty confirmReset counts as a no, so nothing is reset without an answer.
    if (confirmReset && confirmReset(window()))
        m_store.resetToDefaults(true);
}

QString BackupCardView::importFailureText(const QString& reason)
{
    // Most of the store's reasons carry the prefix already; one is never shown twice.
    return reason.startsWith(importFailedPrefix) ? reason : importFailedPrefix + reason;
}

namespace {

// A question before the whole state is replaced: "取消" is its default and its Esc button, the
// confirming button destructive. Its buttons are named `name` + "Cancel" and `name` + "Confirm".
std::unique_ptr<QMessageBox> makeReplacementAlert(QWidget* parent, const QString& name, const QString& title,
                                                  const QString& message, const QString& confirmTitle)
{
    // The alert is parented so it opens over the window, but the unique_ptr owns it; deleting a
    // QObject removes it from its parent's children.
    auto alert = std::make_unique<QMessageBox>(parent);
    alert->setIcon(QMessageBox::Warning);
    alert->setWindowTitle(title);
    // The title doubles as the main text, and the message goes below it as informative text.
    alert->setText(title);
    alert->setInformativeText(message);
    // Both alerts use the same cancel label, resetAlertCancel.
    QPushButton* cancel = alert->addButton(BackupCardView::resetAlertCancel, QMessageBox::RejectRole);
    cancel->setObjectName(name + QStringLiteral("Cancel"));
    QPushButton* confirm = alert->addButton(confirmTitle, QMessageBox::DestructiveRole);
    confirm->setObjectName(name + QStringLiteral("Confirm"));
    // Enter and Esc both resolve to cancel, so a hurried key press does not replace the state.
    alert->setDefaultButton(cancel);
    alert->setEscapeButton(cancel);
    return alert;
}

bool confirmedBy(QMessageBox& alert)
{
    alert.exec();
    // The answer is decided by object-name suffix, not by role or label. Esc gives the cancel
    // button, and a close without any click leaves clickedButton null, so both yield false.
    return alert.clickedButton() && alert.clickedButton()->objectName().endsWith(QStringLiteral("Confirm"));
}

} // namespace

QString BackupCardView::importAlertMessage()
{
    // Built on each call through withPlatformWords, unlike the other texts, which are static
    // constants.
    return withPlatformWords(
        QStringLiteral("将用备份文件中的工作区、围栏、智能规则与偏好设置替换当前的全部配置。导入后可用 ⌘Z 撤销。"));
}

std::unique_ptr<QMessageBox> BackupCardView::makeResetAlert(QWidget* parent)
{
    // The name prefix gives the buttons the object names resetAlertCancel and resetAlertConfirm,
    // and the Confirm suffix is what confirmedBy matches.
    return makeReplacementAlert(parent, QStringLiteral("resetAlert"), resetAlertTitle, resetAlertMessage,
                                resetAlertConfirm);
}

bool BackupCardView::askWithResetAlert(QWidget* parent)
{
    // The alert lives only for this call: the temporary unique_ptr deletes it at the end of the
    // full expression.
    return confirmedBy(*makeResetAlert(parent));
}

std::unique_ptr<QMessageBox> BackupCardView::makeImportAlert(QWidget* parent)
{
    return makeReplacementAlert(parent, QStringLiteral("importAlert"), importAlertTitle, importAlertMessage(),
                                importAlertConfirm);
}

bool BackupCardView::askWithImportAlert(QWidget* parent)
{
    // Same lifetime as the reset question; the buttons are named importAlertCancel and
    // importAlertConfirm.
    return confirmedBy(*makeImportAlert(parent));
}

} // namespace mv
