#pragma once

#include <QObject>
#include <QString>

#include <memory>

class QDBusMessage;
class QDBusServiceWatcher;

namespace mv::platform {

namespace x11 {
class SelectionOwnerWatch;
} // namespace x11

// Whether the desktop has a host for a tray item, followed by what the desktop itself reports
// while the program runs, never by asking again on a timer. Two kinds of host are known:
// - a system tray on the X screen the program shows on (a panel's notification area, trayer,
//   stalonetray): it owns the selection _NET_SYSTEM_TRAY_S<screen> for as long as it runs,
//   and the X server reports every change of that selection's owner (XFixes);
// - a StatusNotifier host (Plasma, xfce4-panel, waybar): it registers with the watcher that
//   owns org.kde.StatusNotifierWatcher on the session bus. The bus reports the name's owner
//   changing; the watcher signals each host that registers or leaves.
// Without X11 or without a session bus that kind of host is never seen.
class TrayHostWatch final : public QObject {
    Q_OBJECT

public:
    explicit TrayHostWatch(QObject* parent = nullptr);
    ~TrayHostWatch() override;

    bool hasSystemTray() const { return m_systemTray; }
    bool hasStatusNotifierHost() const { return m_statusNotifierHost; }
    bool hasHost() const { return m_systemTray || m_statusNotifierHost; }

    // Whether Qt can show a tray item now. Qt is asked only once a host is known: it decides on
    // its first asking, for the rest of the process, whether its items go to a StatusNotifier
    // host, so an answer taken before that host came would keep every item from it for good.
    bool isTrayAvailable() const;

Q_SIGNALS:
    // A host came or went.
    void hostsChanged();

private Q_SLOTS:
    // Asks the watcher, without waiting, whether a host is registered with it.
    void askStatusNotifierWatcher();

private:

    void readSystemTray();
    void takeStatusNotifierAnswer(const QDBusMessage& reply);
    void setStatusNotifierHost(bool registered);

    bool m_systemTray = false;
    bool m_statusNotifierHost = false;
    std::unique_ptr<x11::SelectionOwnerWatch> m_trayOwner;
    QDBusServiceWatcher* m_busNames = nullptr;
    // Answers to earlier questions than the last are stale.
    quint64 m_questions = 0;
};

} // namespace mv::platform
