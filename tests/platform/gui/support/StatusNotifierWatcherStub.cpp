/*
 * Plays the StatusNotifier watcher: slots called over the bus record item names and the host flag
 * under a mutex, because those calls run on the watcher's thread while the test reads the values
 * from its own. RunningStatusNotifierWatcher owns that thread and the stub. start() connects,
 * registers the object from the stub's thread with a blocking call, then takes the well-known
 * name. The destructor undoes these steps in reverse, and the stub is deleted on its own thread
 * when the thread finishes.
 */
#include "StatusNotifierWatcherStub.h"

#include <QMutexLocker>

namespace {

const QString watcherService = QStringLiteral("org.kde.StatusNotifierWatcher");
const QString watcherPath = QStringLiteral("/StatusNotifierWatcher");

} // namespace

QStringList StatusNotifierWatcherStub::registeredStatusNotifierItems() const
{
    const QMutexLocker lock(&m_mutex);
    return m_items;
}

bool StatusNotifierWatcherStub::isStatusNotifierHostRegistered() const
{
    const QMutexLocker lock(&m_mutex);
    return m_hostRegistered;
}

void StatusNotifierWatcherStub::RegisterStatusNotifierItem(const QString& service, const QDBusMessage& message)
{
    // An item names its bus name, or only its path on the caller's connection.
    const QString name = service.startsWith(u'/') ? message.service() : service;
    {
        // Items are appended as they come, so an item that registers twice is listed twice.
        const QMutexLocker lock(&m_mutex);
        m_items.append(name);
    }
    // Emitted outside the lock. Because signals are exported, it also goes out on the bus.
    Q_EMIT StatusNotifierItemRegistered(name);
}

// The argument is ignored; any call sets the flag, even if it already started true.
void StatusNotifierWatcherStub::RegisterStatusNotifierHost(const QString&)
{
    {
        const QMutexLocker lock(&m_mutex);
        m_hostRegistered = true;
    }
    Q_EMIT StatusNotifierHostRegistered();
}

RunningStatusNotifierWatcher::RunningStatusNotifierWatcher(bool hostRegistered)
    : m_watcher(new StatusNotifierWatcherStub(hostRegistered))
{
    // Ends on its own thread too, as the thread finishes.
    m_watcher->moveToThread(&m_thread);
    QObject::connect(&m_thread, &QThread::finished, m_watcher, &QObject::deleteLater);
    m_thread.start();
}

RunningStatusNotifierWatcher::~RunningStatusNotifierWatcher()
{
    if (m_connection.isConnected()) {
        if (m_named)
            m_connection.unregisterService(watcherService);
        // Unregistered on the watcher's thread, where it was registered. The call blocks, so this
        // finishes before the connection is dropped.
        QMetaObject::invokeMethod(
            m_watcher, [this] { m_connection.unregisterObject(watcherPath); }, Qt::BlockingQueuedConnection);
        const QString name = m_connection.name();
        // Drops this object's reference first, because a connection that still has references
        // stays open after disconnectFromBus.
        m_connection = QDBusConnection(QString());
        QDBusConnection::disconnectFromBus(name);
    }
    m_thread.quit();
    m_thread.wait();
}

QString RunningStatusNotifierWatcher::start(const QString& busAddress)
{
    // One connection per watcher: a test may run one after another.
    static int started = 0;
    // The counter is shared by every watcher in the process, so the first connection is
    // "watcher-1" and the next is "watcher-2".
    m_connection = QDBusConnection::connectToBus(busAddress, QStringLiteral("watcher-%1").arg(++started));
    if (!m_connection.isConnected())
        return QStringLiteral("the watcher cannot reach the bus: ") + m_connection.lastError().message();
    // Registered on its own thread, where the connection's relay of its signals must live.
    bool exported = false;
    // The lambda writes `exported` on the watcher's thread; the blocking connection keeps this
    // frame waiting until it has done so.
    QMetaObject::invokeMethod(
        m_watcher,
        [&] {
            exported = m_connection.registerObject(watcherPath, m_watcher,
                                                   QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllSignals
                                                       | QDBusConnection::ExportAllProperties);
        },
        Qt::BlockingQueuedConnection);
    if (!exported)
        return QStringLiteral("the watcher could not be exported");
    // Remembered so the destructor gives the name up only when it was taken.
    m_named = m_connection.registerService(watcherService);
    return m_named ? QString() : QStringLiteral("the watcher's name is taken");
}

void RunningStatusNotifierWatcher::registerHost()
{
    // Blocking, so the flag is set and the signal is sent before the caller goes on.
    QMetaObject::invokeMethod(m_watcher, [this] { m_watcher->RegisterStatusNotifierHost(QStringLiteral("host")); },
                              Qt::BlockingQueuedConnection);
}
