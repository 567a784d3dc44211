#include "platform/gui/FileTrash.h"
#include "support/GioTrash.h"
#include "support/PrivateSessionBus.h"
#include "support/TrashHome.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QtTest>

#include <cstdio>

using namespace mv::platform;
using namespace giotrash;

namespace {

// glib 2.74's "gio trash --restore" names the place it restores to by that escaped text, so a
// non-ASCII original comes back spelt with "\xNN": the spelling it lands at there.
QString glibEscapedSpelling(const QString& path)
{
    QByteArray text;
    for (const char c : QFile::encodeName(path)) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte >= 0x7f)
            text += "\\x" + QByteArray::number(byte, 16).rightJustified(2, '0');
        else
            text += c;
    }
    return QFile::decodeName(text);
}

} // namespace

class FileTrashPeersTest final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // glib lists what we trashed under its name in the trash with its original path, and
    // restores it there from its trash URI.
    void glibListsAndRestores_data() { TrashHome::addItemRows(); }

    void glibListsAndRestores()
    {
        TrashHome home;
        QVERIFY(home.isValid());
        const TrashHome::Item item = home.makeRowItem();
        QVERIFY(!item.path.isEmpty());
        const QString& path = item.path;

        FreedesktopTrash trash;
        const auto result = trash.moveToTrash(QUrl::fromLocalFile(path));
        QVERIFY2(result.ok(), qPrintable(result.ok() ? QString() : result.error()));
        const QString nameInTrash = QFileInfo(QFile::decodeName(result.value().pathInTrash)).fileName();

        const QList<ListedItem> listed = listTrash();
        QCOMPARE(listed.size(), 1);
        QCOMPARE(listed.first().nameInTrash, QFile::encodeName(nameInTrash));
        QCOMPARE(listed.first().originalPath, QFile::encodeName(path));

        QVERIFY(runGio({QStringLiteral("trash"), QStringLiteral("--restore"), listed.first().uri}));
        QVERIFY(home.trashedNames().isEmpty());
        QVERIFY(home.trashInfo(nameInTrash).isEmpty());
        QCOMPARE(TrashHome::contentOf(restoredPlace(path) + item.contentPath.mid(path.size())), QByteArray("content"));
        QVERIFY(listTrash().isEmpty());
    }

    // Two items of one name trashed one after the other are listed apart with the same
    // original path; restoring the second brings back its content, the first stays.
    void sameNameTwice()
    {
        TrashHome home;
        QVERIFY(home.isValid());
        const QString path = home.work() + QStringLiteral("/draft.txt");
        FreedesktopTrash trash;
        QHash<QByteArray, QByteArray> contentByName;
        for (const QByteArray& content : {QByteArray("first"), QByteArray("second")}) {
            QVERIFY(TrashHome::writeFile(path, content));
            const auto result = trash.moveToTrash(QUrl::fromLocalFile(path));
            QVERIFY2(result.ok(), qPrintable(result.ok() ? QString() : result.error()));
            contentByName.insert(QFile::encodeName(QFileInfo(QFile::decodeName(result.value().pathInTrash)).fileName()), content);
        }

        const QList<ListedItem> listed = listTrash();
        QCOMPARE(listed.size(), 2);
        QCOMPARE(QSet<QByteArray>({listed[0].nameInTrash, listed[1].nameInTrash}),
                 QSet<QByteArray>(contentByName.keyBegin(), contentByName.keyEnd()));
        for (const ListedItem& item : listed)
            QCOMPARE(item.originalPath, QFile::encodeName(path));

        const ListedItem second = contentByName.value(listed[0].nameInTrash) == "second" ? listed[0] : listed[1];
        QVERIFY(runGio({QStringLiteral("trash"), QStringLiteral("--restore"), second.uri}));
        QCOMPARE(TrashHome::contentOf(path), QByteArray("second"));
        const QList<ListedItem> left = listTrash();
        QCOMPARE(left.size(), 1);
        QCOMPARE(contentByName.value(left.first().nameInTrash), QByteArray("first"));
    }

private:
    // Where gio restored `path` to: the path itself, or glib 2.74's escaped spelling of it.
    static QString restoredPlace(const QString& path)
    {
        if (QFileInfo::exists(path))
            return path;
        const QString escaped = glibEscapedSpelling(path);
        if (QFileInfo::exists(escaped))
            qInfo("gio restored %s as %s", qPrintable(path), qPrintable(escaped));
        return escaped;
    }
};

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (const QString missing = missingPeers(); !missing.isEmpty()) {
        std::printf("skipped: %s\n", qPrintable(missing));
        return PrivateSessionBus::skipExitCode;
    }
    FileTrashPeersTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_filetrashpeers.moc"
