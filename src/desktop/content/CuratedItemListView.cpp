/*
 * Shows a curated tab's items as a grid of tiles that are painted rather than kept as widgets. A
 * single hidden FenceItemGridTile acts as a stamp: tileFor loads it with one item's data for the
 * delegate to paint, and tileHeight loads it with sample text to measure a row. The column count
 * comes from a minimum tile width scaled by the icon scale. Activation and context menus go to the
 * onItemActivated and onContextMenuRequested callbacks, and both do nothing when the callbacks are
 * unset.
 */
#include "desktop/content/CuratedItemListView.h"

#include "design/FenceItemGridTile.h"
#include "desktop/content/CuratedItemModel.h"
#include "desktop/content/TileGridDelegate.h"

#include <QContextMenuEvent>

#include <algorithm>

namespace mv {

// Renders the view's one tile, set up for the item, into each cell.
class CuratedItemListView::Delegate final : public TileGridDelegate {
public:
    explicit Delegate(CuratedItemListView* view)
        : TileGridDelegate(view)
        , m_view(view)
    {
    }

protected:
    // The stamp is shared, so the returned tile is only good until the next tileFor or tileHeight
    // call changes it.
    FenceItemGridTile& preparedTile(const QModelIndex& index) const override
    {
        return const_cast<FenceItemGridTile&>(m_view->tileFor(index));
    }

private:
    CuratedItemListView* m_view;
};

// The minimum tile width is iconScale × 84, but never below 72: a scale of 0.5 gives 42, which is
// raised to 72, and a scale of 1.5 gives 126.
CuratedGridColumns CuratedGridColumns::fit(qreal availableWidth, double iconScale)
{
    return {TileGridColumns::fit(availableWidth, std::max(iconScale * 84, 72.0))};
}

CuratedItemListView::CuratedItemListView(DesignEnvironment& environment, QWidget* parent)
    : TileGridListView(environment, ActivationGesture::singleClick, {0, bottomPadding, bottomPadding}, 0, parent)
    , m_stamp(std::make_unique<FenceItemGridTile>(environment))
{
    // Rendered, never shown: it must not become a window of its own.
    m_stamp->setAttribute(Qt::WA_DontShowOnScreen);
    setItemDelegate(new Delegate(this));
    relayout();
}

CuratedItemListView::~CuratedItemListView() = default;

const FenceItemGridTile& CuratedItemListView::tileFor(const QModelIndex& index) const
{
    FenceItemGridTile& tile = *m_stamp;
    tile.setDensity(density());
    tile.setIconScale(iconScale());
    tile.setTint(tint());
    tile.setSelected(false);
    const auto* items = qobject_cast<const CuratedItemModel*>(model());
    // When the model is not a CuratedItemModel, or the index holds no item, the stamp keeps
    // whichever item it last showed.
    if (const FenceItem* item = items ? items->item(index) : nullptr)
        tile.setItem(*item);
    return tile;
}

// Measures with sample text and with the pin set, so every row has one height whatever each item
// holds.
int CuratedItemListView::tileHeight(int width) const
{
    FenceItemGridTile& tile = *m_stamp;
    tile.setDensity(density());
    tile.setIconScale(iconScale());
    tile.setPinned(true);
    if (density() == FenceDisplayDensity::grid) {
        // Long enough to wrap at any column width; the tile keeps two lines of it.
        tile.setTitle(QStringLiteral("W ").repeated(64));
        tile.setSubtitle(QStringLiteral("0"));
        tile.setBadgeText(QStringLiteral("0"));
        return tile.heightForWidth(width);
    }
    tile.setTitle(QStringLiteral("W"));
    tile.setSubtitle(QStringLiteral("0"));
    tile.setBadgeText(QStringLiteral("0"));
    // Outside grid density the tile has one line of title, so its size hint gives the height and
    // the width is ignored.
    return tile.sizeHint().height();
}

TileGridColumns CuratedItemListView::fitColumns(qreal availableWidth) const
{
    return CuratedGridColumns::fit(availableWidth, iconScale());
}

bool CuratedItemListView::activateItem(const QModelIndex& index)
{
    // Returning false reports that the activation was not handled.
    if (!onItemActivated)
        return false;
    onItemActivated(index);
    return true;
}

void CuratedItemListView::contextMenuEvent(QContextMenuEvent* event)
{
    // A context menu opened from the keyboard has no useful position, so it acts on the current
    // item.
    const QModelIndex index = event->reason() == QContextMenuEvent::Mouse ? indexAt(event->pos()) : currentIndex();
    if (!index.isValid() || !onContextMenuRequested) {
        // Ignored so that a click on empty space, or a view with no handler, passes the event on
        // to the parent.
        event->ignore();
        return;
    }
    event->accept();
    onContextMenuRequested(index, event->globalPos());
}

} // namespace mv
