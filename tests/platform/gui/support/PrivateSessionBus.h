#pragma once

#include "support/SocketFolder.h"

#include <QProcess>
#include <QString>
#include <QTemporaryDir>

#include <cstdio>

// A session bus of the test's own: a dbus-daemon on a socket in a temporary folder (under /tmp,
// short enough for a socket whatever $TMPDIR is), with a
// configuration that lets anyone own any name and starts no service, so that only the peers a
// test registers answer on it. The daemon ends with the object.
class PrivateSessionBus final {
public:
    // What a test exits with when its peers cannot run (ctest's SKIP_RETURN_CODE).
    static constexpr int skipExitCode = 77;

    PrivateSessionBus() = default;
    ~PrivateSessionBus();
    PrivateSessionBus(const PrivateSessionBus&) = delete;
    PrivateSessionBus& operator=(const PrivateSessionBus&) = delete;

    // Empty when the bus is up, else one line saying why it is not.
    [[nodiscard]] QString start();
    // Like "unix:path=/tmp/…/bus,guid=…"; empty until started.
    QString address() const { return m_address; }

private:
    QTemporaryDir m_dir{socketFolderTemplate("mv-bus")};
    QProcess m_daemon;
    QString m_address;
};

// The address of the session bus: in a test of MORVANTEEL_PRIVATE_BUS_TEST_MAIN, its private bus.
inline QString sessionBusAddress()
{
    return qEnvironmentVariable("DBUS_SESSION_BUS_ADDRESS");
}

// A main() for a QtTest class that meets its peers on a private session bus: the bus starts
// first and becomes the process's session bus (DBUS_SESSION_BUS_ADDRESS, which the test reads
// for the address), then the QApplication (the test includes <QApplication> and <QTest>).
// Prints one line starting "skipped:" and exits with PrivateSessionBus::skipExitCode when the
// bus cannot start.
#define MORVANTEEL_PRIVATE_BUS_TEST_MAIN(TestObject)                                                                   \
    int main(int argc, char** argv)                                                                                    \
    {                                                                                                                  \
        PrivateSessionBus bus;                                                                                         \
        if (const QString failure = bus.start(); !failure.isEmpty()) {                                                 \
            std::printf("skipped: %s\n", failure.toLocal8Bit().constData());                                           \
            std::fflush(stdout);                                                                                       \
            return PrivateSessionBus::skipExitCode;                                                                    \
        }                                                                                                              \
        qputenv("DBUS_SESSION_BUS_ADDRESS", bus.address().toUtf8());                                                   \
        QApplication app(argc, argv);                                                                                  \
        TestObject test;                                                                                               \
        QTEST_SET_MAIN_SOURCE_PATH                                                                                     \
        return QTest::qExec(&test, argc, argv);                                                                        \
    }
