#include "desktop/content/TileGridDelegate.h"

#include "design/FenceItemGridTile.h"
#include "desktop/content/TileGridListView.h"

#include <QPainter>

namespace mv {

TileGridDelegate::TileGridDelegate(TileGridListView* view)
    : QStyledItemDelegate(view)
    , m_gridView(view)
{
}

void TileGridDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const QRect target = m_gridView->tileRect(option.rect);
    if (target.isEmpty())
        return;
    FenceItemGridTile& tile = preparedTile(index);
    tile.resize(target.size());
    // Drawn straight into the view's painter, set up as the tile's own painter would be.
    painter->save();
    painter->translate(target.topLeft());
    painter->setClipRect(QRect(QPoint(0, 0), target.size()), Qt::IntersectClip);
    painter->setFont(tile.font());
    painter->setPen(tile.palette().color(tile.foregroundRole()));
    painter->setBrush(Qt::NoBrush);
    painter->setLayoutDirection(tile.layoutDirection());
    tile.paint(*painter);
    painter->restore();
}

QSize TileGridDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const
{
    // Every cell is alike; the view works the size out once per width.
    return m_gridView->cellSize();
}

} // namespace mv
