// The program at rest, measured from outside: the real program binary is launched, as a first
// start would be (the seed's fences), on an X server of the bench's own (Xvfb with openbox)
// with a private home and session bus, left to settle, and then watched for a minute in which
// nothing happens. Its wake-ups are counted as the kernel counts them: the context switches of
// all its threads (voluntary_ctxt_switches and nonvoluntary_ctxt_switches in
// /proc/<pid>/task/<tid>/status), threads ended or started during the minute included.
// Target: none that come back periodically, so a figure near 0 per minute.
//
// Three desktops: no tray host at all, an X11 system tray (trayer) started after the program,
// and a StatusNotifier watcher with its host on the bus, started after the program. The
// minute's length and the settling time can be set (MORVANTEEL_REST_SECONDS, default 60;
// MORVANTEEL_SETTLE_SECONDS, default 40, past the thread pool's idle threads ending).
#include "support/PrivateHome.h"
#include "support/TrayerHost.h"
#include "support/XvfbSession.h"
#include "PrivateSessionBus.h"
#include "StatusNotifierWatcherStub.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QMap>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <optional>

using namespace Qt::StringLiterals;

namespace {

QString programPath()
{
    return QStringLiteral(MORVANTEEL_BUILD_DIR) + u"/app/morvanteel"_s;
}

int secondsFromEnvironment(const char* name, int fallback)
{
    bool ok = false;
    const int value = qEnvironmentVariableIntValue(name, &ok);
    return ok && value > 0 ? value : fallback;
}

struct ThreadSwitches {
    QString name;
    qint64 voluntary = 0;
    qint64 involuntary = 0;
};

// Every thread of the process by id, with its name and its context switches so far.
QMap<qint64, ThreadSwitches> switchesOf(qint64 pid)
{
    QMap<qint64, ThreadSwitches> threads;
    const QString tasks = u"/proc/%1/task"_s.arg(pid);
    for (const QString& tid : QDir(tasks).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile status(tasks + u'/' + tid + u"/status"_s);
        if (!status.open(QIODevice::ReadOnly))
            continue; // ended meanwhile
        ThreadSwitches thread;
        for (const QByteArray& line : status.readAll().split('\n')) {
            const auto value = [&line] { return line.mid(line.indexOf(':') + 1).trimmed().toLongLong(); };
            if (line.startsWith("Name:"))
                thread.name = QString::fromUtf8(line.mid(5).trimmed());
            else if (line.startsWith("voluntary_ctxt_switches:"))
                thread.voluntary = value();
            else if (line.startsWith("nonvoluntary_ctxt_switches:"))
                thread.involuntary = value();
        }
        threads.insert(tid.toLongLong(), thread);
    }
    return threads;
}

enum class TrayHost { none, systemTray, statusNotifier };

void restingProgram(benchmark::State& state, TrayHost trayHost)
{
    const int restSeconds = secondsFromEnvironment("MORVANTEEL_REST_SECONDS", 60);
    const int settleSeconds = secondsFromEnvironment("MORVANTEEL_SETTLE_SECONDS", 40);
    if (trayHost == TrayHost::systemTray && !TrayerHost::isInstalled()) {
        state.SkipWithError("no tray host (trayer) installed");
        return;
    }
    PrivateSessionBus bus;
    if (const QString failure = bus.start(); !failure.isEmpty()) {
        state.SkipWithError(failure.toStdString().c_str());
        return;
    }
    double voluntary = 0;
    double involuntary = 0;
    QMap<QString, double> byThread;
    for (auto _ : state) {
        QTemporaryDir home;
        const QProcessEnvironment environment = privateHomeEnvironment(home.path(), bus.address());
        if (!home.isValid() || environment.isEmpty()) {
            state.SkipWithError("cannot make the private home");
            return;
        }
        QProcess program;
        program.setProcessEnvironment(environment);
        program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        program.setStandardOutputFile(QProcess::nullDevice());
        program.start(programPath(), {});
        if (!program.waitForStarted(30000)) {
            state.SkipWithError("cannot start the program");
            return;
        }
        // The hosts come after the program, as a panel that starts late does.
        QTest::qWait(3000);
        std::optional<TrayerHost> trayer;
        std::optional<RunningStatusNotifierWatcher> watcher;
        if (trayHost == TrayHost::systemTray) {
            trayer.emplace();
            if (!trayer->start()) {
                state.SkipWithError("the tray host did not start");
                return;
            }
        } else if (trayHost == TrayHost::statusNotifier) {
            watcher.emplace(true);
            if (const QString failure = watcher->start(bus.address()); !failure.isEmpty()) {
                state.SkipWithError(failure.toStdString().c_str());
                return;
            }
        }
        // The watcher answers on a thread of its own; this thread only sleeps meanwhile.
        QTest::qWait(settleSeconds * 1000);
        const QMap<qint64, ThreadSwitches> before = switchesOf(program.processId());
        QTest::qWait(restSeconds * 1000);
        const QMap<qint64, ThreadSwitches> after = switchesOf(program.processId());
        if (program.state() != QProcess::Running) {
            state.SkipWithError("the program ended");
            return;
        }
        if (watcher && watcher->watcher()->registeredStatusNotifierItems().isEmpty()) {
            state.SkipWithError("the program's item never registered with the watcher");
            return;
        }
        // A thread that ended took its last switches along; one that started counts whole.
        for (auto thread = after.cbegin(); thread != after.cend(); ++thread) {
            const ThreadSwitches start = before.value(thread.key());
            const qint64 v = thread->voluntary - start.voluntary;
            const qint64 n = thread->involuntary - start.involuntary;
            voluntary += double(v);
            involuntary += double(n);
            if (v + n > 0)
                byThread[thread->name] += double(v + n);
        }
        program.terminate();
        if (!program.waitForFinished(10000)) {
            program.kill();
            program.waitForFinished(5000);
        }
    }
    const double perMinute = 60.0 / double(restSeconds) / double(state.iterations());
    state.counters["switches_per_min"] = (voluntary + involuntary) * perMinute;
    state.counters["voluntary_per_min"] = voluntary * perMinute;
    state.counters["involuntary_per_min"] = involuntary * perMinute;
    QStringList threads;
    for (auto thread = byThread.cbegin(); thread != byThread.cend(); ++thread)
        threads.append(u"%1 %2"_s.arg(thread.key()).arg(thread.value() * perMinute, 0, 'f', 1));
    state.SetLabel((u"per minute by thread: "_s + (threads.isEmpty() ? u"none"_s : threads.join(u", "))).toStdString());
}

} // namespace

BENCHMARK_CAPTURE(restingProgram, noTrayHost, TrayHost::none)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK_CAPTURE(restingProgram, systemTrayLater, TrayHost::systemTray)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK_CAPTURE(restingProgram, statusNotifierLater, TrayHost::statusNotifier)->Iterations(1)->Unit(benchmark::kSecond);

int main(int argc, char** argv)
{
    XvfbSession session;
    if (const QString failure = session.start(); !failure.isEmpty()) {
        std::printf("skipped: %s\n", failure.toLocal8Bit().constData());
        return 0;
    }
    QCoreApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
