#pragma once

#include <QObject>
#include <QPainterPath>
#include <QPointer>

class QWidget;

namespace mv::platform {

// The glass of one translucent top-level window on X11, kept in step with the compositor.
// With a compositor the window keeps its see-through (ARGB) pixels and asks for the blur behind
// its outline (_KDE_NET_WM_BLUR_BEHIND_REGION, which KWin honours and others ignore). Without
// one, the X server would show the see-through pixels black: the window takes its outline as its
// shape (X Shape, through Qt's window mask), so its corners show what lies behind, and it has to
// paint an opaque backdrop of its own inside. Off X11 nothing is changed.
class WindowGlass final : public QObject {
    Q_OBJECT

public:
    enum class Blur {
        behindOutline, // the glass of a panel or menu
        none,          // marks drawn over the desktop (guide lines), where a blur would smear
    };

    // Made as a child of `window`, a top-level widget.
    explicit WindowGlass(QWidget& window, Blur blur = Blur::behindOutline);
    ~WindowGlass() override;

    // The window's outline in its own logical pixels; empty: the whole window.
    void setOutline(const QPainterPath& outline);
    const QPainterPath& outline() const { return m_outline; }

    // What a window that lies on the desktop (a fence) has under its glass. Only the real
    // desktop, never a picture of one the user does not have.
    enum class DesktopBackdrop {
        none,       // off X11: the window paints nothing under its glass
        blurred,    // a compositor blurs the desktop behind the outline
        frosted,    // the window frosts the wallpaper pixmap under it itself
        seeThrough, // a compositor that does not blur, no wallpaper pixmap: the desktop shows
                    // through the glass unblurred, under a faint wash
        plain,      // no compositor, no wallpaper pixmap: an opaque plain fill
    };

    // On X11 without a compositor: the window paints its own opaque backdrop inside its outline.
    bool needsOpaqueBackdrop() const;
    DesktopBackdrop desktopBackdrop() const;
    // A compositor blurs what lies behind the window's glass. Only then may glass that floats
    // over other windows (a menu, a panel) be see-through: unblurred, their text would run
    // through its own, so it lies on an opaque fill instead.
    bool isBackdropBlurred() const;

    // The property's name, for those who read it back.
    static constexpr const char* blurBehindProperty = "_KDE_NET_WM_BLUR_BEHIND_REGION";
    // The window's own (Qt) property that says, kept current, whether its backdrop is blurred:
    // for the painter of a window that cannot ask the glass, the style drawing a menu.
    static constexpr const char* blurredBackdropProperty = "glassBackdropBlurred";

Q_SIGNALS:
    // A compositor started or stopped, or began or ceased to blur: what the window paints
    // changes with it. (A new wallpaper is told by the wallpaper source.)
    void compositingChanged();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void apply();
    // Keeps the window's blurredBackdropProperty current; repaints it on a change.
    void markBackdrop();

    QPointer<QWidget> m_window;
    Blur m_blur;
    QPainterPath m_outline;
    // What apply() would write to a hidden window, left for its next show.
    bool m_applyAtShow = false;
};

// Keeps `window`'s outline a rectangle rounded by `radius`, following its size.
WindowGlass& keepRoundedWindowGlass(QWidget& window, double radius);

// Every menu of the application, and every list a drop-down picker opens (translucent, with
// rounded corners of `radius`), gets its glass as it is shown. Once per application; a later
// call changes nothing.
void installRoundedMenuGlass(double radius);

} // namespace mv::platform
