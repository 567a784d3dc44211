#include "core/store/support/StoreFixture.h"
#include "design/DesignEnvironment.h"
#include "design/GlassStyle.h"
#include "design/SchemePalette.h"
#include "desktop/commands/DesktopCommands.h"
#include "desktop/preview/QuickLookHUDPanel.h"
#include "desktop/preview/QuickLookPresenter.h"
#include "desktop/app/ControlCenterHostView.h"
#include "desktop/panels/DesktopFencePanel.h"
#include "desktop/panels/DesktopPanelManager.h"
#include "desktop/app/MorvanteelAppRuntime.h"
#include "desktop/spotsearch/SpotSearchHUDPanel.h"
#include "desktop/spotsearch/SpotSearchWindowController.h"
#include "desktop/app/StatusBarMenuController.h"
#include "platform/gui/DesktopColorScheme.h"
#include "platform/gui/support/PrivateSessionBus.h"
#include "platform/gui/support/StandInPortal.h"
#include "support/Lightness.h"
#include "support/ScreensFolder.h"
#include "support/SchemePalette.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QPainter>
#include <QTemporaryDir>
#include <QtTest>

#include <cstdio>
#include <functional>
#include <memory>

using namespace mv;
using namespace Qt::StringLiterals;
using Preference = platform::DesktopColorScheme::Preference;

namespace {

// A window's picture as it shows over a plain grey desktop: its glass is see-through.
QImage overGrey(const QImage& window)
{
    QImage shown(window.size(), QImage::Format_ARGB32);
    shown.fill(QColor(128, 128, 128));
    QPainter painter(&shown);
    painter.drawImage(0, 0, window);
    return shown;
}

// The share of pixels, 0 .. 1, in which two images of one size differ noticeably.
double differingShare(const QImage& first, const QImage& second)
{
    if (first.size() != second.size())
        return 1;
    const QImage a = first.convertToFormat(QImage::Format_ARGB32);
    const QImage b = second.convertToFormat(QImage::Format_ARGB32);
    int differing = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y);
            const QRgb q = b.pixel(x, y);
            differing += std::abs(qRed(p) - qRed(q)) > 24 || std::abs(qGreen(p) - qGreen(q)) > 24
                || std::abs(qBlue(p) - qBlue(q)) > 24 || std::abs(qAlpha(p) - qAlpha(q)) > 24;
        }
    }
    return double(differing) / (a.width() * a.height());
}

// The widget's picture once its layout has settled: two pictures a moment apart agree (a page
// shown for the first time lays itself out over a few passes of the event loop).
QImage settledPicture(QWidget& widget)
{
    QImage picture = widget.grab().toImage();
    for (int attempt = 0; attempt < 40; ++attempt) {
        QTest::qWait(50);
        QImage next = widget.grab().toImage();
        if (next == picture)
            break;
        picture = std::move(next);
    }
    return picture;
}

// One of each window the program shows, made over the runtime's store and panels: a fence's
// panel, the control center, SpotSearch, the tray's menu and the file preview.
struct ProgramWindows {
    MorvanteelAppRuntime& runtime;
    DesktopCommands commands;
    std::unique_ptr<DesktopPanelManager> panels;
    std::unique_ptr<ControlCenterHostView> controlCenter;
    std::unique_ptr<SpotSearchWindowController> spotSearch;
    std::unique_ptr<StatusBarMenuController> tray;
    std::unique_ptr<QuickLookPresenter> preview;

    ProgramWindows(MorvanteelAppRuntime& runtime, const QUrl& file)
        : runtime(runtime)
        , panels(std::make_unique<DesktopPanelManager>(runtime.store(), commands, runtime.desktopServices(),
                                                       runtime.designEnvironment()))
        , controlCenter(std::make_unique<ControlCenterHostView>(runtime))
        , spotSearch(std::make_unique<SpotSearchWindowController>(runtime.store(), *panels, commands,
                                                                  runtime.desktopServices(), runtime.designEnvironment()))
        , tray(std::make_unique<StatusBarMenuController>(runtime.store(), *panels, commands, [] { return true; }))
        , preview(std::make_unique<QuickLookPresenter>(runtime.desktopServices(), runtime.designEnvironment()))
    {
        controlCenter->resize(1080, 700);
        controlCenter->show();
        spotSearch->show();
        preview->present(file);
    }

    // Each window as it looks now, by name.
    QList<std::pair<QString, QImage>> pictures() const
    {
        QList<std::pair<QString, QImage>> shots;
        for (const FenceModel& fence : runtime.store().fences()) {
            if (DesktopFencePanel* panel = panels->panel(fence.id))
                shots.append({u"fence "_s + fence.title, settledPicture(*panel)});
        }
        // Every page: the control center shows the runtime's.
        for (const auto& page : EnumInfo<ControlCenterTab>::cases) {
            runtime.setControlCenterTab(page.value);
            shots.append({u"control center "_s + QLatin1StringView(page.rawValue), settledPicture(*controlCenter)});
        }
        runtime.setControlCenterTab(ControlCenterTab::workspaces);
        shots.append({u"SpotSearch"_s, settledPicture(*spotSearch->panel())});
        shots.append({u"tray menu"_s, settledPicture(*tray->menu())});
        shots.append({u"preview"_s, settledPicture(*preview->panel())});
        return shots;
    }
};

} // namespace

class SchemeFollowingTest final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        QStandardPaths::setTestModeEnabled(true);
        installGlassLook(*qApp);
        // A steady caret, so two pictures of one field agree.
        QApplication::setCursorFlashTime(0);
    }

    void cleanup() { QApplication::setPalette(paletteFor(ColorScheme::light)); }

    // The runtime takes the desktop's choice from the portal before its first window shows,
    // and follows each change both ways: its design environment, the application's palette
    // and what the fence panels, SpotSearch and the control center draw.
    void theRuntimeFollowsThePortal()
    {
        StandInPortal portal(sessionBusAddress(), StandInPortal::Version::withReadOne);
        portal.setColorScheme(1);
        QCOMPARE(portal.start(), QString());
        StoreFixture fixture;
        MorvanteelAppRuntime runtime(fixture.makeStore());
        QCOMPARE(runtime.desktopColorScheme().preference(), Preference::dark);
        runtime.start();
        runtime.showSpotSearch();
        const DesignEnvironment& environment = runtime.designEnvironment();
        QVERIFY(environment.isDark());
        QCOMPARE(DesignEnvironment::colorSchemeFromPalette(QApplication::palette()), ColorScheme::dark);

        // The first fence the store holds that shows.
        DesktopFencePanel* panel = nullptr;
        for (const FenceModel& fence : runtime.store().fences()) {
            if ((panel = runtime.panelManager().panel(fence.id)))
                break;
        }
        QVERIFY(panel);
        QVERIFY(QTest::qWaitForWindowExposed(panel));
        QWidget* controlCenter = runtime.controlCenterController().window();
        QWidget* search = runtime.spotSearchController().panel();
        QVERIFY(controlCenter && search);
        // Each window as it shows over a grey desktop.
        const QList<std::pair<QString, QWidget*>> windows{
            {u"fence"_s, panel}, {u"SpotSearch"_s, search}, {u"control center"_s, controlCenter}};
        QList<QImage> dark;
        for (const auto& [name, window] : windows)
            dark.append(overGrey(settledPicture(*window)));
        QVERIFY(dark.first().save(screensFolder() + u"/scheme-fence-dark.png"_s));

        portal.changeColorScheme(2);
        QTRY_VERIFY(!environment.isDark());
        QCOMPARE(DesignEnvironment::colorSchemeFromPalette(QApplication::palette()), ColorScheme::light);
        QList<QImage> light;
        for (qsizetype i = 0; i < windows.size(); ++i) {
            light.append(overGrey(settledPicture(*windows[i].second)));
            QVERIFY2(meanLightness(light[i]) > meanLightness(dark[i]) + 20,
                     qPrintable(u"%1: %2 against %3"_s.arg(windows[i].first)
                                    .arg(meanLightness(light[i]))
                                    .arg(meanLightness(dark[i]))));
        }
        QVERIFY(light.first().save(screensFolder() + u"/scheme-fence-light.png"_s));

        // And back: the panel draws as it did, the others dark again.
        portal.changeColorScheme(1);
        QTRY_VERIFY(environment.isDark());
        QTRY_VERIFY2(differingShare(overGrey(panel->grab().toImage()), dark.first()) < 0.005,
                     qPrintable(QString::number(differingShare(overGrey(panel->grab().toImage()), dark.first()))));
        for (qsizetype i = 1; i < windows.size(); ++i) {
            const double lightness = meanLightness(overGrey(settledPicture(*windows[i].second)));
            QVERIFY2(lightness < meanLightness(light[i]) - 20,
                     qPrintable(u"%1: %2 against %3"_s.arg(windows[i].first).arg(lightness).arg(meanLightness(light[i]))));
        }

        // A portal with no preference gives the choice back to Qt's palette.
        portal.changeColorScheme(0);
        QTRY_VERIFY(!environment.isDark());
        QCOMPARE(QApplication::palette(), paletteFor(ColorScheme::light));
    }

    void viewsSwitchedLiveLookAsIfMadeSo_data()
    {
        QTest::addColumn<ColorScheme>("from");
        QTest::newRow("light to dark") << ColorScheme::light;
        QTest::newRow("dark to light") << ColorScheme::dark;
    }

    // Every window of the program, switched to the other scheme while it shows, looks as the
    // same window made in that scheme: nothing of the old scheme stays behind.
    void viewsSwitchedLiveLookAsIfMadeSo()
    {
        QFETCH(ColorScheme, from);
        const ColorScheme to = from == ColorScheme::light ? ColorScheme::dark : ColorScheme::light;
        QTemporaryDir dir;
        QFile file(dir.filePath(u"便笺.txt"_s));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("第一行\nsecond line\n");
        file.close();
        const QUrl url = QUrl::fromLocalFile(file.fileName());

        StoreFixture fixture;
        // No portal on the bus: the scheme is the test's to set.
        MorvanteelAppRuntime runtime(fixture.makeStore());
        ApplicationSchemePalette scheme;
        scheme.follow(from);
        ProgramWindows switched(runtime, url);
        // Every page of the control center made before the switch.
        for (const auto& page : EnumInfo<ControlCenterTab>::cases)
            runtime.setControlCenterTab(page.value);
        runtime.setControlCenterTab(ControlCenterTab::workspaces);
        QTest::qWait(400); // the fades
        scheme.follow(to);
        ProgramWindows madeSo(runtime, url);
        QTest::qWait(400);

        const QList<std::pair<QString, QImage>> before = switched.pictures();
        const QList<std::pair<QString, QImage>> after = madeSo.pictures();
        QCOMPARE(before.size(), after.size());
        QStringList stale;
        for (qsizetype i = 0; i < before.size(); ++i) {
            const double share = differingShare(before[i].second, after[i].second);
            const QString name = before[i].first;
            if (share > 0.005) {
                stale.append(u"%1 (%2 %)"_s.arg(name).arg(share * 100, 0, 'f', 1));
                const QString base = screensFolder() + u"/scheme-stale-"_s + QString(name).replace(u' ', u'-');
                before[i].second.save(base + u"-switched.png"_s);
                after[i].second.save(base + u"-made.png"_s);
            }
        }
        QVERIFY2(stale.isEmpty(), qPrintable(stale.join(u", "_s)));
    }
};

// The program's session connection goes to the private bus, where the test plays the portal.
MORVANTEEL_PRIVATE_BUS_TEST_MAIN(SchemeFollowingTest)

#include "tst_schemefollowing.moc"
