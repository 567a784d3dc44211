/*
 * Converts fence frames between the model's y-up system, which starts at the primary screen's
 * lower-left corner, and Qt's y-down window geometry. It then places frames on screens.
 * currentScreens and currentNamedScreens list Qt's screens with the primary first.
 * ModelOrigin::follow tracks which screen's geometry the conversions are measured from. screenFor
 * picks a frame's screen, and clampedVisibleFrame keeps the frame inside that screen's visible
 * area. presentedFrame and frameToStore turn a stored frame into a shown one, possibly a pill, and
 * turn a shown frame back into one to store.
 */
#include "desktop/panels/PanelGeometry.h"

#include <QGuiApplication>
#include <QScreen>

#include <algorithm>
#include <cmath>

namespace mv::panelgeometry {

namespace {

QRect primaryGeometry()
{
    const QScreen* primary = QGuiApplication::primaryScreen();
    return primary ? primary->geometry() : QRect();
}

// Empty when Qt reports no primary screen, even if other screens exist.
QList<const QScreen*> screensPrimaryFirst()
{
    QList<const QScreen*> screens;
    const QScreen* primary = QGuiApplication::primaryScreen();
    if (!primary)
        return screens;
    screens.append(primary);
    for (const QScreen* screen : QGuiApplication::screens()) {
        if (screen != primary)
            screens.append(screen);
    }
    return screens;
}

// Half-open: a point on the right or top edge belongs to the next area, not this one.
bool contains(const FenceFrameRect& area, double x, double y)
{
    return x >= area.minX() && x < area.maxX() && y >= area.minY() && y < area.maxY();
}

} // namespace

QRect toWindowGeometry(const FenceFrameRect& frame, const QRect& primaryScreenGeometry)
{
    // The model's y = 0 is the bottom edge of the primary screen.
    const double bottom = double(primaryScreenGeometry.y()) + primaryScreenGeometry.height();
    // With a primary screen at (0,0,1920,1080), the bottom is 1080, and frame x 100, y 200, 300 by
    // 400 gives QRect(100, 1080 - 600 = 480, 300, 400).
    const int x = int(std::lround(primaryScreenGeometry.x() + frame.x));
    const int top = int(std::lround(bottom - (frame.y + frame.height)));
    return QRect(x, top, int(std::lround(frame.width)), int(std::lround(frame.height)));
}

FenceFrameRect fromWindowGeometry(const QRect& geometry, const QRect& primaryScreenGeometry)
{
    const double bottom = double(primaryScreenGeometry.y()) + primaryScreenGeometry.height();
    // The exact inverse of toWindowGeometry for whole-pixel frames: QRect(100,480,300,400) gives
    // back y = 1080 - 880 = 200.
    return {double(geometry.x() - primaryScreenGeometry.x()), bottom - (double(geometry.y()) + geometry.height()),
            double(geometry.width()), double(geometry.height())};
}

QRect toWindowGeometry(const FenceFrameRect& frame)
{
    return toWindowGeometry(frame, primaryGeometry());
}

FenceFrameRect fromWindowGeometry(const QRect& geometry)
{
    return fromWindowGeometry(geometry, primaryGeometry());
}

ScreenArea screenArea(const QScreen& screen, const QRect& primaryScreenGeometry)
{
    return {fromWindowGeometry(screen.geometry(), primaryScreenGeometry),
            fromWindowGeometry(screen.availableGeometry(), primaryScreenGeometry)};
}

QList<ScreenArea> currentScreens()
{
    return currentScreens(primaryGeometry());
}

QList<ScreenArea> currentScreens(const QRect& origin)
{
    QList<ScreenArea> areas;
    for (const QScreen* screen : screensPrimaryFirst())
        areas.append(screenArea(*screen, origin));
    return areas;
}

QList<NamedScreen> currentNamedScreens()
{
    QList<NamedScreen> named;
    for (const QScreen* screen : screensPrimaryFirst())
        named.append({screen->name(), screen->geometry()});
    return named;
}

bool ModelOrigin::follow(const QList<NamedScreen>& screens)
{
    const QRect before = m_geometry;
    // With no screens, the geometry is left as it was and reported unchanged, the origin is marked
    // absent, and the last primary is forgotten.
    if (screens.isEmpty()) {
        m_isPresent = false;
        m_lastPrimary.clear();
        return false;
    }
    const NamedScreen& primary = screens.first();
    const auto origin = std::find_if(screens.cbegin(), screens.cend(),
                                     [this](const NamedScreen& screen) { return screen.name == m_name; });
    // The origin counts as here only once it is set and a screen of its name is in the list.
    const bool originHere = m_isSet && origin != screens.cend();
    // The user made another screen the primary one while the origin stayed: from now on the
    // frames are read against it, at the next start too.
    const bool primaryChosen =
        originHere && m_isPresent && primary.name != m_lastPrimary && primary.name != m_name;
    // The first screens seen set the origin to their primary. So does a new primary chosen while
    // the origin screen stayed connected and was present last time.
    if (!m_isSet || primaryChosen) {
        m_name = primary.name;
        m_geometry = primary.geometry;
        m_isSet = true;
        m_isPresent = true;
    } else if (originHere) {
        // Back, or moved or resized where it is.
        m_geometry = origin->geometry;
        m_isPresent = true;
    } else {
        m_isPresent = false;
    }
    // Recorded on every non-empty call, so a screen that was already primary last time is not
    // taken as newly chosen.
    m_lastPrimary = primary.name;
    // Only a change of geometry counts: a switch to a screen of the same geometry reports false.
    return m_geometry != before;
}

std::optional<ScreenArea> screenFor(const FenceFrameRect& frame, const QList<ScreenArea>& screens)
{
    // Screens are tried in list order, so where frames overlap, the earlier screen wins.
    for (const ScreenArea& screen : screens) {
        if (contains(screen.frame, frame.midX(), frame.midY()))
            return screen;
    }
    // The primary (main) screen comes first.
    if (!screens.isEmpty())
        return screens.first();
    return std::nullopt;
}

FenceFrameRect clampedVisibleFrame(const FenceFrameRect& frame, const QList<ScreenArea>& screens)
{
    const auto screen = screenFor(frame, screens);
    if (!screen)
        return frame;
    const FenceFrameRect& v = screen->visibleFrame;
    FenceFrameRect result;
    // Width and height shrink to the visible frame less 24, but never below 240 wide or pill
    // height. A frame already smaller keeps its own size.
    result.width = std::min(std::max(v.width - 24, 240.0), frame.width);
    result.height = std::min(std::max(v.height - 24, pillHeight), frame.height);
    // On a visible frame of (0,0,1920,1040), a 300 by 400 frame at (-50, 900) becomes x =
    // min(1612, 8) = 8 and y = min(632, 900) = 632.
    result.x = std::min(v.maxX() - result.width - 8, std::max(frame.x, v.minX() + 8));
    result.y = std::min(v.maxY() - result.height - 8, std::max(frame.y, v.minY() + 8));
    return result;
}

FenceFrameRect presentedFrame(const FenceFrameRect& stored, bool asPill, const QList<ScreenArea>& screens)
{
    FenceFrameRect frame = stored;
    frame.height = std::max(stored.height, minimumShownHeight);
    if (asPill) {
        // The top edge stays put: stored y 200, height 400 has top 600, and the pill is y 554,
        // height 46, top still 600.
        frame.y = frame.y + frame.height - pillHeight;
        frame.height = pillHeight;
    }
    return clampedVisibleFrame(frame, screens);
}

FenceFrameRect frameToStore(const FenceFrameRect& panelFrame, const FenceFrameRect& stored, bool shownAsPill)
{
    if (!shownAsPill)
        return panelFrame;
    const double height = std::max(stored.height, 160.0);
    // Keeps the pill's top edge: a pill at y 554, height 46 (top 600), over a stored height of
    // 100, stores y 440, height 160.
    return {panelFrame.x, panelFrame.maxY() - height, stored.width, height};
}

bool differs(const FenceFrameRect& a, const FenceFrameRect& b, double tolerance)
{
    // Any single component decides, and a difference exactly equal to the tolerance counts.
    return std::abs(a.x - b.x) >= tolerance || std::abs(a.y - b.y) >= tolerance
           || std::abs(a.width - b.width) >= tolerance || std::abs(a.height - b.height) >= tolerance;
}

} // namespace mv::panelgeometry
