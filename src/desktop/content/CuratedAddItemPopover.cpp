/*
 * A popup frame where the user builds a curated quick-launch item: a row of kind segments, a title
 * field, a target field with an optional browse button, and cancel and add buttons. The popover
 * only holds input; browse, cancel and add, and Return in either field, call the onBrowse,
 * onCancel and onAdd callbacks, each skipped when unset. Choosing a segment goes through setKind
 * to refreshKind, which highlights that segment, swaps the target placeholder and shows browse
 * only for files and apps. showAt sizes, places and focuses it, and paintEvent draws the rounded
 * body that the window shape matches.
 */
#include "desktop/content/CuratedAddItemPopover.h"

#include "design/DesignFonts.h"
#include "design/GlassTextLabel.h"
#include "design/LiquidGlassPillButton.h"
#include "design/PopoverPlacement.h"
#include "platform/gui/WindowGlass.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace mv {

namespace {

// Shared by the window shape and the painted outline, so the two corners line up.
constexpr double cornerRadius = 12;

} // namespace

// The order here is the button order left to right; url comes first and is also the starting kind.
QList<std::pair<FenceItemKind, QString>> CuratedAddItemPopover::kindSegments()
{
    return {
        {FenceItemKind::url, QStringLiteral("网页链接")},
        {FenceItemKind::file, QStringLiteral("文件/文件夹")},
        {FenceItemKind::app, QStringLiteral("应用")},
        {FenceItemKind::shortcut, QStringLiteral("快捷指令")},
    };
}

QString CuratedAddItemPopover::targetPlaceholder(FenceItemKind kind)
{
    // Only url gets a web-address hint; file, app and shortcut all get the path-or-scheme hint.
    return kind == FenceItemKind::url ? QStringLiteral("https://...") : QStringLiteral("/路径 或 URL Scheme");
}

// Only file and app targets can be picked from disk; for url and shortcut the browse button is
// hidden.
bool CuratedAddItemPopover::offersBrowsing(FenceItemKind kind)
{
    return kind == FenceItemKind::file || kind == FenceItemKind::app;
}

// As a Qt::Popup it closes on any click outside itself and takes input while open.
CuratedAddItemPopover::CuratedAddItemPopover(DesignEnvironment& environment, QWidget* parent)
    : QFrame(parent, Qt::Popup)
    , m_environment(environment)
{
    // The click that closes the popover outside it is not replayed: on the add button it
    // would open it again at once.
    setAttribute(Qt::WA_NoMouseReplay);
    setAttribute(Qt::WA_TranslucentBackground);
    // The width is fixed; the height follows the content and is measured by adjustSize in showAt.
    setFixedWidth(320);
    // Without a compositor the see-through corners would show black: the window takes its
    // rounded outline as its shape.
    platform::keepRoundedWindowGlass(*this, cornerRadius);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(14, 14, 14, 14);
    column->setSpacing(10);

    m_heading = new GlassTextLabel(this);
    m_heading->setFont(designFont(13, QFont::DemiBold));
    m_heading->setText(heading);
    column->addWidget(m_heading);

    auto* picker = new QWidget(this);
    picker->setAccessibleName(pickerTitle);
    auto* segments = new QHBoxLayout(picker);
    segments->setContentsMargins(0, 0, 0, 0);
    segments->setSpacing(4);
    // Each segment's action only calls setKind; the kind and button are kept as a pair so
    // refreshKind and segmentButton can find the button for a kind.
    for (const auto& [kind, label] : kindSegments()) {
        auto* button = new LiquidGlassPillButton(environment, label, std::nullopt, FenceTintPalette::crystal, picker);
        button->setCompact(true);
        button->action = [this, kind] { setKind(kind); };
        segments->addWidget(button);
        m_segments.append({kind, button});
    }
    segments->addStretch(1);
    column->addWidget(picker);

    m_title = new QLineEdit(this);
    m_title->setPlaceholderText(titlePlaceholder);
    column->addWidget(m_title);

    auto* targetRow = new QHBoxLayout();
    targetRow->setSpacing(8);
    m_target = new QLineEdit(this);
    targetRow->addWidget(m_target, 1);
    m_browse = new LiquidGlassPillButton(environment, browseText, std::nullopt, FenceTintPalette::crystal, this);
    m_browse->setCompact(true);
    // An unset onBrowse makes the button a no-op; cancel and add follow the same rule below.
    m_browse->action = [this] {
        if (onBrowse)
            onBrowse();
    };
    targetRow->addWidget(m_browse);
    column->addLayout(targetRow);

    auto* buttons = new QHBoxLayout();
    buttons->setSpacing(8);
    buttons->addStretch(1);
    m_cancel = new LiquidGlassPillButton(environment, QStringLiteral("取消"), std::nullopt, FenceTintPalette::crystal,
                                         this);
    m_cancel->setCompact(true);
    m_cancel->action = [this] {
        if (onCancel)
            onCancel();
    };
    buttons->addWidget(m_cancel);
    m_add = new LiquidGlassPillButton(environment, QStringLiteral("添加"), std::nullopt, FenceTintPalette::cerulean,
                                      this);
    m_add->setCompact(true);
    m_add->setProminent(true);
    m_add->action = [this] {
        if (onAdd)
            onAdd();
    };
    buttons->addWidget(m_add);
    column->addLayout(buttons);

    // Return in either field adds, as the prominent button would.
    connect(m_title, &QLineEdit::returnPressed, this, [this] {
        if (onAdd)
            onAdd();
    });
    connect(m_target, &QLineEdit::returnPressed, this, [this] {
        if (onAdd)
            onAdd();
    });
    // Repaint when the design environment changes, since paintEvent reads its colours at paint
    // time.
    connect(&m_environment, &DesignEnvironment::changed, this, qOverload<>(&QWidget::update));
    // Needed because setKind returns early for the kind already held: without this the default url
    // state would never be shown.
    refreshKind();
}

// Returns nullptr for a kind that kindSegments does not list.
LiquidGlassPillButton* CuratedAddItemPopover::segmentButton(FenceItemKind kind) const
{
    for (const auto& [segmentKind, button] : m_segments) {
        if (segmentKind == kind)
            return button;
    }
    return nullptr;
}

void CuratedAddItemPopover::setKind(FenceItemKind kind)
{
    // Choosing the segment already selected changes nothing and skips the refresh.
    if (m_kind == kind)
        return;
    m_kind = kind;
    refreshKind();
}

void CuratedAddItemPopover::refreshKind()
{
    for (const auto& [kind, button] : m_segments) {
        // Exactly one segment, the current kind, is drawn prominent.
        button->setProminent(kind == m_kind);
    }
    m_target->setPlaceholderText(targetPlaceholder(m_kind));
    m_browse->setVisible(offersBrowsing(m_kind));
}

void CuratedAddItemPopover::showAt(QWidget* anchor)
{
    // The size must be final before it is placed, since popoverOriginBelow centres by this size.
    adjustSize();
    move(popoverOriginBelow(*anchor, size()));
    show();
    // The title field takes focus, so typing starts there.
    m_title->setFocus(Qt::PopupFocusReason);
}

void CuratedAddItemPopover::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Inset by half a pixel so the 1-pixel pen lies on pixel centres and its outer half is not
    // clipped at the edge.
    const QRectF bounds = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath path;
    path.addRoundedRect(bounds, cornerRadius, cornerRadius);
    painter.fillPath(path, palette().color(QPalette::Window));
    painter.setPen(QPen(palette().color(QPalette::Mid), 1));
    painter.drawPath(path);
}

} // namespace mv
