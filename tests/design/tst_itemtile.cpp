/*
 * Qt Test cases that check FenceItemGridTile's sizing rules, captions, colours, hover and
 * selection, pin placement, clicks and list height. Pure static helpers are checked against worked
 * numbers first. Each test then builds its own DesignEnvironment and tile, sets what it needs,
 * lays the tile out at a chosen size with layOut and reads currentGeometry. Geometry is read only
 * after layOut, so every setter that changes size has to come before it. Hover is faked by sending
 * enter and leave events straight to the widget, so no real cursor is involved.
 */
#include "core/models/Uuid.h"
#include "design/FenceItemGridTile.h"
#include "design/LiquidGlassTokens.h"
#include "support/DesignTestSupport.h"

#include <QApplication>
#include <QEnterEvent>
#include <QtTest>

using namespace mv;
using namespace mv::testing;

// Registering FenceItemKind as a metatype is what lets fromItem_data use it as a QTest column and
// QFETCH read it back.
Q_DECLARE_METATYPE(mv::FenceItemKind)

namespace {

// sendEvent delivers the event synchronously, so the tile's hover state has already changed when
// this returns. The enter point (5, 5) is inside any tile the tests lay out.
void hover(QWidget* widget, bool inside)
{
    if (inside) {
        QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), widget->mapToGlobal(QPointF(5, 5)));
        QApplication::sendEvent(widget, &enter);
    } else {
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(widget, &leave);
    }
}

} // namespace

class ItemTileTest final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Test mode points QStandardPaths at test-only locations, so any paths the tile code resolves
    // stay apart from a user's real ones.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    void iconSide_data()
    {
        QTest::addColumn<double>("scale");
        QTest::addColumn<double>("side");
        // 42 × scale within 32 ... 58.
        QTest::newRow("0.5") << 0.5 << 32.0;
        // Scale 0.5 gives 21, which is raised to the 32 floor. Scale 2.0 gives 84, which is
        // lowered to the 58 ceiling. Only the two rows in between show the plain product.
        QTest::newRow("1.0") << 1.0 << 42.0;
        QTest::newRow("1.2") << 1.2 << 50.4;
        QTest::newRow("2.0") << 2.0 << 58.0;
    }

    void iconSide()
    {
        QFETCH(double, scale);
        QFETCH(double, side);
        // The check uses a tolerance because 1.2 × 42 cannot be represented exactly in binary
        // floating point.
        QVERIFY(std::abs(FenceItemGridTile::iconSide(scale) - side) < 1e-9);
        DesignEnvironment environment;
        FenceItemGridTile tile(environment);
        tile.setTitle(QStringLiteral("文件"));
        tile.setIconScale(scale);
        // The height comes from heightForWidth, so the tile is laid out at its own preferred
        // height for a width of 120.
        layOut(tile, QSize(120, tile.heightForWidth(120)));
        const FenceItemTileGeometry g = tile.currentGeometry();
        QVERIFY(std::abs(g.icon.width() - side) < 1e-9);
        QVERIFY(std::abs(g.icon.height() - side) < 1e-9);
        QCOMPARE(g.icon.top(), 8.0); // padded 8 above
        // A centre x of 60 is half the width of 120, so the icon is centred horizontally.
        QVERIFY(std::abs(g.icon.center().x() - 60) < 1e-9);
    }

    void gridTitleSize_data()
    {
        QTest::addColumn<double>("scale");
        QTest::addColumn<double>("size");
        // 11.5 × scale within 10.5 ... 13.225.
        QTest::newRow("0.8") << 0.8 << 10.5;
        // Scale 0.8 gives 9.2, which is raised to 10.5. Scale 1.15 lands exactly on the 13.225
        // ceiling, and 1.5 (17.25) is capped to it.
        QTest::newRow("1.0") << 1.0 << 11.5;
        QTest::newRow("1.15") << 1.15 << 13.225;
        QTest::newRow("1.5") << 1.5 << 13.225;
    }

    void gridTitleSize()
    {
        QFETCH(double, scale);
        QFETCH(double, size);
        QVERIFY(std::abs(FenceItemGridTile::gridTitleFontSize(scale) - size) < 1e-9);
    }

    void captionAndBadge_data()
    {
        QTest::addColumn<QString>("subtitle");
        QTest::addColumn<QString>("badge");
        QTest::addColumn<QString>("gridCaption");
        QTest::addColumn<QString>("listSubtitle");
        QTest::addColumn<QString>("listBadge");
        // The grid shows the badge text in place of the subtitle; the list shows both. Empty counts as absent.
        QTest::newRow("both") << QStringLiteral("快速记录") << QStringLiteral("App") << QStringLiteral("App") << QStringLiteral("快速记录") << QStringLiteral("App");
        QTest::newRow("empty badge") << QStringLiteral("快速记录") << QString() << QStringLiteral("快速记录") << QStringLiteral("快速记录") << QString();
        QTest::newRow("badge only") << QString() << QStringLiteral("Dir") << QStringLiteral("Dir") << QString() << QStringLiteral("Dir");
        QTest::newRow("neither") << QString() << QString() << QString() << QString() << QString();
    }

    void captionAndBadge()
    {
        QFETCH(QString, subtitle);
        QFETCH(QString, badge);
        QFETCH(QString, gridCaption);
        QFETCH(QString, listSubtitle);
        QFETCH(QString, listBadge);
        DesignEnvironment environment;
        FenceItemGridTile tile(environment);
        tile.setTitle(QStringLiteral("苹果备忘录"));
        tile.setSubtitle(subtitle); // an empty optional text stands for an empty field
        tile.setBadgeText(badge);
        // value_or turns an absent optional into an empty string, so "absent" and "empty" compare
        // alike against the data column.
        QCOMPARE(tile.gridCaption().value_or(QString()), gridCaption);
        QCOMPARE(tile.captionIsBadge(), !badge.isEmpty());
        layOut(tile, QSize(110, tile.heightForWidth(110)));
        QCOMPARE(tile.currentGeometry().caption.isEmpty(), gridCaption.isEmpty());
        // The same tile is switched to list density after a grid layout, so it is laid out again
        // below before its list geometry is read.
        tile.setDensity(FenceDisplayDensity::compactList);
        QCOMPARE(tile.listSubtitle().value_or(QString()), listSubtitle);
        QCOMPARE(tile.listBadge().value_or(QString()), listBadge);
        layOut(tile, QSize(280, tile.sizeHint().height()));
        const FenceItemTileGeometry g = tile.currentGeometry();
        // The list icon is 28 × 28 no matter what the grid icon scale is.
        QCOMPARE(g.icon.size(), QSizeF(28, 28));
        QCOMPARE(g.badge.isEmpty(), listBadge.isEmpty());
        QCOMPARE(g.subtitle.isEmpty(), listSubtitle.isEmpty());
        // The badge's right edge of 271 is the 280 width minus a 9 trailing inset.
        if (!g.badge.isEmpty())
            QVERIFY(std::abs(g.badge.right() - (280 - 9)) < 1e-9); // at the trailing end
    }

    // setDirectory(true) replaces the tint's look. The list tint becomes cerulean, and the grid
    // gradient runs from system blue to system cyan.
    void folderLook()
    {
        DesignEnvironment environment;
        FenceItemGridTile tile(environment);
        tile.setTint(FenceTintPalette::amber);
        QCOMPARE(tile.listIconTint(), FenceTintPalette::amber);
        QCOMPARE(tile.gridIconGradient().first.rgb(), swiftUIColor(FenceTintPalette::amber).rgb());
        tile.setDirectory(true);
        QCOMPARE(tile.listIconTint(), FenceTintPalette::cerulean);
        QCOMPARE(tile.gridIconGradient().first.rgb(), GlassPalette::systemBlue(ColorScheme::light).rgb());
        QCOMPARE(tile.gridIconGradient().second.rgb(), GlassPalette::systemCyan(ColorScheme::light).rgb());
        // The 0.003 tolerance leaves room for rounding when the alpha is stored in the colour.
        QVERIFY(std::abs(tile.gridIconGradient().first.alphaF() - 0.22) < 0.003);
        // The colour scheme changes on the environment alone, yet the same tile's gradient follows
        // it: light uses 0.22, dark uses 0.3 and 0.14.
        environment.setColorScheme(ColorScheme::dark);
        QVERIFY(std::abs(tile.gridIconGradient().first.alphaF() - 0.3) < 0.003);
        QVERIFY(std::abs(tile.gridIconGradient().second.alphaF() - 0.14) < 0.003);
    }

    // At rest the fill alpha is 0.04 with a 0.6 border. Hover raises the fill alpha to 0.1 and
    // gives a white border at 24%. Selection then overrides hover with the tint: a 24% fill, a 75%
    // border and a width of 1.3.
    void selectionWinsOverHover()
    {
        DesignEnvironment environment;
        FenceItemGridTile tile(environment);
        tile.setTint(FenceTintPalette::violet);
        layOut(tile, QSize(100, 110));
        QVERIFY(std::abs(tile.fillColor().alphaF() - 0.04) < 0.003);
        QCOMPARE(tile.borderWidth(), 0.6);
        hover(&tile, true);
        QVERIFY(tile.isHovered());
        QVERIFY(std::abs(tile.fillColor().alphaF() - 0.1) < 0.003);
        QCOMPARE(tile.borderColor().rgba(), withOpacity(Qt::white, 0.24).rgba());
        tile.setSelected(true);
        QCOMPARE(tile.fillColor().rgba(), withOpacity(swiftUIColor(FenceTintPalette::violet), 0.24).rgba());
        QCOMPARE(tile.borderColor().rgba(), withOpacity(swiftUIColor(FenceTintPalette::violet), 0.75).rgba());
        QCOMPARE(tile.borderWidth(), 1.3);
        hover(&tile, false);
        QVERIFY(!tile.isHovered());
    }

    void fromItem_data()
    {
        QTest::addColumn<FenceItemKind>("kind");
        QTest::addColumn<bool>("directory");
        // Only a folder item is drawn as a directory.
        QTest::newRow("app") << FenceItemKind::app << false;
        QTest::newRow("folder") << FenceItemKind::folder << true;
        QTest::newRow("file") << FenceItemKind::file << false;
    }

    // Every field is filled in, including a "folder.fill" symbol for every kind. This shows the
    // directory look follows the kind, not the symbol.
    void fromItem()
    {
        QFETCH(FenceItemKind, kind);
        QFETCH(bool, directory);
        FenceItem item;
        item.id = newUuid();
        item.title = QStringLiteral("文件访达");
        item.subtitle = QStringLiteral("暂存根目录");
        item.kind = kind;
        item.symbolName = QStringLiteral("folder.fill");
        item.badgeText = QStringLiteral("Dir");
        item.isPinned = true;
        DesignEnvironment environment;
        FenceItemGridTile tile(environment);
        tile.setItem(item);
        QCOMPARE(tile.isDirectory(), directory);
        QCOMPARE(tile.title(), item.title);
        QCOMPARE(tile.symbolName(), item.symbolName);
        QCOMPARE(tile.accessibleName(), item.title);
        layOut(tile, QSize(110, tile.heightForWidth(110)));
        const FenceItemTileGeometry g = tile.currentGeometry();
        // The item is pinned, so the laid-out tile has a non-empty pin rectangle.
        QVERIFY(!g.pin.isEmpty());
        // The pin sits over the icon's top-trailing corner, nudged 4 right and up as far as the
        // tile's edge lets it stay whole.
        QVERIFY(std::abs(g.pin.center().x() - (g.icon.right() + 4)) < 1e-9);
        QVERIFY(g.pin.contains(g.icon.topRight()));
        // The pin must lie wholly inside the tile, even after its nudge past the icon's corner.
        QVERIFY(QRectF(tile.rect()).contains(g.pin));
    }

    void aClickActivatesOnce()
    {
        DesignEnvironment environment;
        FenceItemGridTile tile(environment);
        tile.setTitle(QStringLiteral("SpotSearch"));
        int activations = 0;
        // The handler counts calls, so a single click that fired twice would show up as 2.
        tile.onActivate = [&] { ++activations; };
        layOut(tile, QSize(100, 110));
        // The point (50, 60) is well inside the 100 × 110 tile, away from its corners.
        QTest::mouseClick(&tile, Qt::LeftButton, {}, QPoint(50, 60));
        QCOMPARE(activations, 1);
        // The rounded corner takes no click.
        QTest::mouseClick(&tile, Qt::LeftButton, {}, QPoint(1, 1));
        QCOMPARE(activations, 1);
    }

    void listHeightIgnoresIconScale()
    {
        DesignEnvironment environment;
        FenceItemGridTile tile(environment);
        tile.setDensity(FenceDisplayDensity::compactList);
        const QSize before = tile.sizeHint();
        // A scale of 1.5 would enlarge a grid icon, but the compact list height stays at its fixed
        // value.
        tile.setIconScale(1.5);
        QCOMPARE(tile.sizeHint(), before);
        QCOMPARE(before.height(), 40); // 6 + the 28 icon badge + 6
    }
};

// QTEST_MAIN creates a QApplication, which the widget tiles need.
QTEST_MAIN(ItemTileTest)
#include "tst_itemtile.moc"
