/*
 * Tests a tile grid list view against a plain QListView given the same cell, margins, flow and
 * scroll bar policy. The layout test requires the same scroll ranges, tile rectangles, point hits,
 * scrolling and key moves from both. The repaint test requires that the screen after random model
 * edits matches a full repaint. A third test requires that edits below the shown rows paint
 * nothing. NamedTileDelegate colours each row by its text, so a misplaced tile changes pixels.
 * Reference copies its settings from a Grid that is already shown and laid out, so it must be
 * built only after the grid has settled.
 */
#include "design/DesignEnvironment.h"
#include "desktop/content/TileGridListView.h"

#include <QApplication>
#include <QPainter>
#include <QRandomGenerator>
#include <QScreen>
#include <QScrollBar>
#include <QStringListModel>
#include <QStyledItemDelegate>
#include <QtTest>

#include <memory>

using namespace mv;
using namespace Qt::StringLiterals;

namespace {

// Draws each row's text over a colour of its own, so that a tile left in the wrong place shows.
class NamedTileDelegate final : public QStyledItemDelegate {
public:
    // The cell size is a callable. The grid's delegate can then ask the grid's current cellSize()
    // on every hint, while the reference's delegate returns a copied, fixed size.
    explicit NamedTileDelegate(std::function<QSize()> cell, QObject* parent)
        : QStyledItemDelegate(parent)
        , m_cell(std::move(cell))
    {
    }
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const QString text = index.data().toString();
        // The hue comes from the text's hash modulo 360, so a tile's colour follows its text
        // wherever it lands. The one-pixel inset leaves a border unpainted between neighbouring
        // tiles.
        painter->fillRect(option.rect.adjusted(1, 1, -1, -1), QColor::fromHsv(int(qHash(text) % 360), 160, 220));
        painter->drawText(option.rect, Qt::AlignCenter, text);
    }
    // Option and index are ignored, so every row hints the same size, which matches
    // setUniformItemSizes in Reference.
    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override { return m_cell(); }

private:
    std::function<QSize()> m_cell;
};

// A tile grid of fixed tile heights, columns at least 70 wide.
class Grid final : public TileGridListView {
public:
    Grid(DesignEnvironment& environment, FenceDisplayDensity density)
        : TileGridListView(environment, ActivationGesture::doubleClick, {6, 8, 6}, 0, nullptr)
    {
        // The delegate asks the grid for its cell through the lambda. relayout() runs last, after
        // both the delegate and the appearance are in place.
        setItemDelegate(new NamedTileDelegate([this] { return cellSize(); }, this));
        setAppearance(density, 1.0, FenceTintPalette::crystal);
        relayout();
    }
    // Makes the protected viewport margins readable, so Reference can copy them.
    QMargins margins() const { return viewportMargins(); }

protected:
    TileGridColumns fitColumns(qreal availableWidth) const override { return TileGridColumns::fit(availableWidth, 70); }
    // The row argument is ignored, so every tile is equally high: 64 in the grid density and 22 in
    // any other.
    int tileHeight(int) const override { return density() == FenceDisplayDensity::grid ? 64 : 22; }
    // Activation is not under test, so it does nothing here.
    bool activateItem(const QModelIndex&) override { return false; }
};

// The same rows laid out by the list itself, as the grid laid them out before it placed its
// tiles on its own: same cell, margins, flow and scroll bar.
class Reference final : public QListView {
public:
    // Reads density, cell size, margins, model and size from a grid that has already been shown. A
    // grid that has not yet laid out would give wrong values.
    explicit Reference(const Grid& grid)
    {
        setFrameShape(QFrame::NoFrame);
        setSelectionMode(QAbstractItemView::NoSelection);
        setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setVerticalScrollBarPolicy(grid.verticalScrollBarPolicy());
        setUniformItemSizes(true);
        // Adjust lays the items out again on every resize, as the grid does when its width
        // changes.
        setResizeMode(QListView::Adjust);
        setMovement(QListView::Static);
        const bool tiles = grid.density() == FenceDisplayDensity::grid;
        setFlow(tiles ? QListView::LeftToRight : QListView::TopToBottom);
        setWrapping(tiles);
        // No spacing, so the list's cells abut. The gap between tiles lies inside the grid's cell
        // and is taken off by tileRect.
        setSpacing(0);
        setViewportMargins(grid.margins());
        const QSize cell = grid.cellSize();
        // The cell is captured by value at construction, so the reference keeps the grid's cell
        // even if the grid changes later.
        setItemDelegate(new NamedTileDelegate([cell] { return cell; }, this));
        setModel(grid.model());
        resize(grid.size());
    }
};

// Rows are named "item from", "item from+1" and so on. For example, names(3, 5) gives item 5, item
// 6 and item 7. Each text is distinct, so each tile is coloured differently.
QStringList names(int count, int from = 0)
{
    QStringList list;
    for (int i = 0; i < count; ++i)
        list.append(u"item %1"_s.arg(from + i));
    return list;
}

QImage onScreen(QWidget* window)
{
    // Grabbed from the screen rather than rendered from the widget, so the image shows what the
    // window system shows, including stale areas a partial repaint left behind. Converting to
    // RGB32 lets two grabs compare pixel for pixel.
    return window->screen()->grabWindow(window->winId()).toImage().convertToFormat(QImage::Format_RGB32);
}

} // namespace

class TileGridListViewTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void layoutEqualsTheListsLayout_data();
    void layoutEqualsTheListsLayout();
    void changedRowsLeaveTheScreenAsAWholeRepaint_data();
    void changedRowsLeaveTheScreenAsAWholeRepaint();
    void rowsBelowTheShownOnesPaintNothing();

private:
    DesignEnvironment m_environment;
};

void TileGridListViewTest::layoutEqualsTheListsLayout_data()
{
    QTest::addColumn<bool>("tiles"); // a grid of tiles, else a list
    QTest::addColumn<int>("count");
    QTest::addColumn<QSize>("size");
    // The data has 2 densities × 6 row counts × 4 sizes, making 48 rows. The sizes include odd
    // widths.
    for (const bool tiles : {true, false}) {
        const char* name = tiles ? "grid" : "list";
        for (const int count : {0, 1, 4, 5, 37, 200}) {
            for (const QSize size : {QSize(150, 200), QSize(261, 300), QSize(360, 420), QSize(517, 333)})
                QTest::addRow("%s, %d rows, %dx%d", name, count, size.width(), size.height()) << tiles << count << size;
        }
    }
}

void TileGridListViewTest::layoutEqualsTheListsLayout()
{
    QFETCH(bool, tiles);
    const FenceDisplayDensity density = tiles ? FenceDisplayDensity::grid : FenceDisplayDensity::compactList;
    QFETCH(int, count);
    QFETCH(QSize, size);
    QStringListModel model(names(count));
    Grid grid(m_environment, density);
    grid.setModel(&model);
    grid.resize(size);
    grid.show();
    QVERIFY(QTest::qWaitForWindowExposed(&grid));
    // Lets the grid's layout and scroll bars settle before Reference copies its size and cell.
    QCoreApplication::processEvents();
    Reference reference(grid);
    reference.show();
    QVERIFY(QTest::qWaitForWindowExposed(&reference));
    QCoreApplication::processEvents();
    // Every later comparison assumes both views have the same viewport to lay out in.
    QCOMPARE(reference.viewport()->size(), grid.viewport()->size());

    // The scroll range, and for a few scroll positions every tile's place and what each point hits.
    QCOMPARE(grid.verticalScrollBar()->maximum(), reference.verticalScrollBar()->maximum());
    QCOMPARE(grid.verticalScrollBar()->pageStep(), reference.verticalScrollBar()->pageStep());
    QCOMPARE(grid.verticalScrollBar()->singleStep(), reference.verticalScrollBar()->singleStep());
    QCOMPARE(grid.horizontalScrollBar()->maximum(), reference.horizontalScrollBar()->maximum());
    const int maximum = grid.verticalScrollBar()->maximum();
    // With a maximum of 300 the positions are 0, 100 and 300. With too few rows to scroll, all
    // three are 0.
    for (const int scrolled : {0, maximum / 3, maximum}) {
        grid.verticalScrollBar()->setValue(scrolled);
        reference.verticalScrollBar()->setValue(scrolled);
        for (int row = 0; row < count; ++row) {
            const QModelIndex index = model.index(row);
            QCOMPARE(grid.visualRect(index), reference.visualRect(index));
        }
        const QRect area = grid.viewport()->rect();
        // The viewport is sampled every 7 px across and 5 px down, not at every pixel.
        for (int y = area.top(); y <= area.bottom(); y += 5) {
            for (int x = area.left(); x <= area.right(); x += 7) {
                const QPoint point(x, y);
                const QModelIndex hit = reference.indexAt(point);
                // Qt's cell, less the gap after the tile.
                const QModelIndex expected =
                    hit.isValid() && grid.tileRect(reference.visualRect(hit)).contains(point) ? hit : QModelIndex();
                // QFAIL with a built message names the point and scroll position, which a plain
                // QCOMPARE of indexes would not.
                if (grid.indexAt(point) != expected)
                    QFAIL(qPrintable(u"(%1, %2) scrolled %3: hit row %4, the list's row %5"_s.arg(x).arg(y).arg(scrolled)
                                         .arg(grid.indexAt(point).row()).arg(expected.row())));
            }
        }
    }
    // With no rows there is no index to scroll to or to start a key move from.
    if (count == 0)
        return;

    // Scrolling to a tile, by every hint, from the top and from the end.
    const QAbstractItemView::ScrollHint hints[] = {QAbstractItemView::EnsureVisible, QAbstractItemView::PositionAtTop,
                                                   QAbstractItemView::PositionAtBottom,
                                                   QAbstractItemView::PositionAtCenter};
    // 2 starts × 3 rows × 4 hints give 24 checks. Both scroll bars are reset before each check, so
    // every hint starts from the same place.
    for (const int start : {0, maximum}) {
        for (const int row : {0, count / 2, count - 1}) {
            for (const auto hint : hints) {
                grid.verticalScrollBar()->setValue(start);
                reference.verticalScrollBar()->setValue(start);
                grid.scrollTo(model.index(row), hint);
                reference.scrollTo(model.index(row), hint);
                QCOMPARE(grid.verticalScrollBar()->value(), reference.verticalScrollBar()->value());
            }
        }
    }

    // Keyboard moves from the first, a middle and the last tile.
    grid.setFocus();
    reference.setFocus();
    const Qt::Key keys[] = {Qt::Key_Left, Qt::Key_Right, Qt::Key_Up,   Qt::Key_Down,
                            Qt::Key_PageUp, Qt::Key_PageDown, Qt::Key_Home, Qt::Key_End};
    // With a single row, all three starting rows are row 0.
    for (const int row : {0, count / 2, count - 1}) {
        for (const Qt::Key key : keys) {
            // The current row is reset before each key, so every key starts from the given row and
            // not from where the previous key left it.
            grid.setCurrentIndex(model.index(row));
            reference.setCurrentIndex(model.index(row));
            QTest::keyClick(&grid, key);
            QTest::keyClick(&reference, key);
            if (grid.currentIndex() != reference.currentIndex())
                QFAIL(qPrintable(u"key %1 from row %2: row %3, the list's row %4"_s.arg(int(key), 0, 16).arg(row)
                                     .arg(grid.currentIndex().row()).arg(reference.currentIndex().row())));
            // Besides the new current row, the scrolling the move caused must match.
            QCOMPARE(grid.verticalScrollBar()->value(), reference.verticalScrollBar()->value());
        }
    }
}

void TileGridListViewTest::changedRowsLeaveTheScreenAsAWholeRepaint_data()
{
    QTest::addColumn<bool>("tiles"); // a grid of tiles, else a list
    // For example, 4 scrolls to 40% of the scroll bar's maximum before each step.
    QTest::addColumn<int>("scrolled"); // in tenths of the scroll range
    QTest::newRow("grid at the top") << true << 0;
    QTest::newRow("grid scrolled") << true << 4;
    QTest::newRow("grid at the end") << true << 10;
    QTest::newRow("list at the top") << false << 0;
    QTest::newRow("list scrolled") << false << 6;
}

// After each step of a random sequence of rows coming, going, moving and changing, what is on
// the screen is what drawing the whole view again gives.
void TileGridListViewTest::changedRowsLeaveTheScreenAsAWholeRepaint()
{
    QFETCH(bool, tiles);
    const FenceDisplayDensity density = tiles ? FenceDisplayDensity::grid : FenceDisplayDensity::compactList;
    QFETCH(int, scrolled);
    QStringListModel model(names(60));
    QWidget window;
    // The window fills its own background, so any area the grid does not cover has a defined
    // colour in both grabs.
    window.setAutoFillBackground(true);
    window.resize(300, 260);
    Grid grid(m_environment, density);
    grid.setParent(&window);
    grid.setModel(&model);
    grid.setGeometry(window.rect());
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // Five rounds of processEvents let events posted while handling earlier events run too.
    const auto settle = [] {
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
    };
    // Whether the screen shows what drawing the window whole again gives.
    const auto asWhole = [&](const QString& what) {
        // The current screen is grabbed, then window and viewport are forced to repaint fully and
        // grabbed again. On a mismatch both images are saved under the step's name and false is
        // returned, so the QVERIFY names the failing step.
        settle();
        const QImage shown = onScreen(&window);
        window.update();
        grid.viewport()->update();
        settle();
        const QImage whole = onScreen(&window);
        if (shown == whole)
            return true;
        shown.save(u"tilegrid-%1-shown.png"_s.arg(what));
        whole.save(u"tilegrid-%1-whole.png"_s.arg(what));
        qWarning("%s: the screen differs from a whole repaint", qPrintable(what));
        return false;
    };
    // A fixed seed repeats the same sequence of edits on every run, so a failing step can be
    // reproduced.
    QRandomGenerator random(27);
    // Counts every name handed out, starting past the 60 initial rows, so each inserted or renamed
    // text is new and gets its own colour.
    int made = 60;
    for (int step = 0; step < 40; ++step) {
        // Scrolls back to the same fraction each step, since edits change the maximum. For
        // example, a maximum of 500 with scrolled 4 gives 200.
        grid.verticalScrollBar()->setValue(grid.verticalScrollBar()->maximum() * scrolled / 10);
        QVERIFY(asWhole(u"scrolled-before-step-%1"_s.arg(step)));
        const int rows = model.rowCount();
        // Guards bounded(), which needs a bound above zero.
        const int row = rows > 0 ? random.bounded(rows) : 0;
        // Below 10 rows only inserts are chosen, so the model regrows before anything is removed
        // again.
        switch (rows < 10 ? 0 : random.bounded(4)) {
        case 0: {
            const int many = 1 + random.bounded(4);
            // QStringListModel inserts empty strings. The loop then names each new row.
            model.insertRows(row, many);
            for (int i = 0; i < many; ++i)
                model.setData(model.index(row + i), u"new %1"_s.arg(made++));
            break;
        }
        case 1:
            // row is below rows, so rows - row is at least 1 and the count is 1 to min(3, rows -
            // row). The removal never runs past the end. For example, rows 60 and row 59 remove
            // exactly one row.
            model.removeRows(row, 1 + random.bounded(std::min(3, rows - row)));
            break;
        case 2:
            // The destination can be anywhere from 0 to rows. The return value is not checked, so
            // a move the model refuses leaves that step without change.
            model.moveRows({}, row, 1, {}, random.bounded(rows + 1));
            break;
        default:
            model.setData(model.index(row), u"renamed %1"_s.arg(made++));
        }
        QVERIFY(asWhole(u"step-%1"_s.arg(step)));
    }
}

void TileGridListViewTest::rowsBelowTheShownOnesPaintNothing()
{
    // 500 tiles in a 300 × 260 view: only the first few rows show.
    QStringListModel model(names(500));
    Grid grid(m_environment, FenceDisplayDensity::grid);
    grid.setModel(&model);
    grid.resize(300, 260);
    grid.show();
    QVERIFY(QTest::qWaitForWindowExposed(&grid));
    // Counts paint events reaching the viewport. Returning false lets each paint through
    // unchanged.
    struct PaintCount : QObject {
        int paints = 0;
        bool eventFilter(QObject*, QEvent* event) override
        {
            paints += event->type() == QEvent::Paint ? 1 : 0;
            return false;
        }
    } count;
    grid.viewport()->installEventFilter(&count);
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
    // Paints from showing the view are drained above and dropped here, so only paints caused by
    // the edits count.
    count.paints = 0;

    model.insertRows(400, 3);
    model.removeRows(300, 2);
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
    // Rows 300 and up lie below the shown tiles at this size, so inserting and removing there must
    // not repaint the viewport.
    QCOMPARE(count.paints, 0);

    model.insertRows(1, 1);
    // An insertion at row 1 shifts every shown tile after it, so a repaint must follow.
    // QTRY_VERIFY waits for it.
    QTRY_VERIFY(count.paints > 0);
}

QTEST_MAIN(TileGridListViewTest)
#include "tst_tilegridlistview.moc"
