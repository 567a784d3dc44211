#pragma once

#include <QObject>
#include <QTimer>

class QWidget;

namespace mv::platform {

// A top-level window at rest keeps no copy of its pixels: once it has drawn nothing for
// `restAfterMs`, its backing store (the window's size in shared memory with the X server, some
// 400 KB for a fence, 3 MB for the control center) is let go. The next paint draws the window
// whole again, and a window the window system asks to show meanwhile (uncovered, where no
// compositor keeps its pixels) is drawn afresh rather than copied from memory, as a window is in
// most X11 toolkits. The memory the drawing left behind (freed heap, font file pages) is given back
// too, once for windows that come to rest together (see IdleMemory). Lives as a child of the window.
class WindowRest final : public QObject {
    Q_OBJECT

public:
    static constexpr int restAfterMs = 2000;

    explicit WindowRest(QWidget& window);

    bool isAtRest() const { return m_isAtRest; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The window draws now: its rest starts anew once it is done.
    void noteDrawing();
    void comeToRest();
    void watchNativeWindow();

    QWidget& m_window;
    QTimer m_timer;
    QObject* m_watchedNative = nullptr;
    bool m_isAtRest = false;
};

} // namespace mv::platform
