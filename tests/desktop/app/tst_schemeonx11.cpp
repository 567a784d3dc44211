// The program on a real X server whose desktop says light or dark through an XSETTINGS manager,
// as Xfce's xfsettingsd does: the fences, frosting the wallpaper themselves (no compositor),
// follow each change of the GTK theme while they show. Screenshots of a fence in each scheme are
// kept under the build folder's screens/ for people to look at.

#include "core/store/support/StoreFixture.h"
#include "design/DesignEnvironment.h"
#include "design/GlassStyle.h"
#include "desktop/panels/DesktopFencePanel.h"
#include "desktop/panels/DesktopPanelManager.h"
#include "desktop/app/MorvanteelAppRuntime.h"
#include "platform/gui/DesktopColorScheme.h"
#include "platform/gui/support/XSettingsManager.h"
#include "support/Lightness.h"
#include "support/ScreensFolder.h"
#include "support/X11DesktopClient.h"
#include "support/XvfbSession.h"

#include <QApplication>
#include <QDir>
#include <QPainter>
#include <QStandardPaths>
#include <QTest>

#include <cstdio>

using namespace mv;
using namespace Qt::StringLiterals;
using Preference = platform::DesktopColorScheme::Preference;

namespace {

// A wallpaper of red running into yellow, corner to corner.
QImage bands(QSize size)
{
    QImage image(size, QImage::Format_RGB32);
    QPainter painter(&image);
    QLinearGradient gradient(0, 0, size.width(), size.height());
    gradient.setColorAt(0, QColor(214, 74, 58));
    gradient.setColorAt(1, QColor(240, 196, 64));
    painter.fillRect(image.rect(), gradient);
    return image;
}

} // namespace

class SchemeOnX11Test final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        QStandardPaths::setTestModeEnabled(true);
        installGlassLook(*qApp);
    }

    // The theme the manager publishes when the program starts is the scheme of its first
    // windows; a new theme recolours the fences on the desktop while they show, both ways.
    void fencesFollowTheGtkTheme()
    {
        X11DesktopClient desktop;
        QVERIFY(desktop.isConnected());
        desktop.setWallpaper(bands(desktop.screenSize()));
        SettingsManager manager;
        QVERIFY(manager.isConnected());
        manager.own("Adwaita-dark");

        StoreFixture fixture;
        MorvanteelAppRuntime runtime(fixture.makeStore());
        QCOMPARE(runtime.desktopColorScheme().preference(), Preference::dark);
        const DesignEnvironment& environment = runtime.designEnvironment();
        QVERIFY(environment.isDark());
        DesktopFencePanel* panel = nullptr;
        for (const FenceModel& fence : runtime.store().fences()) {
            if ((panel = runtime.panelManager().panel(fence.id)))
                break;
        }
        QVERIFY(panel);
        QVERIFY(QTest::qWaitForWindowExposed(panel));
        const QRect frame = panel->frameGeometry();
        // The fence as the screen shows it once it holds still (its fade in, a repaint).
        const auto photograph = [&](const QString& name) {
            QImage fence = desktop.screen().copy(frame);
            for (int attempt = 0; attempt < 40; ++attempt) {
                QTest::qWait(100);
                QImage next = desktop.screen().copy(frame);
                if (next == fence)
                    break;
                fence = std::move(next);
            }
            fence.save(screensFolder() + u"/scheme-x11-fence-"_s + name + u".png"_s);
            return fence;
        };
        const QImage dark = photograph(u"dark"_s);

        manager.publish("Adwaita");
        QTRY_VERIFY(!environment.isDark());
        // The screen shows it once the fence has repainted.
        QImage light;
        QTRY_VERIFY2((light = photograph(u"light"_s), meanLightness(light) > meanLightness(dark) + 20),
                     qPrintable(u"%1 against %2"_s.arg(meanLightness(light)).arg(meanLightness(dark))));

        manager.publish("Greybird-dark");
        QTRY_VERIFY(environment.isDark());
        QTRY_VERIFY(meanLightness(photograph(u"dark-again"_s)) < meanLightness(light) - 20);
        manager.destroyWindow();
    }
};

int main(int argc, char** argv)
{
    XvfbSession session;
    if (!session.startOrSaySkipped())
        return XvfbSession::skipExitCode;
    // The desktop speaks through XSETTINGS alone: no portal of the user's session answers.
    qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/morvanteel-test-bus");
    QApplication app(argc, argv);
    SchemeOnX11Test test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_schemeonx11.moc"
