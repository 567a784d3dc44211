#include "desktop/content/TileGridListView.h"

#include <QGraphicsOpacityEffect>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPaintEvent>
#include <QScrollBar>
#include <QStyle>

#include <cmath>
#include <utility>

namespace mv {

TileGridListView::TileGridListView(DesignEnvironment& environment, ActivationGesture gesture,
                                   VerticalPadding padding, int hoverKeyRole, QWidget* parent)
    : QListView(parent)
    , m_environment(environment)
    , m_gesture(gesture)
    , m_padding(padding)
    , m_hoverKeyRole(hoverKeyRole)
{
    setFrameShape(QFrame::NoFrame);
    setSelectionMode(QAbstractItemView::NoSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The vertical scroll bar is set by relayout.
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setUniformItemSizes(true);
    setResizeMode(QListView::Adjust);
    if (m_hoverKeyRole != 0)
        setMouseTracking(true);
    setAutoFillBackground(false);
    viewport()->setAutoFillBackground(false);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Base, Qt::transparent);
    setPalette(palette);
    connect(&m_environment, &DesignEnvironment::changed, viewport(), qOverload<>(&QWidget::update));
    connect(this, &QAbstractItemView::pressed, this, [this](const QModelIndex& index) { itemPressed(index); });

    // Rows cut by an edge past which more rows lie fade out there, so that a row cut at rest
    // reads as scrolled, not as sliced by the fence's border.
    m_edgeFade = new QGraphicsOpacityEffect(this);
    m_edgeFade->setEnabled(false);
    viewport()->setGraphicsEffect(m_edgeFade);
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { updateEdgeFade(); });
    connect(verticalScrollBar(), &QScrollBar::rangeChanged, this, [this] { updateEdgeFade(); });

    // Start in the grid; setAppearance switches when the fence says otherwise. Both densities
    // lay the rows out as a list does, the grid wrapping them into rows of tiles: every cell is
    // alike, so laying out many rows stays a short pass over them (an icon view places each
    // tile on its own, at every change of the rows).
    setMovement(QListView::Static);
    setFlow(QListView::LeftToRight);
    setWrapping(true);
    setSpacing(0);
}

void TileGridListView::setAppearance(FenceDisplayDensity density, double iconScale, FenceTintPalette tint)
{
    if (!std::isfinite(iconScale))
        iconScale = m_iconScale;
    const bool layoutChanged = density != m_density || iconScale != m_iconScale;
    if (density != m_density) {
        m_density = density;
        const bool grid = density == FenceDisplayDensity::grid;
        setFlow(grid ? QListView::LeftToRight : QListView::TopToBottom);
        setWrapping(grid);
    }
    m_iconScale = iconScale;
    if (layoutChanged) {
        m_cellSize = QSize(); // the same width now asks for another cell
        relayout();
    }
    if (tint != m_tint) {
        m_tint = tint;
        viewport()->update();
    }
}

QRect TileGridListView::tileRect(const QRect& cell) const
{
    if (m_density == FenceDisplayDensity::grid)
        return cell.adjusted(0, 0, -int(TileGridColumns::spacing), -int(TileGridColumns::spacing));
    return cell.adjusted(0, 0, 0, -listSpacing);
}

QModelIndex TileGridListView::indexAt(const QPoint& point) const
{
    if (!model() || !m_cellSize.isValid() || m_cellSize.isEmpty())
        return {};
    const QPoint at = point + QPoint(horizontalOffset(), verticalOffset());
    if (at.x() < 0 || at.y() < 0)
        return {};
    const int column = at.x() / m_cellSize.width();
    const int row = at.y() / m_cellSize.height() * perLine() + column;
    if (column >= perLine() || row >= itemCount())
        return {};
    const QModelIndex index = model()->index(row, modelColumn(), rootIndex());
    // The gaps between tiles are empty space: a press there hits nothing.
    if (!tileRect(visualRect(index)).contains(point))
        return {};
    return index;
}

QRect TileGridListView::visualRect(const QModelIndex& index) const
{
    if (!index.isValid() || index.model() != model() || index.parent() != rootIndex()
        || index.column() != modelColumn() || !m_cellSize.isValid() || index.row() >= itemCount())
        return {};
    const int per = perLine();
    const QPoint topLeft((index.row() % per) * m_cellSize.width(), (index.row() / per) * m_cellSize.height());
    // A line of the list is as wide as the view.
    const int width = m_density == FenceDisplayDensity::grid ? m_cellSize.width() : viewport()->width();
    return QRect(topLeft - QPoint(horizontalOffset(), verticalOffset()), QSize(width, m_cellSize.height()));
}

void TileGridListView::scrollTo(const QModelIndex& index, ScrollHint hint)
{
    const QRect rect = visualRect(index);
    if (!rect.isValid())
        return;
    const QRect area = viewport()->rect();
    if (hint == EnsureVisible && area.contains(rect)) {
        viewport()->update(rect);
        return;
    }
    const bool above = hint == EnsureVisible && rect.top() < area.top();
    const bool below = hint == EnsureVisible && rect.bottom() > area.bottom();
    int value = verticalScrollBar()->value();
    if (hint == PositionAtTop || above)
        value += rect.top();
    else if (hint == PositionAtBottom || below)
        value += std::min(rect.top(), rect.bottom() - area.height() + 1);
    else if (hint == PositionAtCenter)
        value += rect.top() - (area.height() - rect.height()) / 2;
    verticalScrollBar()->setValue(value);
}

void TileGridListView::scrollContentsBy(int dx, int dy)
{
    QListView::scrollContentsBy(dx, dy);
    // Scrolled pixels are moved, not drawn again; the edge fade keeps an image of the rows it
    // fades, which only a repaint asked for renews.
    if (m_edgeFade->isEnabled())
        viewport()->update();
}

int TileGridListView::horizontalOffset() const
{
    return horizontalScrollBar()->value();
}

int TileGridListView::verticalOffset() const
{
    return verticalScrollBar()->value();
}

int TileGridListView::perLine() const
{
    return m_density == FenceDisplayDensity::grid ? std::max(1, m_columns.count) : 1;
}

int TileGridListView::itemCount() const
{
    return model() ? model()->rowCount(rootIndex()) : 0;
}

std::optional<std::pair<int, int>> TileGridListView::rowsMeeting(const QRect& rect) const
{
    const int items = itemCount();
    const QRect content = rect.translated(horizontalOffset(), verticalOffset());
    if (items == 0 || content.isEmpty() || !m_cellSize.isValid() || m_cellSize.isEmpty() || content.bottom() < 0)
        return std::nullopt;
    const int per = perLine();
    const int first = std::max(0, content.top()) / m_cellSize.height() * per;
    const int last = std::min(items - 1, (content.bottom() / m_cellSize.height() + 1) * per - 1);
    if (first > last)
        return std::nullopt;
    return std::pair(first, last);
}

void TileGridListView::markShiftedFrom(int row)
{
    m_shiftedFrom = m_shiftedFrom ? std::min(*m_shiftedFrom, row) : row;
}

void TileGridListView::doItemsLayout()
{
    m_listLayoutCurrent = false;
    updateGeometries();
    const std::optional<int> shiftedFrom = std::exchange(m_shiftedFrom, std::nullopt);
    const bool all = std::exchange(m_repaintsAll, false) || !shiftedFrom || !m_cellSize.isValid();
    if (all) {
        viewport()->update();
        return;
    }
    // The cells from the first row that moved to the end of the view; the rest stand as drawn.
    const int per = perLine();
    const int line = *shiftedFrom / per;
    const QPoint offset(horizontalOffset(), verticalOffset());
    QRegion changed(QRect(QPoint((*shiftedFrom % per) * m_cellSize.width(), line * m_cellSize.height()) - offset,
                          QSize(viewport()->width(), m_cellSize.height())));
    changed += QRect(QPoint(0, (line + 1) * m_cellSize.height() - offset.y()), viewport()->rect().bottomRight());
    changed &= viewport()->rect();
    if (!changed.isEmpty())
        viewport()->update(changed);
}

void TileGridListView::updateGeometries()
{
    QScrollBar* vertical = verticalScrollBar();
    QScrollBar* horizontal = horizontalScrollBar();
    const int items = itemCount();
    if (geometry().isEmpty() || items <= 0 || !m_cellSize.isValid()) {
        horizontal->setRange(0, 0);
        vertical->setRange(0, 0);
    } else {
        const int lines = (items + perLine() - 1) / perLine();
        const int contentWidth =
            m_density == FenceDisplayDensity::grid ? perLine() * m_cellSize.width() : viewport()->width();
        horizontal->setSingleStep(m_cellSize.width());
        horizontal->setPageStep(viewport()->width());
        horizontal->setRange(0, std::max(0, contentWidth - viewport()->width()));
        vertical->setSingleStep(m_cellSize.height());
        vertical->setPageStep(viewport()->height());
        vertical->setRange(0, std::max(0, lines * m_cellSize.height() - viewport()->height()));
    }
    QAbstractItemView::updateGeometries();
}

QModelIndex TileGridListView::moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers)
{
    // The list's moves walk its own layout of every row; it is built for them only, on a key.
    if (!m_listLayoutCurrent) {
        QListView::doItemsLayout();
        m_listLayoutCurrent = true;
    }
    return QListView::moveCursor(cursorAction, modifiers);
}

void TileGridListView::setSelection(const QRect& rect, QItemSelectionModel::SelectionFlags command)
{
    if (!selectionModel())
        return;
    QItemSelection selection;
    if (const auto rows = rowsMeeting(rect.normalized())) {
        for (int row = rows->first; row <= rows->second; ++row) {
            const QModelIndex index = model()->index(row, modelColumn(), rootIndex());
            if (visualRect(index).intersects(rect.normalized()))
                selection.select(index, index);
        }
    }
    selectionModel()->select(selection, command);
}

void TileGridListView::rowsInserted(const QModelIndex& parent, int start, int end)
{
    if (parent == rootIndex())
        markShiftedFrom(start);
    QListView::rowsInserted(parent, start, end);
}

void TileGridListView::rowsAboutToBeRemoved(const QModelIndex& parent, int start, int end)
{
    if (parent == rootIndex())
        markShiftedFrom(start);
    QListView::rowsAboutToBeRemoved(parent, start, end);
}

void TileGridListView::dataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight,
                                   const QList<int>& roles)
{
    // Only the changed rows that are shown are drawn again (the list repaints the whole view for
    // a run of rows).
    if (topLeft == bottomRight || !topLeft.isValid() || !bottomRight.isValid() || topLeft.parent() != rootIndex()) {
        QListView::dataChanged(topLeft, bottomRight, roles);
        return;
    }
    const auto shown = rowsMeeting(viewport()->rect());
    if (!shown)
        return;
    for (int row = std::max(topLeft.row(), shown->first); row <= std::min(bottomRight.row(), shown->second); ++row) {
        const QModelIndex index = model()->index(row, modelColumn(), rootIndex());
        QListView::dataChanged(index, index, roles);
    }
}

void TileGridListView::paintEvent(QPaintEvent* event)
{
    QAbstractItemDelegate* delegate = itemDelegate();
    const auto rows = rowsMeeting(event->rect());
    if (!delegate || !rows)
        return;
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    const QStyle::State state = option.state;
    const QModelIndex current = currentIndex();
    const bool focus = (hasFocus() || viewport()->hasFocus()) && current.isValid();
    QPainter painter(viewport());
    for (int row = rows->first; row <= rows->second; ++row) {
        const QModelIndex index = model()->index(row, modelColumn(), rootIndex());
        option.rect = visualRect(index);
        if (!option.rect.intersects(event->rect()))
            continue;
        option.state = state;
        option.state.setFlag(QStyle::State_Selected, selectionModel() && selectionModel()->isSelected(index));
        option.state.setFlag(QStyle::State_HasFocus, focus && index == current);
        delegate->paint(&painter, option, index);
    }
}

void TileGridListView::relayout()
{
    // The view shows its scroll bar itself, exactly when the tiles do not fit without it, and
    // fits the columns to the width beside it then. Left to the list (as needed), the bar's room
    // is kept out of the rows even while the bar is hidden, so a row the columns were fitted to
    // wrapped; and columns fitted beside a bar that was showing need more rows, which kept it.
    const QRect inside = contentsRect();
    const int bar = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, verticalScrollBar());
    const int items = itemCount();
    Layout layout = layoutFor(inside.width());
    const bool needsBar =
        layout.rows(items) * layout.cell.height() > inside.height() - layout.margins.top() - layout.margins.bottom();
    // Set first: it resizes the viewport, which lays the view out again on its own.
    setVerticalScrollBarPolicy(needsBar ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
    if (needsBar)
        layout = layoutFor(inside.width() - bar);
    m_columns = layout.columns;
    if (layout.margins != m_margins) {
        m_margins = layout.margins;
        setViewportMargins(layout.margins);
    }
    if (layout.cell != m_cellSize) {
        m_cellSize = layout.cell;
        m_repaintsAll = true;
        doItemsLayout();
    }
}

TileGridListView::Layout TileGridListView::layoutFor(int width) const
{
    const int available = std::max(0, width - 2 * horizontalPadding);
    Layout layout;
    if (m_density == FenceDisplayDensity::grid) {
        layout.columns = fitColumns(available);
        const int tileWidth = int(std::floor(layout.columns.width));
        const int gap = int(TileGridColumns::spacing);
        // Each cell carries the gap after its tile, so the last column's gap lies in the padding.
        // The list wraps a row that fills its width exactly, hence one pixel more.
        layout.margins = QMargins(horizontalPadding + int(std::floor(layout.columns.leading)), m_padding.top,
                                  horizontalPadding - gap - 1, m_padding.bottomInGrid - gap);
        layout.cell = QSize(tileWidth + gap, tileHeight(tileWidth) + gap);
    } else {
        layout.margins =
            QMargins(horizontalPadding, m_padding.top, horizontalPadding, m_padding.bottomInList - listSpacing);
        layout.cell = QSize(std::max(1, available), tileHeight(available) + listSpacing);
    }
    return layout;
}

int TileGridListView::Layout::rows(int items) const
{
    const int perRow = std::max(1, columns.count);
    return (items + perRow - 1) / perRow;
}

void TileGridListView::setModel(QAbstractItemModel* model)
{
    if (QAbstractItemModel* previous = this->model())
        disconnect(previous, nullptr, this, nullptr);
    QListView::setModel(model);
    m_repaintsAll = true;
    if (!model)
        return;
    // More or fewer rows may call for the scroll bar or let it go, which changes the columns.
    for (const auto signal : {&QAbstractItemModel::rowsInserted, &QAbstractItemModel::rowsRemoved})
        connect(model, signal, this, [this] { relayout(); });
    connect(model, &QAbstractItemModel::rowsMoved, this,
            [this](const QModelIndex& parent, int start, int, const QModelIndex& destination, int row) {
                if (parent == rootIndex() && destination == rootIndex())
                    markShiftedFrom(std::min(start, row));
                scheduleDelayedItemsLayout();
            });
    const auto relayoutWhole = [this] {
        m_repaintsAll = true;
        relayout();
    };
    connect(model, &QAbstractItemModel::modelReset, this, relayoutWhole);
    connect(model, &QAbstractItemModel::layoutChanged, this, relayoutWhole);
}

void TileGridListView::setHoveredKey(const std::optional<QString>& key)
{
    if (m_hoveredKey == key)
        return;
    m_hoveredKey = key;
    viewport()->update();
}

void TileGridListView::resizeEvent(QResizeEvent* event)
{
    QListView::resizeEvent(event);
    relayout();
    updateEdgeFade();
}

void TileGridListView::updateEdgeFade()
{
    const QScrollBar* bar = verticalScrollBar();
    const bool top = bar->value() > bar->minimum();
    const bool bottom = bar->value() < bar->maximum();
    const int height = viewport()->height();
    if (top == m_fadesTop && bottom == m_fadesBottom && height == m_fadedHeight)
        return;
    m_fadesTop = top;
    m_fadesBottom = bottom;
    m_fadedHeight = height;
    m_edgeFade->setEnabled((top || bottom) && height > 0);
    if (!m_edgeFade->isEnabled())
        return;
    // The fade takes at most a third of the view at each edge.
    const qreal reach = std::min<qreal>(edgeFadeLength, height / 3.0) / height;
    QLinearGradient mask(0, 0, 0, height);
    mask.setColorAt(0, top ? Qt::transparent : Qt::black);
    mask.setColorAt(reach, Qt::black);
    mask.setColorAt(1 - reach, Qt::black);
    mask.setColorAt(1, bottom ? Qt::transparent : Qt::black);
    m_edgeFade->setOpacityMask(mask);
}

void TileGridListView::keyPressEvent(QKeyEvent* event)
{
    const bool plain = (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
    if (plain && (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)) {
        const QModelIndex current = currentIndex();
        if (current.isValid() && activateItem(current)) {
            event->accept();
            return;
        }
    }
    const QPersistentModelIndex before = currentIndex();
    QListView::keyPressEvent(event);
    const QModelIndex now = currentIndex();
    if (now.isValid() && now != QModelIndex(before))
        itemPressed(now);
}

void TileGridListView::mousePressEvent(QMouseEvent* event)
{
    QListView::mousePressEvent(event);
    if (m_gesture == ActivationGesture::singleClick)
        m_pressed = event->button() == Qt::LeftButton ? QPersistentModelIndex(indexAt(event->position().toPoint()))
                                                      : QPersistentModelIndex();
}

void TileGridListView::mouseReleaseEvent(QMouseEvent* event)
{
    QListView::mouseReleaseEvent(event);
    // A click: pressed and released on the same tile with the left button.
    const QPersistentModelIndex pressed = std::exchange(m_pressed, QPersistentModelIndex());
    if (event->button() != Qt::LeftButton || !pressed.isValid())
        return;
    if (indexAt(event->position().toPoint()) == QModelIndex(pressed))
        activateItem(pressed);
}

void TileGridListView::mouseMoveEvent(QMouseEvent* event)
{
    QListView::mouseMoveEvent(event);
    if (m_hoverKeyRole == 0)
        return;
    const QModelIndex index = indexAt(event->position().toPoint());
    setHoveredKey(index.isValid() ? std::optional<QString>(index.data(m_hoverKeyRole).toString()) : std::nullopt);
}

void TileGridListView::mouseDoubleClickEvent(QMouseEvent* event)
{
    // Only the left button opens; the press that began the double click has already gone out.
    const QModelIndex index = indexAt(event->position().toPoint());
    if (m_gesture == ActivationGesture::doubleClick && event->button() == Qt::LeftButton && index.isValid()) {
        const QPersistentModelIndex item = index;
        if (activateItem(item)) {
            event->accept();
            return;
        }
    }
    QListView::mouseDoubleClickEvent(event);
}

bool TileGridListView::viewportEvent(QEvent* event)
{
    if (m_hoverKeyRole != 0 && event->type() == QEvent::Leave)
        setHoveredKey(std::nullopt);
    return QListView::viewportEvent(event);
}

} // namespace mv
