/*
 * Lays out items in rows that wrap. arrange is the single pass behind both heightForWidth, which
 * only measures, and setGeometry, which also places each item. Rows are filled greedily at the
 * items' size hints. Each row's spare width then goes to the leading items that expand sideways,
 * and trailing items are packed against the right edge. sizeHint assumes a single row and
 * minimumSize one item per row, and both skip empty items. The layout deletes every item still in
 * m_items when it is destroyed.
 */
#include "design/WrappingRowLayout.h"

#include <QWidget>

#include <algorithm>

namespace mv {

WrappingRowLayout::WrappingRowLayout(int horizontalSpacing, int verticalSpacing, QWidget* parent)
    : QLayout(parent)
    , m_horizontalSpacing(horizontalSpacing)
    , m_verticalSpacing(verticalSpacing)
{
    // Margins start at zero, so the gaps come only from the two spacing values; margins set later
    // are still subtracted in arrange.
    setContentsMargins(0, 0, 0, 0);
}

WrappingRowLayout::~WrappingRowLayout()
{
    // Items already handed out by takeAt are no longer in the list, so they are not deleted here.
    for (const Entry& entry : std::as_const(m_items))
        delete entry.item;
}

void WrappingRowLayout::addItem(QLayoutItem* item)
{
    m_items.append({item, false});
    invalidate();
}

void WrappingRowLayout::addTrailingWidget(QWidget* widget)
{
    // addChildWidget makes the widget a child of the layout's parent widget, as addWidget would,
    // before it is wrapped in an item marked trailing.
    addChildWidget(widget);
    m_items.append({new QWidgetItem(widget), true});
    invalidate();
}

QLayoutItem* WrappingRowLayout::itemAt(int index) const
{
    return index >= 0 && index < m_items.size() ? m_items.at(index).item : nullptr;
}

QLayoutItem* WrappingRowLayout::takeAt(int index)
{
    if (index < 0 || index >= m_items.size())
        return nullptr;
    QLayoutItem* item = m_items.takeAt(index).item;
    invalidate();
    return item;
}

QSize WrappingRowLayout::sizeHint() const
{
    // Everything in one row.
    int width = 0;
    int height = 0;
    int shown = 0;
    for (const Entry& entry : m_items) {
        if (entry.item->isEmpty())
            continue;
        const QSize hint = entry.item->sizeHint();
        // Spacing goes only between shown items: three hints 40 wide with spacing 6 give
        // 40+6+40+6+40 = 132.
        width += hint.width() + (shown++ > 0 ? m_horizontalSpacing : 0);
        height = std::max(height, hint.height());
    }
    const QMargins margins = contentsMargins();
    return QSize(width + margins.left() + margins.right(), height + margins.top() + margins.bottom());
}

QSize WrappingRowLayout::minimumSize() const
{
    // One item a row: as wide as the widest item can be.
    int width = 0;
    for (const Entry& entry : m_items) {
        if (!entry.item->isEmpty())
            width = std::max(width, entry.item->minimumSize().width());
    }
    const QMargins margins = contentsMargins();
    width += margins.left() + margins.right();
    // The height is what arrange needs to stack the items at this width.
    return QSize(width, heightForWidth(width));
}

int WrappingRowLayout::heightForWidth(int width) const
{
    // arrange reads only the rect's width and top; with apply false it sets no geometry.
    return arrange(QRect(0, 0, width, 0), false);
}

void WrappingRowLayout::setGeometry(const QRect& rect)
{
    QLayout::setGeometry(rect);
    arrange(rect, true);
}

int WrappingRowLayout::arrange(const QRect& rect, bool apply) const
{
    const QMargins margins = contentsMargins();
    const QRect area = rect.marginsRemoved(margins);
    const int areaWidth = std::max(0, area.width());

    // Rows first: each takes items while the next fits whole at its hint. An item wider than
    // the whole row (a group that wraps in turn) gets the row's width.
    struct Placed {
        const Entry* entry;
        int width;
    };
    struct Row {
        QList<Placed> items;
        int used = 0;
    };
    QList<Row> rows;
    for (const Entry& entry : m_items) {
        if (entry.item->isEmpty())
            continue;
        // Capping at the row width means an item hinting 500 in a 300-wide area is given 300 and
        // ends up alone in its row.
        const int width = std::min(entry.item->sizeHint().width(), areaWidth);
        // A row takes at least one item; otherwise a new row starts when the item would overflow:
        // with used 60, spacing 6, width 40 and area 100, 60+6+40 = 106 > 100 starts a row.
        if (rows.isEmpty() || (!rows.last().items.isEmpty() && rows.last().used + m_horizontalSpacing + width > areaWidth))
            rows.append(Row());
        Row& row = rows.last();
        row.used += (row.items.isEmpty() ? 0 : m_horizontalSpacing) + width;
        row.items.append({&entry, width});
    }

    int y = area.top();
    for (Row& row : rows) {
        // The room a row leaves goes to its leading items that grow sideways, else it stays
        // between the leading and the trailing items.
        QList<Placed*> growing;
        for (Placed& placed : row.items) {
            if (!placed.entry->trailing && (placed.entry->item->expandingDirections() & Qt::Horizontal))
                growing.append(&placed);
        }
        const int room = std::max(0, areaWidth - row.used);
        // The room is split evenly and the remainder goes one pixel each to the first items: room
        // 10 among 3 gives 4, 3, 3.
        for (qsizetype i = 0; i < growing.size(); ++i)
            growing.at(i)->width += room / int(growing.size()) + (i < room % growing.size() ? 1 : 0);

        const auto heightOf = [](const Placed& placed) {
            QLayoutItem* item = placed.entry->item;
            // Height is taken at the width after growth, so a widened item that wraps its content
            // reports the height for its final width.
            return item->hasHeightForWidth() ? item->heightForWidth(placed.width) : item->sizeHint().height();
        };
        int height = 0;
        for (const Placed& placed : std::as_const(row.items))
            height = std::max(height, heightOf(placed));

        if (apply) {
            int trailingWidth = 0;
            for (const Placed& placed : std::as_const(row.items)) {
                if (placed.entry->trailing)
                    trailingWidth += placed.width + (trailingWidth > 0 ? m_horizontalSpacing : 0);
            }
            int left = area.left();
            // Trailing items start where their combined width ends flush with the right edge; if
            // they are wider than the area, they start at its left edge instead.
            int right = std::max(area.left(), area.left() + areaWidth - trailingWidth);
            for (const Placed& placed : std::as_const(row.items)) {
                const int itemHeight = heightOf(placed);
                // x is a reference to either cursor, so leading items advance from the left and
                // trailing ones from their own start.
                int& x = placed.entry->trailing ? right : left;
                // Items are centred vertically: in a row 30 tall, an item 20 tall sits 5 below the
                // row's top.
                placed.entry->item->setGeometry(QRect(x, y + (height - itemHeight) / 2, placed.width, itemHeight));
                x += placed.width + m_horizontalSpacing;
            }
        }
        y += height + m_verticalSpacing;
    }
    // The last row has no spacing after it; with no rows the result is just the top and bottom
    // margins.
    if (!rows.isEmpty())
        y -= m_verticalSpacing;
    return y - area.top() + margins.top() + margins.bottom();
}

} // namespace mv
