// A program the journal test starts and kills with SIGKILL in the middle of a smart tidy: it
// tidies <folder>/inbox with killedTidyRules, saying "journal" once the batch's journal is on
// disk (the moves start right after) and "done" when the tidy has ended, then waits to be killed.
#include "TidyRules.h"

#include "core/store/MorvanteelStore.h"
#include "platform/KeyValueStore.h"

#include <QCoreApplication>
#include <QStandardPaths>

#include <cstdio>

#include <unistd.h>

using namespace mv;

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QStandardPaths::setTestModeEnabled(true);
    if (argc != 2) {
        std::fputs("usage: tidy_until_killed FOLDER\n", stderr);
        return 2;
    }
    const QString folder = QString::fromLocal8Bit(argv[1]);
    const QString inbox = folder + QStringLiteral("/inbox");

    StoreEnvironment environment;
    environment.standardDefaults = std::make_shared<platform::MemoryKeyValueStore>();
    environment.writeFile = [](const QString& path, const QByteArray& bytes) {
        auto error = platform::writeFileAtomically(path, bytes);
        if (!error && path.endsWith(QStringLiteral(".journal"))) {
            std::fputs("journal\n", stdout);
            std::fflush(stdout);
        }
        return error;
    };
    MorvanteelStore store({killedTidyStatePath(folder), folder + QStringLiteral("/support/widget_snapshot.json"),
                           folder + QStringLiteral("/demo"), folder + QStringLiteral("/desktop")},
                          Seeding::disabled, environment);
    MorvanteelBackupDocument document = store.currentDocument();
    document.smartRules = killedTidyRules(inbox);
    if (!store.restore(document))
        return 3;
    const DryRunMovePlan plan = store.buildSmartTidyDryRun(inbox);
    const bool tidied = store.executeSmartTidyPlan(plan);
    std::fputs(tidied ? "done\n" : "failed\n", stdout);
    std::fflush(stdout);
    // Killed here, like everywhere else: a normal end would not be what is tested.
    while (true)
        ::pause();
}
