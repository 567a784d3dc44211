/*
 * Checks that text and symbols in the fence components stay readable in every look they can take.
 * Each data-driven test builds a Scene, which is a glass fence surface over the wallpaper backdrop
 * in one tint, colour scheme and transparency setting. It places one component in the scene, lays
 * it out and renders it. It then compares the contrast read from the pixels against the 4.5:1
 * body-text threshold or the 3:1 symbol threshold. addEveryVariant feeds those tests every tint
 * crossed with light/dark and glass/opaque, while the solid-tint and contrastRatio tests check the
 * colour maths without rendering anything.
 */
#include "core/models/EnumTraits.h"
#include "design/DesignEnvironment.h"
#include "design/FenceChecklistListView.h"
#include "design/FenceHeaderView.h"
#include "design/FenceItemGridTile.h"
#include "design/LiquidGlassButton.h"
#include "design/GlassTextLabel.h"
#include "design/LiquidGlassBadge.h"
#include "design/LiquidGlassPillButton.h"
#include "design/LiquidGlassSurfaceFrame.h"
#include "design/LiquidGlassSurfaceModifier.h"
#include "design/LiquidGlassTokens.h"
#include "design/LiquidGlassWallpaperBackdrop.h"
#include "support/DesignTestSupport.h"

#include <QVBoxLayout>
#include <QtTest>

using namespace mv;
using namespace mv::testing;

Q_DECLARE_METATYPE(mv::FenceTintPalette)
Q_DECLARE_METATYPE(mv::ColorScheme)

namespace {

// Threshold for every text measurement below; only the glass button's symbol is held to the lower
// one.
constexpr double bodyTextContrast = 4.5;
// Symbols are graphics, not text: the measure asks 3:1 of what must be made out.
constexpr double symbolContrast = 3.0;

// The contrast text reaches on what it is drawn on: the component sits in a fence surface over
// the wallpaper, as in the gallery. The background is read at a point beside the text and the
// text colour is the pixel of the text's rect farthest from it (a glyph's fully covered pixel
// carries the text colour itself). Rect and point are in `owner`'s coordinates.
double measuredContrast(QWidget& backdrop, QWidget& owner, const QRect& text, QPoint backgroundPoint)
{
    // The whole backdrop is rendered, not just the owner, so the sampled pixels include the
    // surface and wallpaper behind the text, with black passed as the colour beneath.
    const QImage image = renderOver(backdrop, Qt::black);
    // Offset of the owner's origin inside the backdrop, added to every sampled point so callers
    // can give rect and point in the owner's own coordinates.
    const QPoint origin = owner.mapTo(&backdrop, QPoint(0, 0));
    const QColor background = image.pixelColor(backgroundPoint + origin);
    // Starts at 1.0, the lowest ratio possible, so a rect holding only background pixels yields
    // 1.0 and fails any threshold; taking the maximum skips antialiased edge pixels that mix text
    // and background.
    double best = 1.0;
    // Both bounds are inclusive because QRect's right() and bottom() are the last pixels inside
    // the rect.
    for (int y = text.top(); y <= text.bottom(); ++y)
        for (int x = text.left(); x <= text.right(); ++x)
            best = std::max(best, contrastRatio(image.pixelColor(QPoint(x, y) + origin), background));
    return best;
}

// A capsule's text along its middle line, between its side paddings; its background just
// inside the left end.
double capsuleContrast(QWidget& backdrop, QWidget& capsule, int padding)
{
    // The band is 9 rows centred on the middle line; for a 28-high capsule of width 100 with
    // padding 12, it spans y 10..18 and x 12..87, and the background is read at (5, 14), inside
    // the left padding.
    const int middle = capsule.height() / 2;
    return measuredContrast(backdrop, capsule, QRect(padding, middle - 4, capsule.width() - 2 * padding, 9),
                            QPoint(5, middle));
}

// Failure message for QVERIFY2, e.g. describe("badge", 3.456) gives "badge 3.46:1".
QByteArray describe(const char* what, double ratio)
{
    return QByteArray(what) + ' ' + QByteArray::number(ratio, 'f', 2) + ":1";
}

// Members are declared so the environment exists before the backdrop that takes it and is
// destroyed after it; surface and layout are parented to the backdrop and go with it.
struct Scene {
    DesignEnvironment environment;
    LiquidGlassWallpaperBackdrop backdrop{environment, WallpaperPreset::tahoeAurora};
    LiquidGlassSurfaceFrame* surface = nullptr;
    QVBoxLayout* layout = nullptr;

    // `opaque` maps to reduce transparency; the surface modifier and the 24-pixel outer margins
    // match the gallery sheets, so the measured pixels are those people look at there.
    Scene(FenceTintPalette tint, ColorScheme scheme, bool opaque)
    {
        environment.setColorScheme(scheme);
        environment.setReduceTransparency(opaque);
        surface = new LiquidGlassSurfaceFrame(environment, &backdrop);
        surface->setModifier(liquidGlassSurface(tint, 20, 0.72, false, false, false));
        layout = new QVBoxLayout(surface);
        layout->setContentsMargins(10, 10, 10, 10);
        auto* outer = new QVBoxLayout(&backdrop);
        outer->setContentsMargins(24, 24, 24, 24);
        outer->addWidget(surface);
    }
};

// Rows are named "<tint>-<light|dark>-<glass|opaque>", giving four rows per tint, in the column
// order each test fetches.
void addEveryVariant()
{
    QTest::addColumn<FenceTintPalette>("tint");
    QTest::addColumn<ColorScheme>("scheme");
    QTest::addColumn<bool>("opaque");
    for (const FenceTintPalette tint : allCases<FenceTintPalette>())
        for (const ColorScheme scheme : {ColorScheme::light, ColorScheme::dark})
            for (const bool opaque : {false, true})
                QTest::addRow("%s-%s-%s", qPrintable(rawValue(tint)),
                              scheme == ColorScheme::dark ? "dark" : "light", opaque ? "opaque" : "glass")
                    << tint << scheme << opaque;
}

} // namespace

class ContrastTest final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Test mode points standard locations at test-only folders, so runs do not touch a user's real
    // settings.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    void readableForegroundOnEverySolidTint_data()
    {
        QTest::addColumn<FenceTintPalette>("tint");
        for (const FenceTintPalette tint : allCases<FenceTintPalette>())
            QTest::addRow("%s", qPrintable(rawValue(tint))) << tint;
    }

    // Pure colour check: the foreground chosen for each solid tint fill must reach body-text
    // contrast on that fill.
    void readableForegroundOnEverySolidTint()
    {
        QFETCH(FenceTintPalette, tint);
        const QColor fill = swiftUIColor(tint);
        QVERIFY(contrastRatio(readableForeground(fill), fill) >= bodyTextContrast);
    }

    void contrastRatioFollowsTheMeasure()
    {
        // Fixes the scale's ends and symmetry: black/white gives the maximum 21 in either order,
        // equal colours give 1, and 0x767676 on white lands just above 4.5, which checks the
        // precision near the threshold.
        QCOMPARE(contrastRatio(Qt::black, Qt::white), 21.0);
        QCOMPARE(contrastRatio(Qt::white, Qt::black), 21.0);
        QCOMPARE(contrastRatio(QColor(0x77, 0x77, 0x77), QColor(0x77, 0x77, 0x77)), 1.0);
        QVERIFY(qAbs(contrastRatio(QColor(0x76, 0x76, 0x76), Qt::white) - 4.54) < 0.01);
    }

    void pillButtonTitles_data()
    {
        addEveryVariant();
    }

    void pillButtonTitles()
    {
        QFETCH(FenceTintPalette, tint);
        QFETCH(ColorScheme, scheme);
        QFETCH(bool, opaque);
        // Each style gets its own Scene, so the first button never shares a layout with the
        // second.
        for (const bool prominent : {true, false}) {
            Scene scene(tint, scheme, opaque);
            auto* button = new LiquidGlassPillButton(scene.environment, QStringLiteral("整理桌面"), std::nullopt, tint, scene.surface);
            button->setProminent(prominent);
            scene.layout->addWidget(button, 0, Qt::AlignLeft);
            layOut(scene.backdrop, QSize(260, 110));
            // 12 is the side padding this button keeps clear of text.
            const double ratio = capsuleContrast(scene.backdrop, *button, 12);
            QVERIFY2(ratio >= bodyTextContrast, describe(prominent ? "prominent" : "plain", ratio));
        }
    }

    void badgeTexts_data()
    {
        addEveryVariant();
    }

    void badgeTexts()
    {
        QFETCH(FenceTintPalette, tint);
        QFETCH(ColorScheme, scheme);
        QFETCH(bool, opaque);
        Scene scene(tint, scheme, opaque);
        auto* badge = new LiquidGlassBadge(scene.environment, QStringLiteral("12 项"), tint, std::nullopt, scene.surface);
        scene.layout->addWidget(badge, 0, Qt::AlignLeft);
        layOut(scene.backdrop, QSize(260, 110));
        // The badge's narrower side padding.
        const double ratio = capsuleContrast(scene.backdrop, *badge, 7);
        QVERIFY2(ratio >= bodyTextContrast, describe("badge", ratio));
    }

    void checklistTitlesAndFooter_data()
    {
        addEveryVariant();
    }

    void checklistTitlesAndFooter()
    {
        QFETCH(FenceTintPalette, tint);
        QFETCH(ColorScheme, scheme);
        QFETCH(bool, opaque);
        Scene scene(tint, scheme, opaque);
        auto* list = new FenceChecklistListView(scene.environment, scene.surface);
        list->setTint(tint);
        list->setTasks({makeTask(QStringLiteral("整理本周会议纪要")), makeTask(QStringLiteral("备份照片"), true)});
        scene.layout->addWidget(list);
        layOut(scene.backdrop, QSize(340, 260));

        // Row geometry is in viewport coordinates, so the viewport is the owner passed to the
        // measure.
        QWidget* viewport = list->listView()->viewport();
        for (const int row : {0, 1}) {
            const FenceChecklistRowGeometry g = list->rowGeometry(row);
            // Clipped to the visible viewport; an empty rect means the row was not laid out where
            // it can be seen, which fails the test.
            const QRect title = g.title.toAlignedRect() & viewport->rect();
            QVERIFY(!title.isEmpty());
            // Background between toggle and title at the title's height; e.g. toggle right 30 and
            // title left 40 give x 35.
            const QPoint gap(int((g.toggle.right() + g.title.left()) / 2), int(g.title.center().y()));
            const double ratio = measuredContrast(scene.backdrop, *viewport, title, gap);
            QVERIFY2(ratio >= bodyTextContrast, describe(row == 0 ? "open task" : "completed task", ratio));
        }

        GlassTextLabel* footer = nullptr;
        // Found by its text prefix; if several labels match, the last one found is used.
        for (auto* label : list->findChildren<GlassTextLabel*>())
            if (label->text().startsWith(QStringLiteral("已完成")))
                footer = label;
        QVERIFY(footer);
        QWidget* owner = footer->parentWidget();
        const QRect text = footer->geometry();
        // geometry() is in the parent's coordinates, hence the parent as owner; the background is
        // read 3 pixels left of the label.
        const double ratio = measuredContrast(scene.backdrop, *owner, text,
                                              QPoint(text.left() - 3, text.center().y()));
        QVERIFY2(ratio >= bodyTextContrast, describe("footer", ratio));
    }

    void headerTitle_data()
    {
        addEveryVariant();
    }

    void headerTitle()
    {
        QFETCH(FenceTintPalette, tint);
        QFETCH(ColorScheme, scheme);
        QFETCH(bool, opaque);
        Scene scene(tint, scheme, opaque);
        auto* header = new FenceHeaderView(scene.environment, scene.surface);
        header->setTitle(QStringLiteral("工作台 Desk"));
        header->setSymbolName(QStringLiteral("folder"));
        header->setBadgeSummary(QStringLiteral("12 项"));
        header->setTint(tint);
        scene.layout->addWidget(header);
        scene.layout->addStretch();
        layOut(scene.backdrop, QSize(340, 140));
        // Looked up by object name, so the test fails at QVERIFY if the header stops naming its
        // label.
        auto* title = header->findChild<GlassTextLabel*>(QStringLiteral("titleLabel"));
        QVERIFY(title);
        QWidget* owner = title->parentWidget();
        const QRect text = title->geometry();
        QVERIFY(!text.isEmpty());
        // Background 3 pixels past the title's right end, in the parent's coordinates like the
        // label's geometry.
        const double ratio = measuredContrast(scene.backdrop, *owner, text, QPoint(text.right() + 3, text.center().y()));
        QVERIFY2(ratio >= bodyTextContrast, describe("header title", ratio));
    }

    void tileTitles_data()
    {
        addEveryVariant();
    }

    void tileTitles()
    {
        QFETCH(FenceTintPalette, tint);
        QFETCH(ColorScheme, scheme);
        QFETCH(bool, opaque);
        // Both densities are checked, each in a fresh Scene.
        for (const FenceDisplayDensity density : {FenceDisplayDensity::grid, FenceDisplayDensity::compactList}) {
            Scene scene(tint, scheme, opaque);
            auto* tile = new FenceItemGridTile(scene.environment, scene.surface);
            tile->setTitle(QStringLiteral("报告 Report"));
            tile->setSymbolName(QStringLiteral("doc"));
            tile->setTint(tint);
            tile->setDensity(density);
            const bool grid = density == FenceDisplayDensity::grid;
            // Fixed sizes keep the title's place predictable for each density: a 96×104 grid cell
            // or a 260×40 list row.
            tile->setFixedSize(grid ? QSize(96, 104) : QSize(260, 40));
            scene.layout->addWidget(tile, 0, Qt::AlignLeft);
            scene.layout->addStretch();
            layOut(scene.backdrop, QSize(340, 200));
            const FenceItemTileGeometry g = tile->currentGeometry();
            const QRect title = g.title.toAlignedRect() & tile->rect();
            QVERIFY(!title.isEmpty());
            // Beside the title: left of the grid caption's line, or past the list row's text.
            const QPoint background(grid ? 2 : tile->width() - 3, title.center().y());
            const double ratio = measuredContrast(scene.backdrop, *tile, title, background);
            QVERIFY2(ratio >= bodyTextContrast, describe(grid ? "grid tile title" : "list tile title", ratio));
        }
    }

    void glassButtonSymbols_data()
    {
        addEveryVariant();
    }

    void glassButtonSymbols()
    {
        QFETCH(FenceTintPalette, tint);
        QFETCH(ColorScheme, scheme);
        QFETCH(bool, opaque);
        Scene scene(tint, scheme, opaque);
        auto* button = new LiquidGlassButton(scene.environment, scene.surface);
        button->setSymbolName(QStringLiteral("plus"));
        button->setSymbolFont(14, QFont::DemiBold);
        button->setFixedFrame(QSize(30, 30));
        scene.layout->addWidget(button, 0, Qt::AlignLeft);
        scene.layout->addStretch();
        layOut(scene.backdrop, QSize(200, 100));
        // The 14×14 symbol centred in the 30×30 frame: (30 − 14) / 2 = 8 on each axis; the
        // background point (15, 4) sits above it at its horizontal centre.
        const QRect symbol(8, 8, 14, 14);
        const double ratio = measuredContrast(scene.backdrop, *button, symbol, QPoint(15, 4));
        // A symbol is graphics, so the lower threshold applies.
        QVERIFY2(ratio >= symbolContrast, describe("button symbol", ratio));
    }
};

QTEST_MAIN(ContrastTest)
#include "tst_contrast.moc"
