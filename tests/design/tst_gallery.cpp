/*
 * Writes a visual gallery. everyComponentInEveryTintAndVariant walks each tint, both colour
 * schemes and both reduce-transparency settings, building a fresh DesignEnvironment for every
 * combination. For each combination it calls writeSheet once per component group, passing a lambda
 * that builds the widgets under the parent it receives. writeSheet wraps that widget in a glass
 * surface over the wallpaper backdrop, sizes everything, renders it over black and saves a PNG.
 * initTestCase must run first, since it sets and creates the output directory that writeSheet
 * writes into.
 */
#include "core/models/EnumTraits.h"
#include "design/DesignEnvironment.h"
#include "design/FenceChecklistListView.h"
#include "design/FenceHeaderView.h"
#include "design/FenceItemGridTile.h"
#include "design/FenceNoteEditorView.h"
#include "design/FenceRollUpPillView.h"
#include "design/FenceTabStripView.h"
#include "design/LiquidGlassBadge.h"
#include "design/LiquidGlassButton.h"
#include "design/LiquidGlassIconBadge.h"
#include "design/LiquidGlassPillButton.h"
#include "design/LiquidGlassSurfaceFrame.h"
#include "design/LiquidGlassSurfaceModifier.h"
#include "design/LiquidGlassWallpaperBackdrop.h"
#include "support/DesignTestSupport.h"

#include <QDir>
#include <QGridLayout>
#include <QtTest>

using namespace mv;
using namespace mv::testing;

// Renders every component in every tint, colour scheme and transparency variant to PNG files
// under the build folder's "gallery" directory, for people to look at. What is checked here is
// only that each picture was written and is not blank; the other tests check structure.
class GalleryTest final : public QObject {
    Q_OBJECT

private:
    // Output folder set by initTestCase; every file name in writeSheet starts with it.
    QString m_directory;

    // One sheet per component, tint and variant: the component over a wallpaper backdrop,
    // inside a fence-like glass surface.
    void writeSheet(const QString& component, FenceTintPalette tint, DesignEnvironment& environment,
                    const std::function<QWidget*(QWidget*)>& build, QSize size)
    {
        // The backdrop lives on the stack, so the surface, layouts and built widget, all Qt
        // children of it, are destroyed when writeSheet returns; the environment is the caller's
        // and outlives them.
        LiquidGlassWallpaperBackdrop backdrop(environment, WallpaperPreset::tahoeAurora);
        auto* surface = new LiquidGlassSurfaceFrame(environment, &backdrop);
        surface->setModifier(liquidGlassSurface(tint, 20, 0.72, false, false, false));
        auto* layout = new QVBoxLayout(surface);
        layout->setContentsMargins(10, 10, 10, 10);
        // The builder gets the surface as parent, so whatever it makes is owned by the backdrop
        // tree.
        layout->addWidget(build(surface));
        auto* outer = new QVBoxLayout(&backdrop);
        outer->setContentsMargins(24, 24, 24, 24);
        outer->addWidget(surface);
        // The extra 48 is the outer 24-pixel margin on both sides; e.g. the controls sheet's
        // 380×110 becomes 428×158.
        layOut(backdrop, size + QSize(48, 48));
        const QImage image = renderOver(backdrop, Qt::black);
        // E.g. "<directory>/controls-<tint>-dark-glass.png"; each variant gets its own name, so a
        // rerun overwrites rather than adds files.
        const QString name = QStringLiteral("%1/%2-%3-%4-%5.png")
                                 .arg(m_directory, component, rawValue(tint),
                                      environment.isDark() ? QStringLiteral("dark") : QStringLiteral("light"),
                                      environment.reduceTransparency() ? QStringLiteral("opaque") : QStringLiteral("glass"));
        // The path is the failure message, so a failed save says which file it was.
        QVERIFY2(image.save(name), qPrintable(name));
        QVERIFY(QFileInfo(name).size() > 0);
        // Not blank: the picture has more than one colour.
        QVERIFY(image.pixel(2, 2) != image.pixel(image.width() / 2, image.height() / 2)
                || image.pixel(2, 2) != image.pixel(image.width() - 3, image.height() - 3));
    }

private Q_SLOTS:
    void initTestCase()
    {
        QStandardPaths::setTestModeEnabled(true);
        // The build directory comes from a compile-time macro, pasted to "/gallery" as adjacent
        // string literals.
        m_directory = QStringLiteral(MORVANTEEL_BUILD_DIR "/gallery");
        // mkpath makes any missing parent folders and also succeeds when the folder already
        // exists.
        QVERIFY(QDir().mkpath(m_directory));
    }

    void everyComponentInEveryTintAndVariant()
    {
        for (const FenceTintPalette tint : allCases<FenceTintPalette>()) {
            for (const ColorScheme scheme : {ColorScheme::light, ColorScheme::dark}) {
                for (const bool reduce : {false, true}) {
                    // A new environment per variant keeps scheme and transparency settings from
                    // carrying into the next combination.
                    DesignEnvironment environment;
                    environment.setColorScheme(scheme);
                    environment.setReduceTransparency(reduce);

                    // Controls: a prominent and a plain pill button, a compact, prominent,
                    // title-less pill, badges with and without a symbol, and two icon badges, the
                    // second given the name "no.such.symbol" to picture how that name is handled.
                    writeSheet(QStringLiteral("controls"), tint, environment, [&](QWidget* parent) {
                        auto* box = new QWidget(parent);
                        auto* grid = new QGridLayout(box);
                        auto* prominent = new LiquidGlassPillButton(environment, QStringLiteral("整理"), QStringLiteral("sparkles"), tint, box);
                        prominent->setProminent(true);
                        grid->addWidget(prominent, 0, 0);
                        grid->addWidget(new LiquidGlassPillButton(environment, QStringLiteral("文件管理器"), QStringLiteral("folder"), tint, box), 0, 1);
                        auto* compact = new LiquidGlassPillButton(environment, QString(), QStringLiteral("plus"), tint, box);
                        compact->setCompact(true);
                        compact->setProminent(true);
                        grid->addWidget(compact, 0, 2);
                        grid->addWidget(new LiquidGlassBadge(environment, QStringLiteral("12 项"), tint, std::nullopt, box), 1, 0);
                        grid->addWidget(new LiquidGlassBadge(environment, QStringLiteral("8 字"), tint, QStringLiteral("text.alignleft"), box), 1, 1);
                        grid->addWidget(new LiquidGlassIconBadge(environment, QStringLiteral("checklist"), tint, 30, box), 1, 2);
                        grid->addWidget(new LiquidGlassIconBadge(environment, QStringLiteral("no.such.symbol"), tint, 30, box), 1, 3);
                        return box;
                    }, QSize(380, 110));

                    // Header: the same header twice, pinned, once expanded and once collapsed and
                    // locked, each with an ellipsis trailing button, then a tab strip of three
                    // tabs.
                    writeSheet(QStringLiteral("header"), tint, environment, [&](QWidget* parent) {
                        auto* box = new QWidget(parent);
                        auto* column = new QVBoxLayout(box);
                        column->setContentsMargins(0, 0, 0, 0);
                        for (const bool collapsed : {false, true}) {
                            auto* header = new FenceHeaderView(environment, box);
                            header->setTitle(QStringLiteral("桌面收纳盒"));
                            header->setSymbolName(QStringLiteral("folder.badge.gearshape"));
                            header->setBadgeSummary(QStringLiteral("传送门"));
                            header->setTint(tint);
                            header->setPinned(true);
                            header->setLocked(collapsed);
                            header->setCollapsed(collapsed);
                            auto* more = new LiquidGlassButton(environment);
                            more->setSymbolName(QStringLiteral("ellipsis"));
                            more->setFixedFrame(QSize(24, 24));
                            header->setTrailingActions(more);
                            column->addWidget(header);
                        }
                        auto* strip = new FenceTabStripView(environment, box);
                        QList<FenceTab> tabs{makeTab(QStringLiteral("暂存桌面"), QStringLiteral("tray.full.fill")),
                                             makeTab(QStringLiteral("工作文档"), QStringLiteral("doc.text.fill")),
                                             makeTab(QStringLiteral("代码工程"), QStringLiteral("chevron.left.forwardslash.chevron.right"))};
                        strip->setTabs(tabs);
                        // The second tab is made active by the id makeTab gave it.
                        strip->setActiveTabID(tabs[1].id);
                        strip->setTint(tint);
                        strip->setOnAddTab([] {});
                        column->addWidget(strip);
                        return box;
                    }, QSize(420, 140));

                    // Notes: one editor holding two lines of text with an emoji, and one left
                    // empty so its placeholder shows.
                    writeSheet(QStringLiteral("notes"), tint, environment, [&](QWidget* parent) {
                        auto* box = new QWidget(parent);
                        auto* column = new QVBoxLayout(box);
                        auto* note = new FenceNoteEditorView(environment, box);
                        note->setTint(tint);
                        note->setPlaceholder(QStringLiteral("写点什么…"));
                        note->setText(QStringLiteral("Ctrl+K 打开检索\nAlt+Space 透视桌面 🙂"));
                        column->addWidget(note);
                        auto* empty = new FenceNoteEditorView(environment, box);
                        empty->setTint(tint);
                        empty->setPlaceholder(QStringLiteral("写点什么…"));
                        column->addWidget(empty);
                        return box;
                    }, QSize(360, 300));

                    // Checklist: an open task, a long task that tests how a title too wide for one
                    // line is drawn, and a completed one, the same kind of rows the contrast test
                    // measures.
                    writeSheet(QStringLiteral("checklist"), tint, environment, [&](QWidget* parent) {
                        auto* list = new FenceChecklistListView(environment, parent);
                        list->setTint(tint);
                        list->setTasks({makeTask(QStringLiteral("整理本周会议纪要")),
                                        makeTask(QStringLiteral("给设计稿做最终走查，并同步到团队的共享文件夹里以便所有人查看"), false, true),
                                        makeTask(QStringLiteral("备份照片"), true)});
                        return list;
                    }, QSize(340, 260));

                    writeSheet(QStringLiteral("tiles"), tint, environment, [&](QWidget* parent) {
                        auto* box = new QWidget(parent);
                        auto* grid = new QGridLayout(box);
                        // Directory tiles get a folder symbol, no badge and are not pinned; the
                        // others get an "App" badge and are pinned; grid tiles fill one cell while
                        // compact-list rows span three columns.
                        const auto tile = [&](int row, int column, FenceDisplayDensity density, bool selected, bool directory, double scale) {
                            auto* t = new FenceItemGridTile(environment, box);
                            t->setTitle(directory ? QStringLiteral("工作文档") : QStringLiteral("苹果备忘录"));
                            t->setSubtitle(QStringLiteral("快速记录"));
                            t->setBadgeText(directory ? std::optional<QString>() : QStringLiteral("App"));
                            t->setSymbolName(directory ? QStringLiteral("folder.fill") : QStringLiteral("note.text"));
                            t->setTint(tint);
                            t->setDensity(density);
                            t->setIconScale(scale);
                            t->setPinned(!directory);
                            t->setSelected(selected);
                            t->setDirectory(directory);
                            grid->addWidget(t, row, column, 1, density == FenceDisplayDensity::grid ? 1 : 3);
                        };
                        // Three grid tiles at icon scales 1.0, 1.2 and 0.8, the middle one
                        // selected, then two list rows, the second a selected directory.
                        tile(0, 0, FenceDisplayDensity::grid, false, false, 1.0);
                        tile(0, 1, FenceDisplayDensity::grid, true, false, 1.2);
                        tile(0, 2, FenceDisplayDensity::grid, false, true, 0.8);
                        tile(1, 0, FenceDisplayDensity::compactList, false, false, 1.0);
                        tile(2, 0, FenceDisplayDensity::compactList, true, true, 1.0);
                        return box;
                    }, QSize(360, 260));

                    // Roll-up pill for a pinned, locked fence with two tabs; the tab-switch
                    // handler does nothing.
                    writeSheet(QStringLiteral("pill"), tint, environment, [&](QWidget* parent) {
                        auto* box = new QWidget(parent);
                        auto* column = new QVBoxLayout(box);
                        auto fence = makeFence(QStringLiteral("高频启动台"),
                                               {makeTab(QStringLiteral("效率工具"), QStringLiteral("bolt.fill")),
                                                makeTab(QStringLiteral("研发文档"), QStringLiteral("globe"))}, tint);
                        fence.isPinned = true;
                        fence.isLocked = true;
                        auto* pill = new FenceRollUpPillView(environment, box);
                        pill->setFence(fence);
                        pill->setOnSwitchTab([](const QUuid&) {});
                        column->addWidget(pill);
                        return box;
                    }, QSize(340, 70));
                }
            }
        }
    }
};

QTEST_MAIN(GalleryTest)
#include "tst_gallery.moc"
