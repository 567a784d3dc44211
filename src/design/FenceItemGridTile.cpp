/*
 * Paints one fence item as a clickable tile in either of two densities. In grid density it shows a
 * centered gradient icon with an optional pin, up to two title lines and one caption; in the other
 * density it shows a small icon badge, a single-line title with a pin, a subtitle and a
 * right-aligned badge. Setters whose values change text or size go through changed, which also
 * updates geometry, while paint-only values just call update. geometry turns the bounds into the
 * rectangles of each part and is shared by paintEvent, heightForWidth and sizeHint. The glass,
 * edge, icon and grid pin come from a cached picture keyed by every value they depend on; the
 * texts are drawn over it on each paint.
 */
#include "design/FenceItemGridTile.h"

#include "design/CachedPainting.h"
#include "design/DesignFonts.h"
#include "design/GlassTextLabel.h"
#include "design/LiquidGlassBadge.h"
#include "design/LiquidGlassIconBadge.h"
#include "design/LiquidGlassShapeKind.h"
#include "design/LiquidGlassTokens.h"
#include "design/SymbolIcons.h"

#include <QFontMetricsF>
#include <QPainter>

#include <cmath>

namespace mv {

namespace {

constexpr qreal gridCaptionSize = 9.5;
constexpr qreal listTitleSize = 12;
constexpr qreal listSubtitleSize = 10;
constexpr qreal listIconSide = 28;

// Treats an empty string the same as no string, so an empty badge never takes the caption's place.
std::optional<QString> present(const std::optional<QString>& text)
{
    if (text && !text->isEmpty())
        return text;
    return std::nullopt;
}

QFont gridTitleFont(double iconScale)
{
    return designFont(FenceItemGridTile::gridTitleFontSize(iconScale), QFont::Medium);
}

} // namespace

// Hover is tracked so the fill and border can react to it. A click calls onActivate when it is
// set, and an environment change only repaints, because the scheme affects colors but not sizes.
FenceItemGridTile::FenceItemGridTile(DesignEnvironment& environment, QWidget* parent)
    : QAbstractButton(parent)
    , m_environment(environment)
{
    setAttribute(Qt::WA_Hover);
    setFocusPolicy(Qt::TabFocus);
    connect(this, &QAbstractButton::clicked, this, [this] {
        if (onActivate)
            onActivate();
    });
    connect(&m_environment, &DesignEnvironment::changed, this, qOverload<>(&QWidget::update));
}

qreal FenceItemGridTile::iconSide(double iconScale)
{
    // Scales a 42-point icon, clamped to 32–58: a scale of 1 gives 42, 0.5 gives 21 and so 32, and
    // 2 gives 84 and so 58.
    return std::clamp(42.0 * iconScale, 32.0, 58.0);
}

qreal FenceItemGridTile::gridTitleFontSize(double iconScale)
{
    // Clamped to 10.5–13.225; for example, a scale of 0.8 gives 9.2 and so 10.5.
    return std::clamp(11.5 * iconScale, 10.5, 11.5 * 1.15);
}

ColorScheme FenceItemGridTile::scheme() const
{
    return m_environment.colorScheme();
}

// The title also becomes the button text and the accessible name; updateGeometry is needed because
// title lines, caption, subtitle, density and scale all feed the size hints.
void FenceItemGridTile::changed()
{
    setText(m_title);
    setAccessibleName(m_title);
    updateGeometry();
    update();
}

void FenceItemGridTile::setTitle(const QString& title)
{
    if (m_title == title)
        return;
    m_title = title;
    changed();
}

void FenceItemGridTile::setSubtitle(const std::optional<QString>& subtitle)
{
    if (m_subtitle == subtitle)
        return;
    m_subtitle = subtitle;
    changed();
}

void FenceItemGridTile::setSymbolName(const QString& symbolName)
{
    if (m_symbolName == symbolName)
        return;
    // The symbol, tint, pin, selection and directory flag only change pixels, so these setters
    // repaint without asking for a new layout.
    m_symbolName = symbolName;
    update();
}

void FenceItemGridTile::setBadgeText(const std::optional<QString>& badgeText)
{
    if (m_badgeText == badgeText)
        return;
    m_badgeText = badgeText;
    changed();
}

void FenceItemGridTile::setTint(FenceTintPalette tint)
{
    if (m_tint == tint)
        return;
    m_tint = tint;
    update();
}

void FenceItemGridTile::setDensity(FenceDisplayDensity density)
{
    if (m_density == density)
        return;
    m_density = density;
    changed();
}

void FenceItemGridTile::setIconScale(double iconScale)
{
    // NaN and infinite scales are rejected before comparison, so they never reach the clamps in
    // iconSide and gridTitleFontSize.
    if (!std::isfinite(iconScale) || m_iconScale == iconScale)
        return;
    m_iconScale = iconScale;
    changed();
}

void FenceItemGridTile::setPinned(bool pinned)
{
    if (m_isPinned == pinned)
        return;
    m_isPinned = pinned;
    update();
}

void FenceItemGridTile::setSelected(bool selected)
{
    if (m_isSelected == selected)
        return;
    m_isSelected = selected;
    update();
}

void FenceItemGridTile::setDirectory(bool directory)
{
    if (m_isDirectory == directory)
        return;
    m_isDirectory = directory;
    update();
}

void FenceItemGridTile::setItem(const FenceItem& item)
{
    // Going through the setters means unchanged fields do no work; only folder items count as
    // directories.
    setTitle(item.title);
    setSubtitle(item.subtitle);
    setSymbolName(item.symbolName);
    setBadgeText(item.badgeText);
    setPinned(item.isPinned);
    setDirectory(item.kind == FenceItemKind::folder);
}

std::optional<QString> FenceItemGridTile::gridCaption() const
{
    // A non-empty badge takes the caption line; only without one does the subtitle show.
    if (auto badge = present(m_badgeText))
        return badge;
    return present(m_subtitle);
}

bool FenceItemGridTile::captionIsBadge() const
{
    return present(m_badgeText).has_value();
}

std::optional<QString> FenceItemGridTile::listBadge() const
{
    return present(m_badgeText);
}

std::optional<QString> FenceItemGridTile::listSubtitle() const
{
    return present(m_subtitle);
}

FenceTintPalette FenceItemGridTile::listIconTint() const
{
    // Directories always get cerulean in list density, whatever the fence's tint.
    return m_isDirectory ? FenceTintPalette::cerulean : m_tint;
}

std::pair<QColor, QColor> FenceItemGridTile::gridIconGradient() const
{
    const bool dark = scheme() == ColorScheme::dark;
    // Directories blend system blue into cyan; other items use the tint at two strengths. Dark
    // schemes use 0.3 and 0.14 opacity, light ones 0.22 and 0.1.
    const QColor first = m_isDirectory ? GlassPalette::systemBlue(scheme()) : swiftUIColor(m_tint);
    const QColor second = m_isDirectory ? GlassPalette::systemCyan(scheme()) : swiftUIColor(m_tint);
    return {withOpacity(first, dark ? 0.3 : 0.22), withOpacity(second, dark ? 0.14 : 0.1)};
}

QColor FenceItemGridTile::fillColor() const
{
    // Selection wins over hover: a selected tile keeps its tinted fill whether or not the pointer
    // is over it.
    if (m_isSelected)
        return withOpacity(swiftUIColor(m_tint), 0.24);
    return withOpacity(GlassPalette::primary(scheme()), m_isHovered ? 0.1 : 0.04);
}

QColor FenceItemGridTile::borderColor() const
{
    if (m_isSelected)
        return withOpacity(swiftUIColor(m_tint), 0.75);
    return m_isHovered ? withOpacity(Qt::white, 0.24) : withOpacity(GlassPalette::primary(scheme()), 0.06);
}

qreal FenceItemGridTile::borderWidth() const
{
    return m_isSelected ? 1.3 : 0.6;
}

FenceItemTileGeometry FenceItemGridTile::geometry(const QRectF& bounds) const
{
    FenceItemTileGeometry g;
    if (m_density == FenceDisplayDensity::grid) {
        const qreal side = iconSide(m_iconScale);
        // Insets 6 at the sides and 8 at top and bottom; the icon is centered horizontally at the
        // top of the content.
        const QRectF content = bounds.adjusted(6, 8, -6, -8);
        g.icon = QRectF(content.center().x() - side / 2, content.top(), side, side);
        if (m_isPinned) {
            const qreal pinSide = SymbolIcons::sideForFontSize(8.5) + 6; // symbol padded 3 each side
            // The pin badge is the 8.5-point symbol plus 3 of padding on each side, centered on
            // the icon's top-right corner, then moved 4 right and 4 up.
            g.pin = QRectF(g.icon.right() - pinSide / 2 + 4, g.icon.top() - pinSide / 2 - 4, pinSide, pinSide);
            // Nudged up over the icon's corner it would stick out of the tile and lose its top
            // half; it stays whole inside the tile's edge.
            g.pin.moveTop(std::max(g.pin.top(), bounds.top() + 1));
            g.pin.moveRight(std::min(g.pin.right(), bounds.right() - 1));
        }
        const QFont font = gridTitleFont(m_iconScale);
        // The title takes one or two wrapped lines; an empty title still reserves one line, so
        // tiles keep their height.
        const qsizetype lines = std::max<qsizetype>(1, layoutTextLines(m_title, font, content.width(), 2).size());
        g.title = QRectF(content.left(), g.icon.bottom() + 6, content.width(), QFontMetricsF(font).height() * qreal(lines));
        if (gridCaption()) {
            const QFontMetricsF caption(designFont(gridCaptionSize));
            // The caption sits 6 below the title and gets one line of the caption font.
            g.caption = QRectF(content.left(), g.title.bottom() + 6, content.width(), caption.height());
        }
        return g;
    }
    // List density: insets of 9 at the sides and 6 at top and bottom, with a fixed 28-side icon
    // centered vertically on the left.
    const QRectF content = bounds.adjusted(9, 6, -9, -6);
    g.icon = QRectF(content.left(), content.center().y() - listIconSide / 2, listIconSide, listIconSide);
    qreal right = content.right();
    if (auto badge = listBadge()) {
        const QSizeF size = LiquidGlassBadge::sizeFor(*badge, std::nullopt);
        g.badge = QRectF(right - size.width(), content.center().y() - size.height() / 2, size.width(), size.height());
        right = g.badge.left() - 9 - 4; // spacing, then the spacer's minimum
    } else {
        right -= 9 + 4;
    }
    const qreal textLeft = g.icon.right() + 9;
    const QFontMetricsF titleMetrics(designFont(listTitleSize, QFont::Medium));
    const QFontMetricsF subtitleMetrics(designFont(listSubtitleSize));
    const bool hasSubtitle = listSubtitle().has_value();
    const qreal blockHeight = titleMetrics.height() + (hasSubtitle ? 1 + subtitleMetrics.height() : 0);
    const qreal top = content.center().y() - blockHeight / 2;
    const qreal pinSide = m_isPinned ? SymbolIcons::sideForFontSize(9) : 0;
    const qreal titleWidth = std::max<qreal>(0, std::min(titleMetrics.horizontalAdvance(m_title) + 1,
                                                         right - textLeft - (m_isPinned ? 4 + pinSide : 0)));
    g.title = QRectF(textLeft, top, titleWidth, titleMetrics.height());
    if (m_isPinned)
        g.pin = QRectF(g.title.right() + 4, g.title.center().y() - pinSide / 2, pinSide, pinSide);
    if (hasSubtitle)
        g.subtitle = QRectF(textLeft, g.title.bottom() + 1, std::max<qreal>(0, right - textLeft), subtitleMetrics.height());
    return g;
}

int FenceItemGridTile::heightForWidth(int width) const
{
    // List tiles keep one height at any width.
    if (m_density == FenceDisplayDensity::compactList)
        return sizeHint().height();
    // Grid geometry reads only the top and right edges of the bounds, so any large height works
    // here. At scale 1 the icon spans 8–50 and the title starts at 56.
    const FenceItemTileGeometry g = geometry(QRectF(0, 0, width, 1000));
    const qreal bottom = g.caption.isEmpty() ? g.title.bottom() : g.caption.bottom();
    return int(std::ceil(bottom + 8));
}

QSize FenceItemGridTile::sizeHint() const
{
    if (m_density == FenceDisplayDensity::compactList) {
        const QFontMetricsF titleMetrics(designFont(listTitleSize, QFont::Medium));
        const QFontMetricsF subtitleMetrics(designFont(listSubtitleSize));
        const qreal block = titleMetrics.height() + (listSubtitle() ? 1 + subtitleMetrics.height() : 0);
        // List density asks for 240 wide, and for the taller of the icon and the text block plus
        // the 6 insets at top and bottom.
        return QSize(240, int(std::ceil(std::max(listIconSide, block) + 12)));
    }
    // Grid width is the icon plus the 12 of side insets and another 24, at least 84: scale 1 gives
    // 78 and so 84, while scale 1.3 gives 90.6 and so 91.
    const int width = int(std::ceil(std::max(iconSide(m_iconScale) + 12 + 24, 84.0)));
    return QSize(width, heightForWidth(width));
}

QSize FenceItemGridTile::minimumSizeHint() const
{
    if (m_density == FenceDisplayDensity::compactList)
        return QSize(int(listIconSide) + 18, sizeHint().height());
    // The smallest grid tile fits just the icon and its 6 insets at each side; at scale 1 that is
    // 54.
    return QSize(int(std::ceil(iconSide(m_iconScale) + 12)), heightForWidth(int(iconSide(m_iconScale) + 12)));
}

// The tile's glass, edge, icon and pin: alike for every tile of one kind and look, so drawn from
// a picture kept for that look (see paintCached); the texts go over it.
void FenceItemGridTile::paintChrome(QPainter& painter, const QRectF& bounds, const FenceItemTileGeometry& g,
                                    const QColor& primary) const
{
    // Formats rectangles and colors into the cache key.
    const auto number = [](const QRectF& rect) {
        return QStringLiteral("%1,%2,%3,%4").arg(rect.x()).arg(rect.y()).arg(rect.width()).arg(rect.height());
    };
    const auto color = [](const QColor& c) { return QString::number(c.rgba(), 16); };
    const bool grid = m_density == FenceDisplayDensity::grid;
    const auto [first, second] = gridIconGradient();
    // The key holds every input the chrome drawing reads, including the icon rectangle, so tiles
    // differing in size, hover, selection, symbol, scheme color or grid pin get separate pictures.
    // The pin enters it only in grid density, because the list pin is drawn later with the text.
    const QString key = QStringLiteral("mv-tile:%1:%2:%3:%4:%5:%6:%7:%8:%9")
                            .arg(grid ? u'g' : u'l')
                            .arg(color(fillColor()), color(borderColor()), QString::number(borderWidth()), number(g.icon),
                                 grid ? color(first) + u'-' + color(second) : QString::number(int(listIconTint())),
                                 m_symbolName, color(primary))
                            .arg(g.pin.isEmpty() || !grid ? QString() : number(g.pin) + u'-' + color(swiftUIColor(m_tint)));
    const ColorScheme colors = scheme();
    paintCached(painter, bounds, key, [&](QPainter& painter, const QRectF& tile) {
        // The picture is drawn at the tile's origin: the geometry moves with it.
        const QPointF shift = tile.topLeft() - bounds.topLeft();
        painter.save();
        painter.setRenderHint(QPainter::Antialiasing);
        const LiquidGlassShapeKind tileShape = LiquidGlassShapeKind::roundedRect(13);
        painter.fillPath(tileShape.path(tile), fillColor());
        const qreal border = borderWidth();
        painter.setPen(QPen(borderColor(), border));
        // The stroke is inset by half its width, and the radius shrunk to match, so the edge stays
        // inside the tile's fill.
        painter.drawPath(LiquidGlassShapeKind::roundedRect(13 - border / 2)
                             .path(tile.adjusted(border / 2, border / 2, -border / 2, -border / 2)));
        const QRectF icon = g.icon.translated(shift);
        if (!grid) {
            // In list density the painter is restored before LiquidGlassIconBadge::paint, so the
            // badge paints with the caller's painter state instead of the border pen.
            painter.restore();
            LiquidGlassIconBadge::paint(painter, icon, m_symbolName, listIconTint(), colors);
            return;
        }
        const LiquidGlassShapeKind iconShape = LiquidGlassShapeKind::roundedRect(12);
        QLinearGradient gradient(icon.topLeft(), icon.bottomRight());
        gradient.setColorAt(0, first);
        gradient.setColorAt(1, second);
        painter.fillPath(iconShape.path(icon), gradient);
        painter.setPen(QPen(withOpacity(Qt::white, 0.28), 0.7));
        painter.drawPath(LiquidGlassShapeKind::roundedRect(12 - 0.35).path(icon.adjusted(0.35, 0.35, -0.35, -0.35)));
        // The symbol is sized at 46% of the icon's width, so it scales with iconScale.
        SymbolIcons::paint(painter, icon, m_symbolName, SymbolIcons::sideForFontSize(0.46 * icon.width()), primary);
        if (!g.pin.isEmpty()) {
            const QRectF pin = g.pin.translated(shift);
            painter.setPen(Qt::NoPen);
            painter.setBrush(swiftUIColor(m_tint));
            // The pin is a tint-filled circle, and its symbol uses a foreground chosen to stay
            // readable on that tint.
            painter.drawEllipse(pin);
            SymbolIcons::paint(painter, pin, QStringLiteral("pin.fill"), SymbolIcons::sideForFontSize(8.5),
                               readableForeground(swiftUIColor(m_tint)));
        }
        painter.restore();
    });
}

void FenceItemGridTile::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF bounds(rect());
    const ColorScheme colors = scheme();
    const FenceItemTileGeometry g = geometry(bounds);
    const QColor primary = GlassPalette::primaryForeground(colors);
    const QColor secondary = GlassPalette::secondaryForeground(colors);
    // The chrome goes first; titles, captions, subtitles, badges and the list pin are painted over
    // it on every paint.
    paintChrome(painter, bounds, g, primary);
    if (m_density == FenceDisplayDensity::grid) {
        const QFont titleFont = gridTitleFont(m_iconScale);
        painter.setFont(titleFont);
        painter.setPen(primary);
        const QFontMetricsF metrics(titleFont);
        qreal y = g.title.top();
        // The lines are laid out again at the width geometry chose, each centered and one font
        // height below the last, so the text matches the height reserved for the title.
        for (const QString& line : layoutTextLines(m_title, titleFont, g.title.width(), 2)) {
            painter.drawText(QRectF(g.title.left(), y, g.title.width(), metrics.height()), Qt::AlignHCenter | Qt::AlignVCenter, line);
            y += metrics.height();
        }
        if (auto caption = gridCaption()) {
            // Badge text is drawn DemiBold and subtitle text at normal weight, both elided to the
            // caption width.
            const QFont font = designFont(gridCaptionSize, captionIsBadge() ? QFont::DemiBold : QFont::Normal);
            painter.setFont(font);
            painter.setPen(secondary);
            painter.drawText(g.caption, Qt::AlignHCenter | Qt::AlignVCenter,
                             QFontMetricsF(font).elidedText(*caption, Qt::ElideRight, g.caption.width()));
        }
        return;
    }

    const QFont titleFont = designFont(listTitleSize, QFont::Medium);
    painter.setFont(titleFont);
    painter.setPen(primary);
    painter.drawText(g.title, Qt::AlignLeft | Qt::AlignVCenter,
                     QFontMetricsF(titleFont).elidedText(m_title, Qt::ElideRight, g.title.width()));
    if (!g.pin.isEmpty())
        SymbolIcons::paint(painter, g.pin, QStringLiteral("pin.fill"), g.pin.width(), swiftUIColor(m_tint));
    if (auto subtitle = listSubtitle()) {
        const QFont font = designFont(listSubtitleSize);
        painter.setFont(font);
        painter.setPen(secondary);
        painter.drawText(g.subtitle, Qt::AlignLeft | Qt::AlignVCenter,
                         QFontMetricsF(font).elidedText(*subtitle, Qt::ElideRight, g.subtitle.width()));
    }
    // The badge is painted directly in the rectangle that geometry reserved at the right edge.
    if (auto badge = listBadge())
        LiquidGlassBadge::paint(painter, g.badge, *badge, m_tint, std::nullopt, colors);
}

void FenceItemGridTile::enterEvent(QEnterEvent* event)
{
    QAbstractButton::enterEvent(event);
    // Hover feeds fillColor and borderColor, so the tile repaints when the pointer enters or
    // leaves.
    m_isHovered = true;
    update();
}

void FenceItemGridTile::leaveEvent(QEvent* event)
{
    QAbstractButton::leaveEvent(event);
    m_isHovered = false;
    update();
}

bool FenceItemGridTile::hitButton(const QPoint& pos) const
{
    // Only points inside the 13-radius rounded shape count, so clicks in the cut-off corners do
    // not activate the tile.
    return LiquidGlassShapeKind::roundedRect(13).path(QRectF(rect())).contains(QPointF(pos));
}

} // namespace mv
