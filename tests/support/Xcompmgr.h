#pragma once

#include "support/EndProcess.h"

#include <QProcess>
#include <QStandardPaths>
#include <QString>

// xcompmgr on the test's display, for as long as it is held: a compositor that blends
// see-through windows and blurs nothing.
class Xcompmgr final {
public:
    static bool isInstalled() { return !QStandardPaths::findExecutable(QStringLiteral("xcompmgr")).isEmpty(); }

    Xcompmgr() = default;
    Xcompmgr(const Xcompmgr&) = delete;
    Xcompmgr& operator=(const Xcompmgr&) = delete;
    ~Xcompmgr() { stop(); }

    bool start()
    {
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start(QStringLiteral("xcompmgr"), {QStringLiteral("-n")});
        return m_process.waitForStarted(5000);
    }

    void stop() { endProcess(m_process); }

private:
    QProcess m_process;
};
