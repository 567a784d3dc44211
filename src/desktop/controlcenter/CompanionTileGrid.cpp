/*
 * Lays out a fixed pool of tiles, made once at construction, in a grid of equal cells. showEntries
 * and showItems refill the first tiles in place, finish hides the rest and records how many are
 * shown, and placeTiles then sizes and positions them. The column count depends only on the width,
 * and every row takes the height of the tallest shown tile. When the height the grid needs
 * changes, the layout is told through updateGeometry. Rows past the widget's bottom edge are
 * hidden, but the first row always stays visible.
 */
#include "desktop/controlcenter/CompanionTileGrid.h"

#include "design/FenceItemGridTile.h"
#include "desktop/controlcenter/CompanionFenceCard.h"

#include <algorithm>

namespace mv {

CompanionTileGrid::CompanionTileGrid(DesignEnvironment& environment, int capacity, QWidget* parent)
    : QWidget(parent)
{
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    // The pool size is fixed here: entries or items beyond capacity are never shown, and every
    // tile starts hidden until a show call places it.
    for (int i = 0; i < capacity; ++i) {
        auto* tile = new FenceItemGridTile(environment, this);
        tile->setDensity(FenceDisplayDensity::grid);
        tile->setIconScale(CompanionFenceCard::tileIconScale);
        tile->setSelected(false);
        tile->hide();
        m_tiles.append(tile);
    }
}

FenceItemGridTile* CompanionTileGrid::prepareTile(int index, FenceTintPalette tint)
{
    FenceItemGridTile* tile = m_tiles.at(index);
    tile->setTint(tint);
    return tile;
}

void CompanionTileGrid::showEntries(const QList<PortalFileEntry>& entries, FenceTintPalette tint)
{
    // Clamped to the pool: 8 entries with a capacity of 6 show only the first 6.
    const int shown = int(std::min<qsizetype>(entries.size(), m_tiles.size()));
    for (int i = 0; i < shown; ++i) {
        const PortalFileEntry& entry = entries.at(i);
        FenceItemGridTile* tile = prepareTile(i, tint);
        tile->setTitle(entry.displayName);
        tile->setSubtitle(std::nullopt);
        tile->setSymbolName(entry.symbolName);
        tile->setBadgeText(entry.formattedSize());
        tile->setPinned(false);
        tile->setDirectory(entry.isDirectory);
    }
    finish(shown);
}

void CompanionTileGrid::showItems(const QList<FenceItem>& items, FenceTintPalette tint)
{
    const int shown = int(std::min<qsizetype>(items.size(), m_tiles.size()));
    for (int i = 0; i < shown; ++i)
        prepareTile(i, tint)->setItem(items.at(i));
    finish(shown);
}

void CompanionTileGrid::finish(int shown)
{
    // Tiles left over from a longer earlier list are hidden; the shown ones get their visibility
    // back in placeTiles.
    for (int i = shown; i < m_tiles.size(); ++i)
        m_tiles.at(i)->hide();
    m_shown = shown;
    placeTiles();
}

QList<FenceItemGridTile*> CompanionTileGrid::shownTiles() const
{
    // first(m_shown) relies on m_shown never exceeding the pool, which the clamp in each show call
    // keeps.
    return m_tiles.first(m_shown);
}

int CompanionTileGrid::columnCount(int width)
{
    const int inner = width - 2 * padding;
    // Fits as many minimum columns as the inner width allows, counting one spacing per gap. Width
    // 200 gives inner 180, and (180 + 6) / 80 = 2 columns. Anything narrower than one column still
    // yields 1.
    return std::max(1, (inner + spacing) / (minimumColumnWidth + spacing));
}

int CompanionTileGrid::heightForWidth(int width) const
{
    // With nothing shown the grid is only its padding, 20 points high.
    if (m_shown == 0)
        return 2 * padding;
    const int columns = columnCount(width);
    // The width left after padding and gaps is split evenly: width 200 with 2 columns gives (200 −
    // 20 − 6) / 2 = 87.
    const int tileWidth = (width - 2 * padding - spacing * (columns - 1)) / columns;
    // Rounds up: 5 tiles in 2 columns take 3 rows.
    const int rows = (m_shown + columns - 1) / columns;
    const int tileHeight = rowHeight(std::max(tileWidth, 1));
    return 2 * padding + rows * tileHeight + (rows - 1) * spacing;
}

QSize CompanionTileGrid::sizeHint() const
{
    // The hint width fits exactly two minimum columns: 20 + 148 + 6 = 174. Before the widget has a
    // width, the height is measured at that hint width.
    const int hintWidth = 2 * padding + 2 * minimumColumnWidth + spacing;
    return QSize(hintWidth, heightForWidth(width() > 0 ? width() : hintWidth));
}

QSize CompanionTileGrid::minimumSizeHint() const
{
    // One column wide and only the padding high, so a card may cut the tiles off.
    return QSize(2 * padding + minimumColumnWidth, 2 * padding);
}

void CompanionTileGrid::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    placeTiles();
}

int CompanionTileGrid::rowHeight(int tileWidth) const
{
    int height = 0;
    for (int i = 0; i < m_shown; ++i)
        height = std::max(height, m_tiles.at(i)->heightForWidth(tileWidth));
    return height;
}

void CompanionTileGrid::placeTiles()
{
    // A new width or number of tiles may take another number of rows.
    const int needed = heightForWidth(width());
    // Every resize comes here, so the layout is asked to re-read the hints only when the needed
    // height actually changed.
    if (needed != m_hintedHeight) {
        m_hintedHeight = needed;
        updateGeometry();
    }
    if (m_shown == 0)
        return;
    const int columns = columnCount(width());
    // Clamped to 1 so a grid narrower than its padding still gives its tiles a positive width.
    const int tileWidth = std::max(1, (width() - 2 * padding - spacing * (columns - 1)) / columns);
    const int tileHeight = rowHeight(tileWidth);
    for (int i = 0; i < m_shown; ++i) {
        const int row = i / columns;
        const int column = i % columns;
        // Cells run left to right, then down. With 2 columns, tile 3 lands in row 1, column 1, at
        // x = 10 + 87 + 6 = 103 for a 200-wide grid.
        const QRect cell(padding + column * (tileWidth + spacing), padding + row * (tileHeight + spacing), tileWidth,
                         tileHeight);
        m_tiles.at(i)->setGeometry(cell);
        // A card drawn smaller than its tiles shows the rows that fit whole; a scaled drawing
        // of the device would not cut the others off at the glass.
        m_tiles.at(i)->setVisible(cell.bottom() < height() || row == 0);
    }
}

} // namespace mv
