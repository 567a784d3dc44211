#pragma once

#include "support/EndProcess.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QString>
#include <QTemporaryDir>

// trayer, a small X11 system tray, run as a panel started after the program would run: in a
// strip at the top right of the display in DISPLAY, its settings away from the user's home.
// Ends with the object.
class TrayerHost final {
public:
    TrayerHost() = default;
    ~TrayerHost() { stop(); }
    TrayerHost(const TrayerHost&) = delete;
    TrayerHost& operator=(const TrayerHost&) = delete;

    static bool isInstalled() { return !QStandardPaths::findExecutable(QStringLiteral("trayer")).isEmpty(); }

    // False when trayer could not start.
    bool start()
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("HOME"), m_home.path());
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), m_home.filePath(QStringLiteral("config")));
        environment.insert(QStringLiteral("XDG_CACHE_HOME"), m_home.filePath(QStringLiteral("cache")));
        environment.insert(QStringLiteral("XDG_DATA_HOME"), m_home.filePath(QStringLiteral("data")));
        m_process.setProcessEnvironment(environment);
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start(QStandardPaths::findExecutable(QStringLiteral("trayer")),
                        {QStringLiteral("--edge"), QStringLiteral("top"), QStringLiteral("--align"),
                         QStringLiteral("right"), QStringLiteral("--widthtype"), QStringLiteral("pixel"),
                         QStringLiteral("--width"), QStringLiteral("120"), QStringLiteral("--height"),
                         QStringLiteral("28")});
        return m_process.waitForStarted(5000);
    }

    void stop() { endProcess(m_process); }

private:
    QTemporaryDir m_home;
    QProcess m_process;
};
