/*
 * Paints each row of a dry-run plan list as a faint rounded card with two lines: a document
 * symbol, the name, a rule badge, an optional conflict badge and the right-aligned size, then the
 * source path, an arrow and the destination path. Every value comes from the model's roles. The
 * colors follow the environment's scheme, read on every paint. The row height is computed once
 * from fonts, symbols and badges, so sizeHint and paint always agree on it.
 */
#include "desktop/controlcenter/DryRunPlanDelegate.h"

#include "design/DesignFonts.h"
#include "design/LiquidGlassBadge.h"
#include "design/LiquidGlassShapeKind.h"
#include "design/LiquidGlassTokens.h"
#include "design/SymbolIcons.h"
#include "desktop/controlcenter/DryRunPlanModel.h"

#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace mv {

namespace {

constexpr qreal nameFontSize = 13;
constexpr qreal sizeFontSize = 11;
constexpr qreal pathFontSize = 10.5;
constexpr qreal arrowFontSize = 10;

QFont nameFont()
{
    return designFont(nameFontSize, QFont::DemiBold);
}

qreal firstLineHeight()
{
    // Measured with a fixed label so every row gets the same height whatever its rule name. The
    // line takes the tallest of the text, the badge and the symbol, so none of them is clipped.
    const qreal badge = LiquidGlassBadge::sizeFor(QStringLiteral("规则"), std::nullopt).height();
    return std::max({QFontMetricsF(nameFont()).height(), badge, SymbolIcons::sideForFontSize(nameFontSize)});
}

qreal secondLineHeight()
{
    // The tallest of the monospaced path text and the arrow symbol.
    return std::max(QFontMetricsF(designMonospacedFont(pathFontSize)).height(),
                    SymbolIcons::sideForFontSize(arrowFontSize));
}

// Draws `text` cut at its head into at most `width`, from `x`; returns where it ends.
qreal drawHeadCut(QPainter& painter, const QString& text, qreal x, qreal top, qreal width, qreal height)
{
    const QFontMetricsF metrics(painter.font());
    // Eliding on the left keeps the end of a path, where the file name is.
    const QString shown = metrics.elidedText(text, Qt::ElideLeft, width);
    const qreal used = std::min(width, metrics.horizontalAdvance(shown));
    // The extra pixel keeps rounding in the measured advance from clipping the last glyph.
    painter.drawText(QRectF(x, top, used + 1, height), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, shown);
    // Returns the actual right edge, so the caller can place the arrow right after a short path
    // rather than at the end of `width`.
    return x + used;
}

} // namespace

DryRunPlanDelegate::DryRunPlanDelegate(DesignEnvironment& environment, QObject* parent)
    : QStyledItemDelegate(parent)
    , m_environment(environment)
{
}

int DryRunPlanDelegate::rowHeight()
{
    // Rounded up so fractional font heights never shrink the row. For example, padding 10, lines
    // of 20 and 14, and spacing 4 give 10·2+20+4+14 = 58.
    return int(std::ceil(padding * 2 + firstLineHeight() + lineSpacing + secondLineHeight()));
}

QSize DryRunPlanDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const
{
    // The gap is added below the painted card, which paint leaves empty, so rows read as separate
    // cards.
    return QSize(option.rect.width(), rowHeight() + int(rowGap));
}

void DryRunPlanDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const ColorScheme scheme = m_environment.colorScheme();
    // Uses rowHeight rather than the option's height, which still includes the gap.
    const QRectF row(option.rect.left(), option.rect.top(), option.rect.width(), rowHeight());
    // Saved and restored so the font, pen and render hint set here don't carry over to the next
    // item.
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->fillPath(LiquidGlassShapeKind::roundedRect(12).path(row), withOpacity(GlassPalette::primary(scheme), 0.05));

    const QRectF content = row.adjusted(padding, padding, -padding, -padding);
    const QColor secondary = GlassPalette::secondaryForeground(scheme);

    // Line 1: symbol, name, rule badge, conflict badge, and the size on the trailing edge.
    const qreal lineHeight = firstLineHeight();
    const QRectF line(content.left(), content.top(), content.width(), lineHeight);
    const qreal symbolSide = SymbolIcons::sideForFontSize(nameFontSize);
    SymbolIcons::paint(*painter, QRectF(line.left(), line.top(), symbolSide, lineHeight), QStringLiteral("doc.fill"),
                       symbolSide, GlassPalette::systemBlue(scheme));

    const QFont sizeFont = designMonospacedFont(sizeFontSize);
    const QString sizeText = index.data(DryRunPlanModel::SizeTextRole).toString();
    // The size is measured first, because its width limits the room left for the name.
    const qreal sizeWidth = QFontMetricsF(sizeFont).horizontalAdvance(sizeText);
    painter->setFont(sizeFont);
    painter->setPen(secondary);
    painter->drawText(QRectF(line.right() - sizeWidth - 1, line.top(), sizeWidth + 1, lineHeight),
                      Qt::AlignRight | Qt::AlignVCenter | Qt::TextSingleLine, sizeText);

    const QString ruleName = index.data(DryRunPlanModel::RuleNameRole).toString();
    const bool renames = index.data(DryRunPlanModel::RenamesOnConflictRole).toBool();
    const QSizeF ruleBadge = LiquidGlassBadge::sizeFor(ruleName, std::nullopt);
    const QSizeF conflictBadge = renames ? LiquidGlassBadge::sizeFor(conflictBadgeText, std::nullopt) : QSizeF();
    const qreal nameLeft = line.left() + symbolSide + 8;
    const qreal badgesWidth = ruleBadge.width() + 8 + (renames ? conflictBadge.width() + 8 : 0);
    // Clamped at zero for narrow views. With a right edge of 400, size 50, badges 60 and name
    // start 30, this gives 400−50−8−60−30 = 252.
    const qreal nameRoom = std::max<qreal>(0, line.right() - sizeWidth - 8 - badgesWidth - nameLeft);
    const QFont font = nameFont();
    const QFontMetricsF nameMetrics(font);
    const QString name = nameMetrics.elidedText(index.data(Qt::DisplayRole).toString(), Qt::ElideRight, nameRoom);
    const qreal nameWidth = std::min(nameRoom, nameMetrics.horizontalAdvance(name));
    painter->setFont(font);
    painter->setPen(GlassPalette::primaryForeground(scheme));
    painter->drawText(QRectF(nameLeft, line.top(), nameWidth + 1, lineHeight),
                      Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, name);
    // Badges follow the name's drawn width, so they sit right after a short name instead of at the
    // end of its room.
    qreal x = nameLeft + nameWidth + 8;
    const auto badgeAt = [&](const QSizeF& size) {
        return QRectF(x, line.top() + (lineHeight - size.height()) / 2, size.width(), size.height());
    };
    LiquidGlassBadge::paint(*painter, badgeAt(ruleBadge), ruleName, FenceTintPalette::cerulean, std::nullopt, scheme);
    x += ruleBadge.width() + 8;
    if (renames)
        LiquidGlassBadge::paint(*painter, badgeAt(conflictBadge), conflictBadgeText, FenceTintPalette::amber,
                                std::nullopt, scheme);

    // Line 2: source → destination; the source takes at most half, the destination the rest.
    const qreal pathTop = line.bottom() + lineSpacing;
    const qreal pathHeight = secondLineHeight();
    const qreal arrowSide = SymbolIcons::sideForFontSize(arrowFontSize);
    painter->setFont(designMonospacedFont(pathFontSize));
    painter->setPen(secondary);
    const QString source = index.data(DryRunPlanModel::SourcePathRole).toString();
    const qreal pathRoom = std::max<qreal>(0, content.width() - arrowSide - 12);
    // The source gets its own width if that is less than half the room. With 300 of room, a source
    // of 120 takes 120, while a source of 500 is cut to 150.
    const qreal sourceRoom = std::min(pathRoom / 2, QFontMetricsF(painter->font()).horizontalAdvance(source));
    const qreal arrowLeft = drawHeadCut(*painter, source, content.left(), pathTop, sourceRoom, pathHeight) + 6;
    SymbolIcons::paint(*painter, QRectF(arrowLeft, pathTop, arrowSide, pathHeight), QStringLiteral("arrow.right"),
                       arrowSide, swiftUIColor(FenceTintPalette::mint));
    const qreal destinationLeft = arrowLeft + arrowSide + 6;
    painter->setPen(secondary);
    // The destination takes whatever remains up to the content's right edge.
    drawHeadCut(*painter, index.data(DryRunPlanModel::DestinationPathRole).toString(), destinationLeft, pathTop,
                std::max<qreal>(0, content.right() - destinationLeft), pathHeight);
    painter->restore();
}

} // namespace mv
