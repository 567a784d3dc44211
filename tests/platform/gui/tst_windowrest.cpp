#include "platform/IdleMemory.h"
#include "platform/gui/WindowRest.h"

#include <QBackingStore>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>
#include <QWindow>
#include <QtTest>

using namespace mv::platform;

namespace {

constexpr int restTimeout = WindowRest::restAfterMs + 5000;

// The process's resident kilobytes of read-only font file mappings (see IdleMemory).
qint64 residentFontKilobytes()
{
    QFile smaps(QStringLiteral("/proc/self/smaps"));
    if (!smaps.open(QIODevice::ReadOnly))
        return -1;
    qint64 total = 0;
    bool inFont = false;
    for (const QByteArray& line : smaps.readAll().split('\n')) {
        if (line.startsWith("Rss:")) {
            if (inFont)
                total += line.mid(4).trimmed().split(' ').value(0).toLongLong();
        } else if (!line.left(line.indexOf(' ')).endsWith(':')) {
            // A mapping's own line, as /proc/self/maps has it.
            inFont = !fontFileMappings(line).empty();
        }
    }
    return total;
}

} // namespace

// A window at rest gives its backing store up; what the window system asks it to show after
// that is drawn whole again, as it was, and a change inside it is drawn with the rest of it.
class WindowRestTest final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void drawnWholeAgainAfterRest()
    {
        QWidget window(nullptr, Qt::FramelessWindowHint);
        window.setGeometry(100, 100, 320, 240);
        window.setAutoFillBackground(true);
        window.setPalette(QPalette(QColor(40, 160, 90)));
        auto* layout = new QVBoxLayout(&window);
        layout->setContentsMargins(20, 20, 20, 20);
        auto* button = new QPushButton(QStringLiteral("围栏"));
        layout->addWidget(button);
        auto* rest = new WindowRest(window);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        const auto shown = [&window] { return window.screen()->grabWindow(window.winId()).toImage(); };
        const QImage before = shown();
        QCOMPARE(before.size(), window.size());
        QTRY_VERIFY_WITH_TIMEOUT(rest->isAtRest(), restTimeout);
        QCOMPARE(window.backingStore()->size(), QSize(0, 0));

        // The window system asks for the window again, as when a window over it goes.
        QExposeEvent expose{QRegion(window.rect())};
        QCoreApplication::sendEvent(window.windowHandle(), &expose);
        QVERIFY(!rest->isAtRest());
        QCOMPARE(window.backingStore()->size(), window.size());
        QCOMPARE(shown(), before);

        // At rest again, a change of one widget: the rest of the window is drawn with it.
        QTRY_VERIFY_WITH_TIMEOUT(rest->isAtRest(), restTimeout);
        button->setText(QStringLiteral("卷起"));
        QTRY_COMPARE(window.backingStore()->size(), window.size());
        const QImage changed = shown();
        QCOMPARE(changed.size(), before.size());
        QCOMPARE(changed.pixel(5, window.height() - 5), before.pixel(5, window.height() - 5));
        QVERIFY(changed != before);
    }

    // Once the window rests, the pages of the font files its text was drawn from leave the
    // process; the text is drawn the same when asked again.
    void fontPagesGoAtRest()
    {
        QWidget window(nullptr, Qt::FramelessWindowHint);
        window.setGeometry(100, 100, 320, 120);
        auto* layout = new QVBoxLayout(&window);
        layout->addWidget(new QPushButton(QStringLiteral("桌面围栏 Fences")));
        auto* rest = new WindowRest(window);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        const QImage before = window.grab().toImage();
        if (residentFontKilobytes() <= 0)
            QSKIP("the text was drawn from no font file mapped here");
        QTRY_VERIFY_WITH_TIMEOUT(rest->isAtRest(), restTimeout);
        QTRY_COMPARE(residentFontKilobytes(), 0);
        QCOMPARE(window.grab().toImage(), before);
    }

    // A window whose native window is made anew (its flags changed) still comes to rest and is
    // still drawn again when asked.
    void followsANewNativeWindow()
    {
        QWidget window;
        window.setGeometry(100, 100, 200, 160);
        auto* rest = new WindowRest(window);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        window.setWindowFlags(window.windowFlags() | Qt::FramelessWindowHint);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QTRY_VERIFY_WITH_TIMEOUT(rest->isAtRest(), restTimeout);
        QExposeEvent expose{QRegion(window.rect())};
        QCoreApplication::sendEvent(window.windowHandle(), &expose);
        QCOMPARE(window.backingStore()->size(), window.size());
    }
};

QTEST_MAIN(WindowRestTest)
#include "tst_windowrest.moc"
