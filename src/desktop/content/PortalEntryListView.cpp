/*
 * Turns mouse, keyboard, menu and drag-and-drop input on the portal grid into calls of the view's
 * callbacks, with tile heights from PortalEntryDelegate and column widths from PortalGridColumns.
 * A left press on an entry opens a Press record held by entry id. A move past the drag distance
 * starts one drag through onEntryDragStarted, and a double click marks the press so that its
 * release calls onEntryActivated. A left press on empty space sets m_isPassingPressOn, and its
 * moves and release are ignored so that they reach the window. Drops go to the fence's
 * FenceDropHandling together with the folder tile under the pointer.
 */
#include "desktop/content/PortalEntryListView.h"

#include "desktop/content/FenceDropHandling.h"
#include "desktop/content/NativeFileBridge.h"
#include "desktop/content/PortalEntryDelegate.h"
#include "desktop/content/PortalEntryModel.h"

#include <QContextMenuEvent>
#include <QDropEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointer>

#include <algorithm>
#include <utility>

namespace mv {

namespace {

// The folder of the tile under `point` (viewport coordinates), if a folder tile is there.
std::optional<QUrl> folderTileAt(const QListView& list, const QPoint& point)
{
    // No tile, or a tile that is not a folder, gives no URL.
    const QModelIndex index = list.indexAt(point);
    if (!index.isValid() || !index.data(PortalEntryModel::IsDirectoryRole).toBool())
        return std::nullopt;
    return index.data(PortalEntryModel::URLRole).toUrl();
}

} // namespace

PortalGridColumns PortalGridColumns::fit(qreal availableWidth, double iconScale)
{
    // The minimum column width is iconScale × 82, never below 70. Example: a scale of 0.75 gives
    // 61.5, which is raised to 70; a scale of 1.5 gives 123.
    return {TileGridColumns::fit(availableWidth, std::max(iconScale * 82, 70.0))};
}

// The grid's last row of gaps is its bottom padding.
PortalEntryListView::PortalEntryListView(DesignEnvironment& environment, FenceDropHandling* drops, QWidget* parent)
    : TileGridListView(environment, ActivationGesture::doubleClick,
                       {verticalPadding, int(TileGridColumns::spacing), verticalPadding}, PortalEntryModel::EntryIDRole,
                       parent)
    , m_drops(drops)
{
    setAcceptDrops(true);
    // Drag events reach the view through its viewport, so the viewport must accept drops as well.
    viewport()->setAcceptDrops(true);
    m_delegate = new PortalEntryDelegate(this);
    setItemDelegate(m_delegate);
    // The layout is redone once the delegate is set, so that tile heights come from it.
    relayout();
}

void PortalEntryListView::setSelectedEntryID(const std::optional<QString>& entryID)
{
    // An unchanged id neither moves the current index nor repaints.
    if (m_selectedEntryID == entryID)
        return;
    m_selectedEntryID = entryID;
    // Arrow keys go on from the selected entry.
    const auto* entries = qobject_cast<const PortalEntryModel*>(model());
    // The row is -1 when the model is not a PortalEntryModel, when the id is empty or not listed;
    // the current index then stays where it was.
    const int row = entries && entryID ? entries->rowOf(*entryID) : -1;
    if (row >= 0 && currentIndex().row() != row)
        setCurrentIndex(model()->index(row, 0));
    viewport()->update();
}

TileGridColumns PortalEntryListView::fitColumns(qreal availableWidth) const
{
    return PortalGridColumns::fit(availableWidth, iconScale());
}

int PortalEntryListView::tileHeight(int width) const
{
    return m_delegate->tileHeight(density(), iconScale(), width);
}

bool PortalEntryListView::activateItem(const QModelIndex& index)
{
    // Returns whether a callback took the activation.
    if (!onEntryActivated)
        return false;
    onEntryActivated(index);
    return true;
}

void PortalEntryListView::itemPressed(const QModelIndex& index)
{
    if (onEntryPressed)
        onEntryPressed(index);
}

void PortalEntryListView::keyPressEvent(QKeyEvent* event)
{
    // Only Space without modifiers is left to the body; Shift+Space and the like still go to the
    // base class.
    if (event->key() == Qt::Key_Space && event->modifiers() == Qt::NoModifier) {
        // The preview key belongs to the body around the list.
        event->ignore();
        return;
    }
    TileGridListView::keyPressEvent(event);
}

QModelIndex PortalEntryListView::indexOfEntry(const QString& entryID) const
{
    const auto* entries = qobject_cast<const PortalEntryModel*>(model());
    const int row = entries ? entries->rowOf(entryID) : -1;
    return row >= 0 ? model()->index(row, 0) : QModelIndex();
}

void PortalEntryListView::mousePressEvent(QMouseEvent* event)
{
    // Each press starts clean, dropping whatever the previous press left behind.
    m_press.reset();
    m_isPassingPressOn = false;
    const QModelIndex index = indexAt(event->position().toPoint());
    if (event->button() == Qt::LeftButton && !index.isValid()) {
        // Empty space: the window's, which moves the fence from there.
        m_isPassingPressOn = true;
        event->ignore();
        return;
    }
    // Only left presses are recorded, with their viewport position as the origin for the drag
    // distance.
    if (event->button() == Qt::LeftButton)
        m_press = Press{index.data(PortalEntryModel::EntryIDRole).toString(), event->position()};
    TileGridListView::mousePressEvent(event);
}

void PortalEntryListView::mouseMoveEvent(QMouseEvent* event)
{
    if (m_isPassingPressOn && event->buttons().testFlag(Qt::LeftButton)) {
        event->ignore();
        return;
    }
    // Once the drag has begun, later moves fall through to the base class.
    if (m_press && !m_press->didBeginDrag && event->buttons().testFlag(Qt::LeftButton)) {
        // Short of the drag distance the move is taken and does nothing.
        event->accept();
        if (nativefilebridge::startsDrag(m_press->position, event->position())) {
            // The entry is looked up by id because a rescan may have moved or removed its row.
            // didBeginDrag is set even if the entry is gone, so no drag is tried again and the
            // release does not activate.
            const QModelIndex index = indexOfEntry(m_press->entryID);
            m_press->didBeginDrag = true;
            if (index.isValid())
                beginDrag(index, event->position());
        }
        return;
    }
    TileGridListView::mouseMoveEvent(event);
}

void PortalEntryListView::beginDrag(const QModelIndex& index, const QPointF& position)
{
    if (!onEntryDragStarted)
        return;
    // The position passed on is relative to the tile's top-left corner. Example: a pointer at
    // (130, 48) over a tile at (120, 40) gives (10, 8).
    const QRect tile = tileRect(index);
    const QPointer<PortalEntryListView> self(this);
    // A copy: the drag's loop may replace the callback, or take this view away.
    const auto start = onEntryDragStarted;
    start(index, position - tile.topLeft(), tile.size());
    // If the view was destroyed during the drag, no member is touched.
    if (!self)
        return;
    // The drag took the release; the press is over.
    m_press.reset();
}

void PortalEntryListView::mouseReleaseEvent(QMouseEvent* event)
{
    if (m_isPassingPressOn && event->button() == Qt::LeftButton) {
        m_isPassingPressOn = false;
        event->ignore();
        return;
    }
    // The press is taken out before the base class sees the release, so isDraggingEntry is already
    // false then; a release of another button leaves a left press in place.
    const std::optional<Press> press = event->button() == Qt::LeftButton ? std::exchange(m_press, std::nullopt)
                                                                          : std::nullopt;
    const QPointer<PortalEntryListView> self(this);
    TileGridListView::mouseReleaseEvent(event);
    // The view activates only after the release of a double click that started no drag, and only
    // if the view is still alive.
    if (!self || !press || press->didBeginDrag || !press->isDoubleClick)
        return;
    const QModelIndex index = indexOfEntry(press->entryID);
    if (index.isValid())
        activateItem(index);
}

void PortalEntryListView::mouseDoubleClickEvent(QMouseEvent* event)
{
    // The second press of a double click: it selects like any press, and the release that
    // follows opens, unless a drag begins first.
    const QModelIndex index = indexAt(event->position().toPoint());
    // Another button, or empty space, is handled as a plain press; empty space is therefore passed
    // on to the window.
    if (event->button() != Qt::LeftButton || !index.isValid()) {
        mousePressEvent(event);
        return;
    }
    const QString entryID = index.data(PortalEntryModel::EntryIDRole).toString();
    // If the second click landed on a different entry than the first, or no press is recorded, a
    // fresh press is started for this entry.
    if (!m_press || m_press->entryID != entryID) {
        mousePressEvent(event);
        if (!m_press)
            return;
    }
    // The base class's double-click handling is skipped; activation waits for the release.
    m_press->isDoubleClick = true;
    event->accept();
}

void PortalEntryListView::contextMenuEvent(QContextMenuEvent* event)
{
    // By the pointer, or by the menu key for the current entry.
    const bool byPointer = event->reason() == QContextMenuEvent::Mouse;
    // Opened from the keyboard, the menu uses the current entry and appears at the centre of its
    // tile.
    const QModelIndex index = byPointer ? indexAt(event->pos()) : currentIndex();
    if (!index.isValid() || !onEntryContextMenu) {
        event->ignore();
        return;
    }
    event->accept();
    const QPoint at = byPointer ? event->globalPos() : viewport()->mapToGlobal(tileRect(index).center());
    // The callback is copied, as in beginDrag, because the menu may replace it while it runs.
    const auto show = onEntryContextMenu;
    show(index, at);
}

void PortalEntryListView::dragEnterEvent(QDragEnterEvent* event)
{
    FenceDropHandling::forward(m_drops, event, folderTileAt(*this, event->position().toPoint()));
}

void PortalEntryListView::dragMoveEvent(QDragMoveEvent* event)
{
    FenceDropHandling::forward(m_drops, event, folderTileAt(*this, event->position().toPoint()));
}

void PortalEntryListView::dragLeaveEvent(QDragLeaveEvent* event)
{
    // A leave event has no position, so no folder tile is passed.
    FenceDropHandling::forward(m_drops, event);
}

void PortalEntryListView::dropEvent(QDropEvent* event)
{
    FenceDropHandling::forward(m_drops, event, folderTileAt(*this, event->position().toPoint()));
}

} // namespace mv
