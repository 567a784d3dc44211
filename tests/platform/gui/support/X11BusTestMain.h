#pragma once

#include "PrivateSessionBus.h"
#include "support/XvfbSession.h"

#include <QByteArray>
#include <QStandardPaths>
#include <QString>

#include <cstdio>
#include <cstdlib>

// A main() for a QtTest class whose code meets a real X server and session bus: a private bus
// starts first and becomes the process's session bus (its address also goes to the QString
// `busAddressVariable`), then the X session, then the QApplication (the test includes
// <QApplication> and <QTest>), with the standard folders in test mode. Prints one line starting
// "skipped:" and exits with the skip code when either cannot start.
#define MORVANTEEL_X11_BUS_TEST_MAIN(TestObject, busAddressVariable)                                                  \
    int main(int argc, char** argv)                                                                                    \
    {                                                                                                                  \
        PrivateSessionBus bus;                                                                                         \
        if (const QString failure = bus.start(); !failure.isEmpty()) {                                                \
            std::printf("skipped: %s\n", failure.toLocal8Bit().constData());                                          \
            return PrivateSessionBus::skipExitCode;                                                                    \
        }                                                                                                              \
        busAddressVariable = bus.address();                                                                            \
        qputenv("DBUS_SESSION_BUS_ADDRESS", busAddressVariable.toUtf8());                                              \
        XvfbSession session;                                                                                           \
        if (!session.startOrSaySkipped())                                                                              \
            return XvfbSession::skipExitCode;                                                                          \
        QApplication app(argc, argv);                                                                                  \
        QStandardPaths::setTestModeEnabled(true);                                                                      \
        TestObject test;                                                                                               \
        QTEST_SET_MAIN_SOURCE_PATH                                                                                     \
        return QTest::qExec(&test, argc, argv);                                                                        \
    }
