#pragma once

#include "core/models/ModelEnums.h"
#include "desktop/content/TileGridDelegate.h"

#include <array>
#include <memory>

namespace mv {

class FenceItemGridTile;
class PortalEntryListView;

// Paints each portal entry as the design system's item tile. In the grid the size text is the
// badge, in the compact list the subtitle; the selected and the hovered entry are drawn
// highlighted.
class PortalEntryDelegate final : public TileGridDelegate {
    Q_OBJECT
public:
    explicit PortalEntryDelegate(PortalEntryListView* view);
    ~PortalEntryDelegate() override;

    // The tallest tile of the form at this width: a title of two lines with its caption in the
    // grid, a title with its subtitle in the list. Every cell of the view gets this height.
    int tileHeight(FenceDisplayDensity density, double iconScale, int width) const;

    // The tile as it is painted for `index`: the entry's title, symbol, size text and
    // highlight, and the view's density, icon scale and tint.
    const FenceItemGridTile& tileFor(const QModelIndex& index) const;

protected:
    // TileGridDelegate
    FenceItemGridTile& preparedTile(const QModelIndex& index) const override;

private:
    int measureTileHeight(FenceDisplayDensity density, double iconScale, int width) const;

    PortalEntryListView* m_view;
    // Set up anew before each use; mutable because painting is const.
    std::unique_ptr<FenceItemGridTile> m_stamp;
    // The last heights worked out: laying out the tallest title costs far more than the rows
    // a change of the listing brings, which asks again at the same widths. The fonts are
    // fixed, so the form and the width decide the height.
    struct KnownHeight {
        FenceDisplayDensity density;
        double iconScale = 0;
        int width = -1;
        int height = 0;
    };
    mutable std::array<KnownHeight, 4> m_knownHeights{};
    mutable size_t m_nextKnownHeight = 0;
};

} // namespace mv
