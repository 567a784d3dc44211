#include "platform/gui/SystemDesktopServices.h"
#include "platform/gui/support/FileServiceFakes.h"

#include <QtTest>

#include <memory>
#include <optional>

using namespace mv::platform;

// The desktop's services over a recording file manager and trash: what they add to those is
// handing the URL on as given and turning the trash's answer into the failure a view shows.
class SystemDesktopServicesTest final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Every reveal (the preview's and the portal entries' alike) goes to the one revealer, with
    // the URL as given: the revealer decides between the file manager and the folder.
    void revealGoesToTheRevealer_data()
    {
        QTest::addColumn<QUrl>("url");
        QTest::newRow("file") << QUrl::fromLocalFile(QStringLiteral("/home/林晓/文档/季度 报告.txt"));
        QTest::newRow("folder") << QUrl::fromLocalFile(QStringLiteral("/home/林晓/文档"));
        QTest::newRow("inexact name") << QUrl(QStringLiteral("file:///home/lin/caf%E9.txt"));
    }

    void revealGoesToTheRevealer()
    {
        QFETCH(QUrl, url);
        const auto revealer = std::make_shared<RecordingFileRevealer>();
        SystemDesktopServices services(revealer, std::make_shared<RecordingFileTrash>());

        services.reveal(url);

        QCOMPARE(revealer->revealed.size(), 1);
        QCOMPARE(revealer->revealed.first().toString(QUrl::FullyEncoded), url.toString(QUrl::FullyEncoded));
    }

    // A link of a scheme no program of the desktop takes (a launcher from another platform's
    // configuration) is refused, not handed to the opener to fail unseen; the caller then says
    // so. Nothing is started.
    void aLinkNobodyTakesIsRefused()
    {
        SystemDesktopServices services(std::make_shared<RecordingFileRevealer>(), std::make_shared<RecordingFileTrash>());
        QVERIFY(!services.open(QUrl(QStringLiteral("mobilenotes-morvanteel-test://note/1"))));
    }

    // The trash's answer arrives from the event loop as the trash gave it: where the item went,
    // else the trash's own reason, never a success for a refusal.
    void trashAnswerIsHandedOn_data()
    {
        QTest::addColumn<QString>("reason"); // empty: the trash takes the item
        QTest::newRow("trashed") << QString();
        QTest::newRow("refused") << QStringLiteral("权限不足");
    }

    void trashAnswerIsHandedOn()
    {
        QFETCH(QString, reason);
        const auto trash = std::make_shared<RecordingFileTrash>();
        trash->failureReason = reason;
        SystemDesktopServices services(std::make_shared<RecordingFileRevealer>(), trash);
        const QUrl url = QUrl::fromLocalFile(QStringLiteral("/home/lin/旧稿.txt"));

        int answers = 0;
        std::optional<mv::Result<TrashedItem, QString>> answer;
        services.moveToTrash(url, [&](const mv::Result<TrashedItem, QString>& given) {
            ++answers;
            answer = given;
        });

        QTRY_COMPARE(answers, 1);
        QCOMPARE(trash->trashed, QList<QUrl>{url});
        QCOMPARE(answer->ok(), reason.isEmpty());
        if (reason.isEmpty()) {
            QCOMPARE(answer->value().pathInTrash, QByteArray("/trash/files/旧稿.txt"));
            QCOMPARE(answer->value().recordPath, QByteArray("/trash/info/旧稿.txt.trashinfo"));
        } else {
            QCOMPARE(answer->error(), reason);
        }
    }
};

QTEST_GUILESS_MAIN(SystemDesktopServicesTest)
#include "tst_systemdesktopservices.moc"
