#include "platform/gui/WindowRest.h"

#include "platform/IdleMemory.h"

#include <QBackingStore>
#include <QCoreApplication>
#include <QEvent>
#include <QPointer>
#include <QWidget>
#include <QWindow>

namespace mv::platform {

namespace {

// Windows drawn together come to rest together: the memory the drawing left is given back once
// for all of them, a moment after the last.
constexpr int releaseAfterLastRestMs = 100;

void releaseIdleMemorySoon()
{
    // The application's: it goes with the application.
    static QPointer<QTimer> timer;
    if (!timer) {
        timer = new QTimer(QCoreApplication::instance());
        timer->setSingleShot(true);
        timer->setInterval(releaseAfterLastRestMs);
        QObject::connect(timer, &QTimer::timeout, timer, &releaseIdleMemory);
    }
    timer->start();
}

} // namespace

WindowRest::WindowRest(QWidget& window)
    : QObject(&window)
    , m_window(window)
{
    m_timer.setSingleShot(true);
    m_timer.setInterval(restAfterMs);
    connect(&m_timer, &QTimer::timeout, this, &WindowRest::comeToRest);
    window.installEventFilter(this);
    watchNativeWindow();
}

// The window system's requests to draw reach the native window, not the widget.
void WindowRest::watchNativeWindow()
{
    QWindow* native = m_window.windowHandle();
    if (!native || native == m_watchedNative)
        return;
    if (m_watchedNative)
        m_watchedNative->removeEventFilter(this);
    native->installEventFilter(this);
    m_watchedNative = native;
}

bool WindowRest::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    if (watched == &m_window) {
        // Every paint of the window, and of any widget in it, comes through here first.
        if (type == QEvent::UpdateRequest)
            noteDrawing();
        else if (type == QEvent::WinIdChange || type == QEvent::Show)
            watchNativeWindow();
    } else if (watched == m_watchedNative && type == QEvent::Expose) {
        // Without its backing store the window has nothing to show: Qt would only copy what it
        // keeps, so the whole window is marked for drawing before Qt takes the request.
        if (m_isAtRest)
            m_window.update();
        noteDrawing();
    }
    return false;
}

void WindowRest::noteDrawing()
{
    m_isAtRest = false;
    m_timer.start();
}

void WindowRest::comeToRest()
{
    QBackingStore* store = m_window.backingStore();
    if (!store || m_isAtRest)
        return;
    m_isAtRest = true;
    store->resize(QSize(0, 0));
    releaseIdleMemorySoon();
}

} // namespace mv::platform
