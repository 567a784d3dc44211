#pragma once

#include "core/models/ModelEnums.h"
#include "design/DesignEnvironment.h"
#include "desktop/content/TileGridColumns.h"

#include <QListView>
#include <QPersistentModelIndex>
#include <QPointer>

#include <optional>
#include <utility>

class QGraphicsOpacityEffect;

namespace mv {

// A list view whose rows are item tiles: an icon grid of adaptive columns or a compact list,
// by the fence's density, every cell alike and sized once per width. It keeps no selection of
// its own; the gaps between tiles are empty space. Subclasses say how wide a column must be and
// how tall a tile is, and turn presses and activations into their own callbacks.
//
// Where a tile lies follows from its row alone (column and line by division), so the view works
// positions, hits, the scroll range and painting out itself instead of the list's own layout,
// which walks every row at each change of the rows and then repaints the whole view. Rows that
// come, go or move repaint only from the first of them on, and nothing when that lies below
// what is shown. The list's layout is built only for its keyboard moves.
class TileGridListView : public QListView {
    Q_OBJECT
public:
    // Content padding inside the scroll area; the gaps between tiles are part of each cell.
    static constexpr int horizontalPadding = 12;
    static constexpr int listSpacing = 5;

    void setAppearance(FenceDisplayDensity density, double iconScale, FenceTintPalette tint);
    FenceDisplayDensity density() const { return m_density; }
    double iconScale() const { return m_iconScale; }
    FenceTintPalette tint() const { return m_tint; }
    DesignEnvironment& environment() const { return m_environment; }

    // How far a row fades out at an edge of the view past which more rows lie.
    static constexpr int edgeFadeLength = 22;
    // Whether rows fade out at the top (scrolled down) and at the bottom (more below).
    bool fadesTopEdge() const { return m_fadesTop; }
    bool fadesBottomEdge() const { return m_fadesBottom; }

    // Where the layout stands for the current width.
    const TileGridColumns& tileColumns() const { return m_columns; }
    QSize cellSize() const { return m_cellSize; }
    // The tile inside an item's cell: the cell without the gap after it.
    QRect tileRect(const QRect& cell) const;
    QRect tileRect(const QModelIndex& index) const { return tileRect(visualRect(index)); }

    // QAbstractItemView
    QModelIndex indexAt(const QPoint& point) const override;
    QRect visualRect(const QModelIndex& index) const override;
    void scrollTo(const QModelIndex& index, ScrollHint hint = EnsureVisible) override;
    void setModel(QAbstractItemModel* model) override;
    void doItemsLayout() override;

protected:
    // What activates a tile besides Return on the current one.
    enum class ActivationGesture { singleClick, doubleClick };
    // The room above the first row and below the last one, by density.
    struct VerticalPadding {
        int top = 0;
        int bottomInGrid = 0;
        int bottomInList = 0;
    };
    // With a `hoverKeyRole`, the tile under the pointer is followed by that role's text, so
    // that a change of the rows does not move the highlight; 0 follows nothing.
    TileGridListView(DesignEnvironment& environment, ActivationGesture gesture, VerticalPadding padding,
                     int hoverKeyRole, QWidget* parent);

    // Fits the columns and the cell to the current width. Subclasses call it first once the
    // tile they measure is set up.
    void relayout();
    const std::optional<QString>& hoveredKey() const { return m_hoveredKey; }

    virtual TileGridColumns fitColumns(qreal availableWidth) const = 0;
    // The tallest tile of the form at this width; every cell gets this height.
    virtual int tileHeight(int width) const = 0;
    // Whether anyone took the activation (Return, or the view's gesture).
    virtual bool activateItem(const QModelIndex& index) = 0;
    // A press on a tile (any button), or a keyboard move onto one.
    virtual void itemPressed(const QModelIndex&) {}

    // QWidget
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    // QAbstractScrollArea
    bool viewportEvent(QEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    // QAbstractItemView
    QModelIndex moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers) override;
    int horizontalOffset() const override;
    int verticalOffset() const override;
    void setSelection(const QRect& rect, QItemSelectionModel::SelectionFlags command) override;
    void updateGeometries() override;
    void rowsInserted(const QModelIndex& parent, int start, int end) override;
    void rowsAboutToBeRemoved(const QModelIndex& parent, int start, int end) override;
    void dataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight,
                     const QList<int>& roles = QList<int>()) override;

private:
    // The columns, cell and viewport margins for a width inside the frame.
    struct Layout {
        TileGridColumns columns;
        QMargins margins;
        QSize cell;
        int rows(int items) const;
    };
    Layout layoutFor(int width) const;
    // Tiles per line as laid out: the grid's columns, one in the list.
    int perLine() const;
    int itemCount() const;
    // The rows whose cells meet `rect` (viewport coordinates), first and last; none when empty.
    std::optional<std::pair<int, int>> rowsMeeting(const QRect& rect) const;
    // Rows from `row` on changed place: their cells that are shown are to be drawn again.
    void markShiftedFrom(int row);
    void setHoveredKey(const std::optional<QString>& key);
    void updateEdgeFade();

    DesignEnvironment& m_environment;
    const ActivationGesture m_gesture;
    const VerticalPadding m_padding;
    const int m_hoverKeyRole;
    FenceDisplayDensity m_density = FenceDisplayDensity::grid;
    double m_iconScale = 1.0;
    FenceTintPalette m_tint = FenceTintPalette::crystal;
    TileGridColumns m_columns;
    QSize m_cellSize;
    QMargins m_margins;
    QPersistentModelIndex m_pressed;
    std::optional<QString> m_hoveredKey;
    QGraphicsOpacityEffect* m_edgeFade;
    bool m_fadesTop = false;
    bool m_fadesBottom = false;
    int m_fadedHeight = -1;
    // What the next layout repaints: from this row on, or everything when unset.
    std::optional<int> m_shiftedFrom;
    bool m_repaintsAll = true;
    // Whether the list's own layout, used by its keyboard moves only, is up to date.
    bool m_listLayoutCurrent = false;
};

} // namespace mv
