#pragma once

#include <QDBusConnection>
#include <QDBusMessage>
#include <QMutex>
#include <QObject>
#include <QStringList>
#include <QThread>

// A StatusNotifier watcher as a panel runs it: tray items register with it, and it says whether
// a host (the panel's tray) has registered, so that Qt hands its tray item (and the item's
// menu) over D-Bus instead of embedding a window.
class StatusNotifierWatcherStub final : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.kde.StatusNotifierWatcher")
    Q_PROPERTY(QStringList RegisteredStatusNotifierItems READ registeredStatusNotifierItems)
    Q_PROPERTY(bool IsStatusNotifierHostRegistered READ isStatusNotifierHostRegistered)
    Q_PROPERTY(int ProtocolVersion READ protocolVersion)

public:
    explicit StatusNotifierWatcherStub(bool hostRegistered) : m_hostRegistered(hostRegistered) {}

    QStringList registeredStatusNotifierItems() const;
    bool isStatusNotifierHostRegistered() const;
    int protocolVersion() const { return 0; }

public Q_SLOTS:
    void RegisterStatusNotifierItem(const QString& service, const QDBusMessage& message);
    // A host registering, as a panel's tray does once it is up.
    void RegisterStatusNotifierHost(const QString& service);

Q_SIGNALS:
    void StatusNotifierItemRegistered(const QString& service);
    void StatusNotifierItemUnregistered(const QString& service);
    void StatusNotifierHostRegistered();

private:
    mutable QMutex m_mutex;
    QStringList m_items;
    bool m_hostRegistered;
};

// The watcher on a thread and a bus connection of its own, under its well-known name from
// start() until the object ends. Qt asks it with blocking calls from the program's thread, so
// it cannot answer on that thread.
class RunningStatusNotifierWatcher final {
public:
    explicit RunningStatusNotifierWatcher(bool hostRegistered = true);
    ~RunningStatusNotifierWatcher();
    RunningStatusNotifierWatcher(const RunningStatusNotifierWatcher&) = delete;
    RunningStatusNotifierWatcher& operator=(const RunningStatusNotifierWatcher&) = delete;

    // Connects to the bus at `busAddress`, exports the watcher and takes its name. Empty when
    // the watcher is up, else what failed.
    [[nodiscard]] QString start(const QString& busAddress);
    // A host registers with the watcher, as the panel's tray does.
    void registerHost();

    StatusNotifierWatcherStub* watcher() const { return m_watcher; }
    // The watcher's own connection, for calls a host makes.
    QDBusConnection& connection() { return m_connection; }

private:
    QThread m_thread;
    StatusNotifierWatcherStub* m_watcher;
    QDBusConnection m_connection{QString()};
    bool m_named = false;
};
