/*
 * Builds frosted-glass images of the desktop wallpaper and keeps the last few in a cache attached
 * to the wallpaper source. frostedDesktopImage checks the rectangle and the wallpaper, then looks
 * the full key up in the cache and moves a hit to the front. On a miss it reads the wallpaper
 * under the rectangle, frosts it, puts it at the front and drops the oldest past three. The cache
 * is a named child of the wallpaper source, made on first use, and empties whenever that source
 * signals a change.
 */
#include "desktop/panels/FrostedDesktop.h"

#include "design/FrostedGlass.h"
#include "platform/gui/DesktopWallpaperSource.h"

#include <list>

namespace mv {

namespace {

// Everything the frosted image depends on; the wash is compared by its rgba() value, so colours
// with the same ARGB share an entry.
struct FrostKey {
    QRect desktop;
    qreal ratio = 1.0;
    ColorScheme scheme = ColorScheme::light;
    int blurRadius = 0;
    QRgb wash = 0;

    bool operator==(const FrostKey&) const = default;
};

// The images made since the wallpaper last changed, newest first. A few: panels on other screens
// or in the other colour scheme, during its change, need their own.
class FrostCache final : public QObject {
public:
    static constexpr std::size_t capacity = 3;

    explicit FrostCache(platform::DesktopWallpaperSource& source)
        : QObject(&source)
    {
        setObjectName(QStringLiteral("frostedDesktopCache"));
        connect(&source, &platform::DesktopWallpaperSource::changed, this, [this] { entries.clear(); });
    }

    static FrostCache& of(platform::DesktopWallpaperSource& source)
    {
        // Found by object name among the source's direct children, so every call shares one cache,
        // made by the first call and deleted along with its parent source.
        auto* cache = source.findChild<QObject*>(QStringLiteral("frostedDesktopCache"), Qt::FindDirectChildrenOnly);
        return cache ? *static_cast<FrostCache*>(cache) : *new FrostCache(source);
    }

    std::list<std::pair<FrostKey, QImage>> entries;
};

} // namespace

QImage frostedDesktopImage(const QRect& desktop, qreal ratio, ColorScheme scheme, int blurRadius, const QColor& wash)
{
    if (desktop.isEmpty())
        return {};
    platform::DesktopWallpaperSource& source = platform::DesktopWallpaperSource::instance();
    if (!source.hasWallpaper())
        return {};
    const FrostKey key{desktop, ratio, scheme, blurRadius, wash.rgba()};
    FrostCache& cache = FrostCache::of(source);
    for (auto entry = cache.entries.begin(); entry != cache.entries.end(); ++entry) {
        if (entry->first == key) {
            // A hit moves to the front without being copied, so the least recently used entry is
            // always at the back.
            cache.entries.splice(cache.entries.begin(), cache.entries, entry);
            return entry->second;
        }
    }
    const QImage behind = source.image(desktop);
    if (behind.isNull())
        return {};
    QImage frosted = reducedFrostedGlassImage(behind, blurRadius, wash);
    cache.entries.emplace_front(key, frosted);
    // A fourth entry evicts the least recently used one.
    if (cache.entries.size() > FrostCache::capacity)
        cache.entries.pop_back();
    return frosted;
}

} // namespace mv
