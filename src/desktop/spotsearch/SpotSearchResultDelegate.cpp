/*
 * Lays out, paints and hit-tests the rows of the SpotSearch hit list.
 * SpotSearchRowGeometry::compute derives every part of a row from the row rectangle, the category
 * label and whether the row is previewable. paint, editorEvent and helpEvent each call it again
 * with those same inputs, so what is drawn and what is clicked always line up. The highlighted row
 * and the tint come from the setters. A left click on a row goes out through onActivateRow, or
 * through onPreviewRow when it lands on the preview button.
 */
#include "desktop/spotsearch/SpotSearchResultDelegate.h"

#include "design/DesignFonts.h"
#include "design/GlassButtonBackground.h"
#include "design/LiquidGlassBadge.h"
#include "design/LiquidGlassIconBadge.h"
#include "design/LiquidGlassShapeKind.h"
#include "design/LiquidGlassTokens.h"
#include "design/SymbolIcons.h"
#include "desktop/spotsearch/SpotSearchResultsModel.h"

#include <QAbstractItemView>
#include <QFontMetricsF>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>

#include <algorithm>
#include <cmath>

namespace mv {

namespace {

// Both fonts are also used by compute and rowHeight to measure line heights, so painting and
// layout use the same metrics.
QFont titleFont()
{
    return designFont(SpotSearchRowGeometry::titleFontSize, QFont::DemiBold);
}

QFont subtitleFont()
{
    return designFont(SpotSearchRowGeometry::subtitleFontSize);
}

int viewportWidth(const QStyleOptionViewItem& option)
{
    // Rows take the full viewport width when the delegate serves an item view. Any other widget
    // falls back to the option's own rectangle.
    if (const auto* view = qobject_cast<const QAbstractItemView*>(option.widget))
        return view->viewport()->width();
    return option.rect.width();
}

} // namespace

// ---- geometry

SpotSearchRowGeometry SpotSearchRowGeometry::compute(const QRectF& rowRect, const QString& categoryLabel,
                                                     bool previewable)
{
    SpotSearchRowGeometry g;
    // The gap at the bottom of the row stays unpainted and outside the clickable area. It is
    // clamped at zero for rows shorter than the gap.
    g.background = QRectF(rowRect.left(), rowRect.top(), rowRect.width(), std::max<qreal>(0, rowRect.height() - rowGap));
    const QRectF content = g.background.adjusted(horizontalPadding, verticalPadding, -horizontalPadding, -verticalPadding);
    const qreal middle = g.background.center().y();
    g.icon = QRectF(content.left(), middle - iconSize / 2, iconSize, iconSize);

    // The badge sits flush with the content's right edge. Its size depends only on the label text,
    // so longer category names take more room from the text column.
    const QSizeF badge = LiquidGlassBadge::sizeFor(categoryLabel, std::nullopt);
    g.categoryBadge = QRectF(content.right() - badge.width(), middle - badge.height() / 2, badge.width(), badge.height());
    qreal trailing = g.categoryBadge.left();
    if (previewable) {
        // Take a 600 by 62 row and a badge 60 wide: the content spans 11 to 589, so the badge
        // starts at 529. The button then spans 494 to 518, and the text column ends at 494 − 11 −
        // 8 − 11 = 464.
        g.previewButton = QRectF(trailing - spacing - previewButtonSize, middle - previewButtonSize / 2,
                                 previewButtonSize, previewButtonSize);
        trailing = g.previewButton.left();
    }
    // The text column, then the flexible spacer of at least 8, each with the row's spacing.
    const qreal textLeft = g.icon.right() + spacing;
    // The max keeps the title and subtitle widths at zero or more when the trailing parts crowd
    // out the text column. Continuing the example above, textLeft is 43 + 11 = 54 and the width is
    // 410.
    const qreal textRight = std::max(textLeft, trailing - spacing - minimumSpacer - spacing);
    const qreal titleHeight = QFontMetricsF(titleFont()).height();
    const qreal subtitleHeight = QFontMetricsF(subtitleFont()).height();
    // The title, a 2-unit gap and the subtitle are centred as one block on the row's vertical
    // middle.
    const qreal top = middle - (titleHeight + 2 + subtitleHeight) / 2;
    g.title = QRectF(textLeft, top, textRight - textLeft, titleHeight);
    g.subtitle = QRectF(textLeft, top + titleHeight + 2, textRight - textLeft, subtitleHeight);
    return g;
}

qreal SpotSearchRowGeometry::rowHeight()
{
    const qreal text = QFontMetricsF(titleFont()).height() + 2 + QFontMetricsF(subtitleFont()).height();
    // The content is the tallest of the icon, the preview button and the two text lines. Padding
    // and the gap are added, then the result is rounded up; with text 34 high this gives 34 + 16 +
    // 5 = 55.
    return std::ceil(std::max({iconSize, previewButtonSize, text}) + 2 * verticalPadding + rowGap);
}

// ---- delegate

SpotSearchResultDelegate::SpotSearchResultDelegate(DesignEnvironment& environment, QObject* parent)
    : QStyledItemDelegate(parent)
    , m_environment(environment)
{
}

QSize SpotSearchResultDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const
{
    // The height is the same for every index, as compute assumes. The width never drops below 80.
    return QSize(std::max(80, viewportWidth(option)), int(SpotSearchRowGeometry::rowHeight()));
}

void SpotSearchResultDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                     const QModelIndex& index) const
{
    const ColorScheme scheme = m_environment.colorScheme();
    const QString categoryLabel = index.data(SpotSearchResultsModel::CategoryLabelRole).toString();
    const bool previewable = index.data(SpotSearchResultsModel::PreviewableRole).toBool();
    const SpotSearchRowGeometry g = SpotSearchRowGeometry::compute(QRectF(option.rect), categoryLabel, previewable);
    const QColor tintColor = swiftUIColor(m_tint);
    // A row is highlighted only when its row number equals the value given to setSelectedRow, so
    // -1 highlights none.
    const bool selected = index.row() == m_selectedRow;

    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);

    const LiquidGlassShapeKind shape = LiquidGlassShapeKind::roundedRect(SpotSearchRowGeometry::cornerRadius);
    // A selected row is filled with the tint; any other row gets a faint wash of the primary
    // colour.
    painter->fillPath(shape.path(g.background),
                      selected ? withOpacity(tintColor, 0.24) : withOpacity(GlassPalette::primary(scheme), 0.04));
    if (selected) {
        // Stroked inside the edge: the path runs half the line width in.
        constexpr qreal border = 1.2;
        // With a 1.2 line the path is inset by 0.6 and the radius drops to 12.4. The stroke then
        // follows the fill's curve without bleeding outside it.
        const QRectF inset = g.background.adjusted(border / 2, border / 2, -border / 2, -border / 2);
        painter->setPen(QPen(withOpacity(tintColor, 0.75), border));
        painter->setBrush(Qt::NoBrush);
        painter->drawPath(LiquidGlassShapeKind::roundedRect(SpotSearchRowGeometry::cornerRadius - border / 2).path(inset));
    }

    LiquidGlassIconBadge::paint(*painter, g.icon, index.data(SpotSearchResultsModel::SymbolNameRole).toString(), m_tint,
                                scheme);

    // Titles and subtitles are user text: drawn as plain text, elided to one line.
    const QFont title = titleFont();
    painter->setFont(title);
    painter->setPen(GlassPalette::primaryForeground(scheme));
    painter->drawText(g.title, Qt::AlignLeft | Qt::AlignVCenter,
                      QFontMetricsF(title).elidedText(index.data(Qt::DisplayRole).toString(), Qt::ElideRight, g.title.width()));
    const QFont subtitle = subtitleFont();
    painter->setFont(subtitle);
    painter->setPen(GlassPalette::secondaryForeground(scheme));
    painter->drawText(g.subtitle, Qt::AlignLeft | Qt::AlignVCenter,
                      QFontMetricsF(subtitle).elidedText(index.data(SpotSearchResultsModel::SubtitleRole).toString(),
                                                         Qt::ElideRight, g.subtitle.width()));

    // compute leaves previewButton empty for rows that are not previewable, so the button is
    // painted only for them.
    if (!g.previewButton.isEmpty()) {
        paintGlassButtonBackground(*painter, g.previewButton, m_environment, false, false);
        SymbolIcons::paint(*painter, g.previewButton, QStringLiteral("eye"),
                           SymbolIcons::sideForFontSize(SpotSearchRowGeometry::previewSymbolFontSize),
                           GlassPalette::primaryForeground(scheme));
    }
    LiquidGlassBadge::paint(*painter, g.categoryBadge, categoryLabel, m_tint, std::nullopt, scheme);
    painter->restore();
}

bool SpotSearchResultDelegate::editorEvent(QEvent* event, QAbstractItemModel*, const QStyleOptionViewItem& option,
                                           const QModelIndex& index)
{
    const QEvent::Type type = event->type();
    // Events other than mouse presses, releases and double clicks return false and are left to the
    // view.
    if (type != QEvent::MouseButtonPress && type != QEvent::MouseButtonRelease && type != QEvent::MouseButtonDblClick)
        return false;
    auto* mouse = static_cast<QMouseEvent*>(event);
    if (mouse->button() != Qt::LeftButton)
        return false;
    const SpotSearchRowGeometry g = SpotSearchRowGeometry::compute(
        QRectF(option.rect), index.data(SpotSearchResultsModel::CategoryLabelRole).toString(),
        index.data(SpotSearchResultsModel::PreviewableRole).toBool());
    const QPointF position = mouse->position();
    // Clicks in the gap between rows are not taken, so they belong to no row.
    if (!g.background.contains(position))
        return false;
    // The press is the row's too, so that the list does not start a selection of its own; the
    // release is the tap. The second click of a double click is a tap of its own.
    if (type == QEvent::MouseButtonPress)
        return true;
    const int row = index.row();
    // The button lies inside the background, so it is checked first; otherwise a click on it would
    // activate the row.
    if (!g.previewButton.isEmpty() && g.previewButton.contains(position)) {
        if (onPreviewRow)
            onPreviewRow(row);
        return true;
    }
    if (onActivateRow)
        onActivateRow(row);
    // The click is consumed even when no callback is set.
    return true;
}

bool SpotSearchResultDelegate::helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                                         const QModelIndex& index)
{
    // Anything that is not a tooltip request, or has no valid index, is handled by the base
    // delegate.
    if (event->type() != QEvent::ToolTip || !index.isValid())
        return QStyledItemDelegate::helpEvent(event, view, option, index);
    const SpotSearchRowGeometry g = SpotSearchRowGeometry::compute(
        QRectF(option.rect), index.data(SpotSearchResultsModel::CategoryLabelRole).toString(),
        index.data(SpotSearchResultsModel::PreviewableRole).toBool());
    if (!g.previewButton.isEmpty() && g.previewButton.contains(event->pos())) {
        QToolTip::showText(event->globalPos(), previewHelpText, view);
        return true;
    }
    // Away from the button, any tooltip showing is hidden and the event is marked ignored.
    // Returning true still keeps the base delegate from showing a tooltip of its own for the row.
    QToolTip::hideText();
    event->ignore();
    return true;
}

} // namespace mv
