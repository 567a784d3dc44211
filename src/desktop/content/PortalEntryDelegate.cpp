/*
 * Paints portal entries with one reusable FenceItemGridTile, m_stamp, which is set up anew from
 * the model's roles and the view's density, icon scale and tint before each use. Tile heights are
 * measured on the same stamp with a sample title that fills the tile, then kept in a four-slot
 * cache. Because tileFor, preparedTile and measureTileHeight all rewrite the stamp, a reference
 * they return is only good until the next of these calls.
 */
#include "desktop/content/PortalEntryDelegate.h"

#include "design/FenceItemGridTile.h"
#include "desktop/content/PortalEntryListView.h"
#include "desktop/content/PortalEntryModel.h"

namespace mv {

PortalEntryDelegate::PortalEntryDelegate(PortalEntryListView* view)
    : TileGridDelegate(view)
    , m_view(view)
    , m_stamp(std::make_unique<FenceItemGridTile>(view->environment()))
{
    // Rendered, never shown: it must not become a window of its own.
    m_stamp->setAttribute(Qt::WA_DontShowOnScreen);
}

PortalEntryDelegate::~PortalEntryDelegate() = default;

// The form and width are looked up in the four slots; on a miss the height is measured and
// overwrites the slot after the last one written, round robin. Example: with slots 0 to 3 filled,
// the index wraps from 3 to 0, so a fifth distinct width replaces the first one cached.
int PortalEntryDelegate::tileHeight(FenceDisplayDensity density, double iconScale, int width) const
{
    for (const KnownHeight& known : m_knownHeights) {
        if (known.width == width && known.density == density && known.iconScale == iconScale)
            return known.height;
    }
    // Measuring rewrites the stamp's title, subtitle and badge; tileFor sets all of them again
    // before painting, so this leaves no trace on the next painted tile.
    const int height = measureTileHeight(density, iconScale, width);
    m_knownHeights[m_nextKnownHeight] = {density, iconScale, width, height};
    m_nextKnownHeight = (m_nextKnownHeight + 1) % m_knownHeights.size();
    return height;
}

int PortalEntryDelegate::measureTileHeight(FenceDisplayDensity density, double iconScale, int width) const
{
    FenceItemGridTile& tile = *m_stamp;
    tile.setDensity(density);
    tile.setIconScale(iconScale);
    tile.setPinned(false);
    // In the grid the height depends on the width, because 64 repetitions of "W " wrap at any
    // column width and the tile keeps two lines of them. In the lists only the single-line title
    // and subtitle count, and sizeHint ignores the width, but the cache is still keyed by it.
    if (density == FenceDisplayDensity::grid) {
        // Long enough to wrap at any column width; the tile keeps two lines of it.
        tile.setTitle(QStringLiteral("W ").repeated(64));
        tile.setSubtitle(std::nullopt);
        tile.setBadgeText(QStringLiteral("0"));
        return tile.heightForWidth(width);
    }
    tile.setTitle(QStringLiteral("W"));
    tile.setSubtitle(QStringLiteral("0"));
    tile.setBadgeText(std::nullopt);
    return tile.sizeHint().height();
}

const FenceItemGridTile& PortalEntryDelegate::tileFor(const QModelIndex& index) const
{
    FenceItemGridTile& tile = *m_stamp;
    const FenceDisplayDensity density = m_view->density();
    const QString sizeText = index.data(PortalEntryModel::SizeTextRole).toString();
    const QString id = index.data(PortalEntryModel::EntryIDRole).toString();
    tile.setDensity(density);
    tile.setIconScale(m_view->iconScale());
    tile.setTint(m_view->tint());
    tile.setPinned(false);
    tile.setTitle(index.data(Qt::DisplayRole).toString());
    tile.setSymbolName(index.data(PortalEntryModel::SymbolNameRole).toString());
    tile.setDirectory(index.data(PortalEntryModel::IsDirectoryRole).toBool());
    tile.setSubtitle(density == FenceDisplayDensity::compactList ? std::optional<QString>(sizeText) : std::nullopt);
    tile.setBadgeText(density == FenceDisplayDensity::grid ? std::optional<QString>(sizeText) : std::nullopt);
    // A hovered entry gets the same highlight as the selected one; ids are compared, so the
    // highlight follows the entry across rescans.
    tile.setSelected(id == m_view->selectedEntryID() || id == m_view->hoveredEntryID());
    return tile;
}

FenceItemGridTile& PortalEntryDelegate::preparedTile(const QModelIndex& index) const
{
    // The const reference is dropped; the same stamp is handed out writable, as the base delegate
    // needs it.
    tileFor(index);
    return *m_stamp;
}

} // namespace mv
