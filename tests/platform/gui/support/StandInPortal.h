#pragma once

#include <QDBusConnection>
#include <QString>
#include <QThread>

#include <atomic>
#include <memory>

// The freedesktop portal's settings as a test plays them: org.freedesktop.portal.Desktop on a
// bus connection of its own, answering ReadOne (or, playing an older portal, only Read) for the
// appearance's "color-scheme", and announcing a change with SettingChanged as the real one does.
// It answers on a thread of its own, so a program that waits for the answer on the test's
// thread gets it.
class StandInPortal final {
public:
    enum class Version { withReadOne, readOnly };

    // Connects to the bus at `address`; start() puts the portal on it.
    StandInPortal(const QString& address, Version version);
    ~StandInPortal();
    StandInPortal(const StandInPortal&) = delete;
    StandInPortal& operator=(const StandInPortal&) = delete;

    // Takes the portal's path and name: empty when done, else why not.
    [[nodiscard]] QString start();
    // Gives the name up, as a portal that ends.
    void stop();

    // The value the portal answers with from now on, without a signal.
    void setColorScheme(uint value) { m_colorScheme = value; }
    // Changes the value and announces it, as the portal does when the desktop's choice changes.
    void changeColorScheme(uint value);
    // Announces a change of another setting, which the program must not take for the scheme.
    void announceOther(const QString& group, const QString& key, uint value);

private:
    class Answerer;

    QDBusConnection m_connection;
    Version m_version;
    std::atomic<uint> m_colorScheme = 0;
    QThread m_thread;
    std::unique_ptr<Answerer> m_answerer;
};
