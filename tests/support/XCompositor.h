/*
 * Runs xcompmgr on the test's display as a child process: start launches it and waits up to five
 * seconds for it to begin, and stop, which the destructor also calls, ends it.
 */
#pragma once

#include <QProcess>
#include <QStandardPaths>
#include <QString>

// xcompmgr on the test's display, for as long as it is held.
class XCompositor final {
public:
    static bool isInstalled() { return !QStandardPaths::findExecutable(QStringLiteral("xcompmgr")).isEmpty(); }

    bool start()
    {
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start(QStringLiteral("xcompmgr"), {QStringLiteral("-n")});
        return m_process.waitForStarted(5000);
    }
    void stop()
    {
        // Never started or already ended, so a stop before destruction makes the destructor's call
        // harmless.
        if (m_process.state() == QProcess::NotRunning)
            return;
        m_process.terminate();
        // Asked to end first; killed only when it is still running five seconds later.
        if (!m_process.waitForFinished(5000)) {
            m_process.kill();
            m_process.waitForFinished(5000);
        }
    }
    ~XCompositor() { stop(); }

private:
    QProcess m_process;
};
