#pragma once

#include "core/models/FenceModels.h"

#include <QList>
#include <QRect>
#include <QString>

#include <optional>

class QScreen;

// Where fence panels go on the screens. The model keeps frames y-up with the origin at the
// primary screen's lower-left corner; Qt places windows y-down from its virtual desktop origin.
// Frames are converted here, once, and everything else works in one system or the other.
namespace mv::panelgeometry {

// One screen in model coordinates: its whole frame, and the part not taken by panels and docks.
struct ScreenArea {
    FenceFrameRect frame;
    FenceFrameRect visibleFrame;

    bool operator==(const ScreenArea&) const = default;
};

// The height of a rolled-up fence, and the least height an expanded one is shown at.
inline constexpr double pillHeight = 46;
inline constexpr double minimumShownHeight = 120;

// The screens Qt knows, the primary first, in model coordinates: measured from the current
// primary screen, or from `origin` (a primary screen's Qt geometry, see ModelOrigin).
QList<ScreenArea> currentScreens();
QList<ScreenArea> currentScreens(const QRect& origin);

// One of Qt's screens as ModelOrigin follows it: its name and its Qt geometry.
struct NamedScreen {
    QString name;
    QRect geometry;

    bool operator==(const NamedScreen&) const = default;
};
// Qt's screens as they are now, the primary first.
QList<NamedScreen> currentNamedScreens();

// The screen whose lower-left corner the model's frames are measured from: the primary one.
// While the screen that was primary is away (unplugged), its last geometry stays the origin, so
// that the frames stored against it still mean the places they were made for, on the screens
// still there and on it when it returns. The origin moves to another screen only when the
// primary changes while the old one stays, as the next start would read the frames.
class ModelOrigin final {
public:
    // Takes Qt's screens as they are now, the primary first. True when the origin moved.
    bool follow(const QList<NamedScreen>& screens);
    // The origin screen's Qt geometry; empty until a screen was seen.
    const QRect& geometry() const { return m_geometry; }

private:
    QString m_name;
    QRect m_geometry;
    QString m_lastPrimary;
    bool m_isSet = false;
    bool m_isPresent = false;
};

// Model frame to Qt window geometry and back, against the primary screen's geometry (Qt's).
QRect toWindowGeometry(const FenceFrameRect& frame, const QRect& primaryScreenGeometry);
FenceFrameRect fromWindowGeometry(const QRect& geometry, const QRect& primaryScreenGeometry);
// The same against the current primary screen (unchanged frames when there is none).
QRect toWindowGeometry(const FenceFrameRect& frame);
FenceFrameRect fromWindowGeometry(const QRect& geometry);
// A screen of Qt's in model coordinates.
ScreenArea screenArea(const QScreen& screen, const QRect& primaryScreenGeometry);

// The screen a frame belongs to: the first whose frame holds its midpoint, else the first.
std::optional<ScreenArea> screenFor(const FenceFrameRect& frame, const QList<ScreenArea>& screens);

// The frame kept on its screen's visible frame, 8 points in, as wide and high as fits (less 24).
// The right and top limits are applied last, so they win on a screen smaller than the frame.
// Without screens the frame is returned unchanged.
FenceFrameRect clampedVisibleFrame(const FenceFrameRect& frame, const QList<ScreenArea>& screens);

// How a fence is shown: its stored frame at least 120 high; as a pill of 46 keeping the top
// edge and width when `asPill`; then kept on screen.
FenceFrameRect presentedFrame(const FenceFrameRect& stored, bool asPill, const QList<ScreenArea>& screens);

// What a user's move or resize stores: the panel's frame, except that a pill keeps the stored
// width and gets back a height of at least 160 hanging from the pill's top edge.
FenceFrameRect frameToStore(const FenceFrameRect& panelFrame, const FenceFrameRect& stored, bool shownAsPill);

// Whether two frames differ by `tolerance` or more in any component.
bool differs(const FenceFrameRect& a, const FenceFrameRect& b, double tolerance);

} // namespace mv::panelgeometry
