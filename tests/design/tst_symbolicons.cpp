#include "design/GlyphLegibility.h"
#include "design/SymbolIcons.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QIcon>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <QtTest>

using namespace mv;

namespace {

// The glyph in black, as the views draw it.
QImage glyph(const QString& symbol, int side = 24)
{
    return SymbolIcons::pixmap(symbol, side, Qt::black).toImage().convertToFormat(QImage::Format_ARGB32);
}

QStringList words(const char* spaced)
{
    return QString::fromLatin1(spaced).split(u' ');
}

int inkedPixels(const QImage& image)
{
    int inked = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            inked += qAlpha(image.pixel(x, y)) > 128;
    return inked;
}

// Icons drawn as themes draw them, 16 pixels square.
enum class FixtureIcon {
    whiteSquare,     // opaque white to the edges
    blank,           // nothing drawn
    veil,            // the same faint coverage everywhere
    colourPage,      // a full-colour page: white sheet, grey border, blue lines inside
    colourBar,       // a full-colour minus: a shaded bar
    ring,            // a one-coloured ring, as a symbolic icon draws
    oneColourBlock,  // a one-coloured filled square with margins (a "stop" glyph)
    dot,             // next to nothing
};

QImage fixtureIcon(FixtureIcon kind)
{
    QImage image(16, 16, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    switch (kind) {
    case FixtureIcon::whiteSquare:
        image.fill(Qt::white);
        break;
    case FixtureIcon::blank:
        break;
    case FixtureIcon::veil:
        image.fill(QColor(40, 40, 40, 90));
        break;
    case FixtureIcon::colourPage:
        painter.fillRect(QRect(2, 1, 12, 14), QColor(136, 138, 133));
        painter.fillRect(QRect(3, 2, 10, 12), Qt::white);
        for (int y = 4; y < 13; y += 2)
            painter.fillRect(QRect(4, y, 8, 1), QColor(52, 101, 164));
        break;
    case FixtureIcon::colourBar:
        painter.fillRect(QRect(2, 6, 12, 2), QColor(204, 0, 0));
        painter.fillRect(QRect(2, 8, 12, 2), QColor(120, 0, 0));
        break;
    case FixtureIcon::ring:
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(QColor(46, 52, 54), 2));
        painter.drawEllipse(QRectF(3, 3, 10, 10));
        break;
    case FixtureIcon::oneColourBlock:
        painter.fillRect(QRect(3, 3, 10, 10), QColor(46, 52, 54));
        break;
    case FixtureIcon::dot:
        painter.fillRect(QRect(7, 7, 2, 2), Qt::black);
        break;
    }
    return image;
}

// An icon theme of the test's own in `folder`, named `name`, whose only icons are `icons`
// (16 pixels, by freedesktop name).
bool writeTheme(const QString& folder, const QString& name, const QHash<QString, QImage>& icons)
{
    const QString theme = folder + u'/' + name;
    if (!QDir().mkpath(theme + QStringLiteral("/16x16/actions")))
        return false;
    QFile index(theme + QStringLiteral("/index.theme"));
    if (!index.open(QIODevice::WriteOnly))
        return false;
    index.write("[Icon Theme]\nName=" + name.toUtf8()
                + "\nDirectories=16x16/actions\n\n[16x16/actions]\nSize=16\nContext=Actions\nType=Fixed\n");
    index.close();
    for (auto icon = icons.cbegin(); icon != icons.cend(); ++icon) {
        if (!icon.value().save(theme + QStringLiteral("/16x16/actions/") + icon.key() + QStringLiteral(".png")))
            return false;
    }
    return true;
}

// Which theme the symbols are looked up in: none (so the bundled icons and our drawings serve),
// or a desktop theme that has none of the table's icons.
enum class ThemeSetup { bundledOnly, themeLackingThem };

// Sets the theme up for the life of the object and puts the previous one back afterwards.
class ThemeScope {
public:
    explicit ThemeScope(ThemeSetup setup)
        : m_name(QIcon::themeName())
        , m_paths(QIcon::themeSearchPaths())
    {
        if (setup == ThemeSetup::bundledOnly) {
            QIcon::setThemeName(QString());
            return;
        }
        // A theme of one icon that no symbol uses.
        const QString theme = m_themes.path() + QStringLiteral("/sparse");
        QDir().mkpath(theme + QStringLiteral("/16x16/apps"));
        QFile index(theme + QStringLiteral("/index.theme"));
        if (index.open(QIODevice::WriteOnly))
            index.write("[Icon Theme]\nName=Sparse\nDirectories=16x16/apps\n\n"
                        "[16x16/apps]\nSize=16\nContext=Applications\nType=Fixed\n");
        index.close();
        QImage image(16, 16, QImage::Format_ARGB32);
        image.fill(Qt::black);
        image.save(theme + QStringLiteral("/16x16/apps/morvanteel-unused-probe.png"));
        QIcon::setThemeSearchPaths({m_themes.path()});
        QIcon::setThemeName(QStringLiteral("sparse"));
    }
    ~ThemeScope()
    {
        QIcon::setThemeSearchPaths(m_paths);
        QIcon::setThemeName(m_name);
    }
    ThemeScope(const ThemeScope&) = delete;
    ThemeScope& operator=(const ThemeScope&) = delete;

private:
    QString m_name;
    QStringList m_paths;
    QTemporaryDir m_themes;
};

// Every symbol of the table with its name, for people to look at.
void saveSheet(const QString& tag)
{
    const QStringList symbols = SymbolIcons::knownSymbolNames();
    constexpr int columns = 5;
    const QSize cell(230, 40);
    QImage sheet(cell.width() * columns, cell.height() * int((symbols.size() + columns - 1) / columns),
                 QImage::Format_ARGB32_Premultiplied);
    sheet.fill(Qt::white);
    QPainter painter(&sheet);
    QFont font = painter.font();
    font.setPixelSize(11);
    painter.setFont(font);
    for (int i = 0; i < symbols.size(); ++i) {
        const QPoint at((i % columns) * cell.width(), (i / columns) * cell.height());
        SymbolIcons::paint(painter, QRectF(at + QPoint(4, 4), QSize(32, 32)), symbols[i], 24, Qt::black);
        painter.drawText(QRect(at + QPoint(40, 0), QSize(cell.width() - 42, cell.height())), Qt::AlignVCenter,
                         symbols[i]);
    }
    painter.end();
    const QString folder = QStringLiteral(MORVANTEEL_BUILD_DIR "/screens");
    QDir().mkpath(folder);
    sheet.save(folder + QStringLiteral("/symbols-") + tag + QStringLiteral(".png"));
}

} // namespace

class SymbolIconsTest final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    // Every symbol name that the program's views, engines and seed data use.
    void tableCoversEverySymbolInUse()
    {
        const char* const usedNames[] = {
            "app.badge.checkmark.fill", "apple.logo", "archivebox.fill", "arrow.right", "arrow.right.square",
            "arrow.up.arrow.down", "arrow.up.forward.app", "arrow.up.forward.square", "arrow.uturn.backward",
            "arrow.uturn.forward", "bolt.fill", "book.pages.fill", "camera.viewfinder", "capsule.fill", "checklist",
            "checklist.checked", "checkmark", "checkmark.circle", "checkmark.circle.badge.questionmark",
            "checkmark.circle.fill", "checkmark.seal.fill", "chevron.down", "chevron.left",
            "chevron.left.forwardslash.chevron.right", "chevron.right", "chevron.up", "circle", "curlybraces",
            "doc.fill", "doc.on.doc", "doc.richtext.fill", "doc.text.fill", "ellipsis", "ellipsis.circle", "escape", "eye",
            "film.fill", "flag.fill", "folder", "folder.badge.gearshape", "folder.badge.plus",
            "folder.badge.questionmark", "folder.fill", "globe", "laptopcomputer.and.iphone",
            "line.3.horizontal.decrease.circle", "list.bullet", "lock", "lock.fill", "lock.open", "magnifyingglass",
            "minus.circle", "note.text", "paintbrush", "paintbrush.pointed.fill", "paintpalette.fill", "pencil",
            "photo.fill", "photo.on.rectangle.angled", "photo.stack.fill", "pin", "pin.fill", "pin.slash",
            "play.circle", "play.rectangle.fill", "plus", "plus.circle", "plus.circle.fill",
            "plus.rectangle.on.folder", "plus.rectangle.on.rectangle", "power", "rectangle.expand.vertical", "return",
            "scope",
            "shippingbox.fill", "slider.horizontal.3", "sparkles", "sparkles.rectangle.stack",
            "sparkles.rectangle.stack.fill", "square.and.arrow.down", "square.and.arrow.up", "square.grid.2x2",
            "square.grid.2x2.fill", "square.grid.2x2.topleft.filled", "square.on.square.intersection.dashed",
            "square.stack.3d.up.fill", "star.square.on.square.fill", "sun.max.fill", "swift", "tablecells.fill",
            "terminal.fill", "text.alignleft", "text.quote", "trash", "tray", "tray.full.fill", "wand.and.stars",
            "waveform", "xmark", "xmark.circle.fill"};
        QStringList used;
        for (const char* name : usedNames)
            used.append(QString::fromLatin1(name));
        for (const QString& name : used) {
            QVERIFY2(SymbolIcons::isKnown(name), qPrintable(name));
            QVERIFY(!SymbolIcons::freedesktopNames(name).isEmpty());
        }
        QCOMPARE(SymbolIcons::knownSymbolNames().size(), used.size());
    }

    void everyKnownSymbolHasAnIconOnThisMachine()
    {
        if (!QDir(QStringLiteral("/usr/share/icons/Adwaita")).exists())
            QSKIP("adwaita-icon-theme is not installed");
        for (const QString& name : SymbolIcons::knownSymbolNames())
            QVERIFY2(SymbolIcons::source(name) != SymbolIcons::Source::fallback, qPrintable(name));
    }

    void unknownNameShowsAVisibleStandIn()
    {
        QVERIFY(!SymbolIcons::isKnown(QStringLiteral("no.such.symbol")));
        QCOMPARE(SymbolIcons::source(QStringLiteral("no.such.symbol")), SymbolIcons::Source::fallback);
        QVERIFY(!SymbolIcons::icon(QStringLiteral("no.such.symbol")).isNull());
        const QImage image = SymbolIcons::pixmap(QStringLiteral("no.such.symbol"), 24, Qt::red).toImage();
        int inked = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                inked += qAlpha(image.pixel(x, y)) > 128;
        QVERIFY(inked > 20);
    }

    // A symbol is looked up once while the icon theme stays; another theme is looked in anew.
    void aNewIconThemeIsFollowed()
    {
        const QString symbol = QStringLiteral("folder");
        const QStringList names = SymbolIcons::freedesktopNames(symbol);
        QVERIFY(!names.isEmpty());
        const QString themeBefore = QIcon::themeName();
        const QStringList pathsBefore = QIcon::themeSearchPaths();
        const auto restore = qScopeGuard([&] {
            QIcon::setThemeSearchPaths(pathsBefore);
            QIcon::setThemeName(themeBefore);
        });
        QIcon::setThemeName(QString());
        QCOMPARE(SymbolIcons::source(symbol), SymbolIcons::Source::bundledTheme);

        // A theme of one icon, under the symbol's first freedesktop name.
        QTemporaryDir themes;
        QVERIFY(themes.isValid());
        const QString theme = themes.path() + QStringLiteral("/probe");
        QVERIFY(QDir().mkpath(theme + QStringLiteral("/16x16/places")));
        QFile index(theme + QStringLiteral("/index.theme"));
        QVERIFY(index.open(QIODevice::WriteOnly));
        index.write("[Icon Theme]\nName=Probe\nDirectories=16x16/places\n\n"
                    "[16x16/places]\nSize=16\nContext=Places\nType=Fixed\n");
        index.close();
        QVERIFY(fixtureIcon(FixtureIcon::ring).save(theme + QStringLiteral("/16x16/places/") + names.first()
                                                     + QStringLiteral(".png")));
        QIcon::setThemeSearchPaths({themes.path()});
        QIcon::setThemeName(QStringLiteral("probe"));
        QCOMPARE(SymbolIcons::source(symbol), SymbolIcons::Source::desktopTheme);

        QIcon::setThemeName(QString());
        QCOMPARE(SymbolIcons::source(symbol), SymbolIcons::Source::bundledTheme);
    }

    void everySymbolDraws_data()
    {
        QTest::addColumn<ThemeSetup>("setup");
        QTest::addColumn<QString>("symbol");
        for (const auto& [tag, setup] : {std::pair("bundled", ThemeSetup::bundledOnly),
                                         std::pair("sparse theme", ThemeSetup::themeLackingThem)}) {
            for (const QString& symbol : SymbolIcons::knownSymbolNames())
                QTest::addRow("%s: %s", tag, qPrintable(symbol)) << setup << symbol;
        }
    }

    // Every symbol of the table draws a glyph of its own, never the stand-in for a gap, both
    // with the bundled icons alone and under a desktop theme that has none of them.
    void everySymbolDraws()
    {
        QFETCH(ThemeSetup, setup);
        QFETCH(QString, symbol);
        if (!QDir(QStringLiteral("/usr/share/icons/Adwaita")).exists())
            QSKIP("adwaita-icon-theme is not installed");
        const ThemeScope theme(setup);
        const SymbolIcons::Source source = SymbolIcons::source(symbol);
        QVERIFY(source == SymbolIcons::Source::bundledTheme || source == SymbolIcons::Source::drawn);
        QVERIFY(!SymbolIcons::icon(symbol).isNull());
        QVERIFY(!SymbolIcons::icon(symbol).pixmap(24, 24).isNull());
        const QImage image = glyph(symbol);
        QVERIFY(inkedPixels(image) > 12);
        QVERIFY(image != glyph(QStringLiteral("no.such.symbol")));
    }

    void distinctSymbolsLookDistinct_data()
    {
        QTest::addColumn<ThemeSetup>("setup");
        QTest::newRow("bundled") << ThemeSetup::bundledOnly;
        QTest::newRow("sparse theme") << ThemeSetup::themeLackingThem;
    }

    // Symbols of different meaning draw different glyphs: a symbol that says "not pinned" must
    // not look like the pin. Only the groups below share a look: a name and its filled form,
    // names Adwaita has one icon for, and a PDF, which is drawn as the office document.
    void distinctSymbolsLookDistinct()
    {
        QFETCH(ThemeSetup, setup);
        if (!QDir(QStringLiteral("/usr/share/icons/Adwaita")).exists())
            QSKIP("adwaita-icon-theme is not installed");
        const QList<QStringList> sharedLooks = {
            words("arrow.right arrow.right.square"),
            words("checklist checklist.checked"),
            words("checkmark checkmark.circle"),
            words("chevron.left.forwardslash.chevron.right swift"),
            words("doc.fill doc.richtext.fill"),
            words("curlybraces doc.text.fill"),
            words("ellipsis ellipsis.circle"),
            words("escape xmark"),
            words("folder folder.badge.gearshape folder.fill"),
            words("folder.badge.plus plus.rectangle.on.folder"),
            words("lock lock.fill"),
            words("paintbrush paintbrush.pointed.fill"),
            words("photo.fill photo.stack.fill"),
            words("pin pin.fill"),
            words("plus plus.circle"),
            words("sparkles star.square.on.square.fill"),
            words("sparkles.rectangle.stack sparkles.rectangle.stack.fill"),
            words("square.grid.2x2 square.grid.2x2.topleft.filled"),
            words("tray tray.full.fill"),
        };
        const ThemeScope theme(setup);
        saveSheet(QString::fromLatin1(QTest::currentDataTag()).replace(u' ', u'-'));
        QHash<QByteArray, QStringList> byLook;
        for (const QString& symbol : SymbolIcons::knownSymbolNames()) {
            const QImage image = glyph(symbol);
            byLook[QByteArray(reinterpret_cast<const char*>(image.constBits()), image.sizeInBytes())].append(symbol);
        }
        QStringList wrong;
        for (QStringList names : std::as_const(byLook)) {
            names.sort();
            if (names.size() > 1 && !sharedLooks.contains(names))
                wrong.append(names.join(QStringLiteral(" = ")));
        }
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join(QStringLiteral("; "))));
        // Each declared group does share its look.
        for (const QStringList& group : sharedLooks)
            QVERIFY2(glyph(group.first()) == glyph(group.last()), qPrintable(group.join(u' ')));
    }

    // The icon names that say what the symbol says, best first. The first name is what a desktop
    // theme that has it shows; Adwaita lacks the wand, the PDF and the code icons.
    void symbolsSayWhatTheyMean_data()
    {
        QTest::addColumn<QString>("symbol");
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<bool>("drawnWithoutTheme");
        QTest::newRow("wand") << QStringLiteral("wand.and.stars") << words("tools-wizard-symbolic") << true;
        QTest::newRow("pdf") << QStringLiteral("doc.richtext.fill")
                             << words("application-pdf-symbolic x-office-document-symbolic") << false;
        QTest::newRow("up and down") << QStringLiteral("arrow.up.arrow.down") << words("object-flip-vertical-symbolic")
                                     << false;
        QTest::newRow("code") << QStringLiteral("chevron.left.forwardslash.chevron.right")
                              << words("format-text-code-symbolic") << true;
        QTest::newRow("unpin") << QStringLiteral("pin.slash") << words("view-pin-symbolic") << false;
    }

    void symbolsSayWhatTheyMean()
    {
        QFETCH(QString, symbol);
        QFETCH(QStringList, names);
        QFETCH(bool, drawnWithoutTheme);
        QCOMPARE(SymbolIcons::freedesktopNames(symbol), names);
        if (!QDir(QStringLiteral("/usr/share/icons/Adwaita")).exists())
            QSKIP("adwaita-icon-theme is not installed");
        const ThemeScope theme(ThemeSetup::bundledOnly);
        QCOMPARE(SymbolIcons::source(symbol) == SymbolIcons::Source::drawn, drawnWithoutTheme);
    }

    // The arrow keys' symbol treats up and down alike: turned upside down it is nearly the same
    // glyph. A sort icon (an arrow beside bars of falling length) is not.
    void upAndDownArrowsAreAlike()
    {
        if (!QDir(QStringLiteral("/usr/share/icons/Adwaita")).exists())
            QSKIP("adwaita-icon-theme is not installed");
        const ThemeScope theme(ThemeSetup::bundledOnly);
        const QImage image = glyph(QStringLiteral("arrow.up.arrow.down"), 32);
        const QImage turned = image.mirrored(false, true);
        int differing = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                differing += (qAlpha(image.pixel(x, y)) > 128) != (qAlpha(turned.pixel(x, y)) > 128);
        QVERIFY2(differing * 10 < inkedPixels(image), qPrintable(QString::number(differing)));
    }

    // The unpinned pin is the pin crossed out: the slash's line runs through the middle, and
    // the pin's ink stays on both sides of it.
    void pinSlashIsThePinCrossedOut()
    {
        if (!QDir(QStringLiteral("/usr/share/icons/Adwaita")).exists())
            QSKIP("adwaita-icon-theme is not installed");
        const ThemeScope theme(ThemeSetup::bundledOnly);
        const QImage pin = glyph(QStringLiteral("pin"), 48);
        const QImage slashed = glyph(QStringLiteral("pin.slash"), 48);
        QVERIFY(inkedPixels(slashed) > inkedPixels(pin) / 2);
        // Along the diagonal, the slash inks every point the pin left bare.
        for (int i = 10; i < 38; ++i)
            QVERIFY2(qAlpha(slashed.pixel(i, i)) > 128, qPrintable(QString::number(i)));
    }

    // What a theme's icon looks like decides whether it draws a glyph in one colour.
    void glyphLegibility_data()
    {
        QTest::addColumn<FixtureIcon>("icon");
        QTest::addColumn<bool>("legible");
        QTest::newRow("white square") << FixtureIcon::whiteSquare << false;
        QTest::newRow("blank") << FixtureIcon::blank << false;
        QTest::newRow("uniform veil") << FixtureIcon::veil << false;
        QTest::newRow("full-colour page") << FixtureIcon::colourPage << false;
        QTest::newRow("next to nothing") << FixtureIcon::dot << false;
        QTest::newRow("full-colour bar") << FixtureIcon::colourBar << true;
        QTest::newRow("one-coloured ring") << FixtureIcon::ring << true;
        QTest::newRow("one-coloured block") << FixtureIcon::oneColourBlock << true;
    }
    void glyphLegibility()
    {
        QFETCH(FixtureIcon, icon);
        QFETCH(bool, legible);
        QCOMPARE(isLegibleGlyph(fixtureIcon(icon)), legible);
        // Drawn larger, as a theme's icon is for a larger glyph, it is judged the same.
        QCOMPARE(isLegibleGlyph(fixtureIcon(icon).scaled(48, 48)), legible);
    }

    void badlyDrawnThemeIconsFallBack_data()
    {
        QTest::addColumn<FixtureIcon>("icon");
        QTest::addColumn<bool>("plainName");
        QTest::addColumn<bool>("fromTheme");
        QTest::newRow("white square") << FixtureIcon::whiteSquare << false << false;
        QTest::newRow("blank") << FixtureIcon::blank << false << false;
        QTest::newRow("full-colour page") << FixtureIcon::colourPage << false << false;
        QTest::newRow("full-colour page, plain name") << FixtureIcon::colourPage << true << false;
        QTest::newRow("one-coloured ring") << FixtureIcon::ring << false << true;
        QTest::newRow("one-coloured ring, plain name") << FixtureIcon::ring << true << true;
    }

    // A desktop theme whose icon for a symbol is a white square, blank or a full-colour picture
    // that one colour turns into a block gives way to the bundled icon, at every size it is
    // drawn; a theme icon that draws a glyph is kept. A theme without symbolic icons is read
    // under the plain names, and judged the same.
    void badlyDrawnThemeIconsFallBack()
    {
        QFETCH(FixtureIcon, icon);
        QFETCH(bool, plainName);
        QFETCH(bool, fromTheme);
        if (!QDir(QStringLiteral("/usr/share/icons/Adwaita")).exists())
            QSKIP("adwaita-icon-theme is not installed");
        const QString symbol = QStringLiteral("doc.text.fill");
        QString name = SymbolIcons::freedesktopNames(symbol).constFirst();
        if (plainName)
            name.chop(QLatin1String("-symbolic").size());
        const QList<int> sides{16, 24, 32};
        QHash<int, QImage> bundled;
        {
            const ThemeScope none(ThemeSetup::bundledOnly);
            for (const int side : sides)
                bundled.insert(side, glyph(symbol, side));
        }
        const QString themeBefore = QIcon::themeName();
        const QStringList pathsBefore = QIcon::themeSearchPaths();
        const auto restore = qScopeGuard([&] {
            QIcon::setThemeSearchPaths(pathsBefore);
            QIcon::setThemeName(themeBefore);
        });
        QTemporaryDir themes;
        // A theme of its own name: drawn glyphs are kept per theme.
        const QString theme = QStringLiteral("fixture-%1").arg(QLatin1StringView(QTest::currentDataTag())).replace(u' ', u'-');
        QVERIFY(writeTheme(themes.path(), theme, {{name, fixtureIcon(icon)}}));
        QIcon::setThemeSearchPaths({themes.path()});
        QIcon::setThemeName(theme);
        for (const int side : sides) {
            QCOMPARE(SymbolIcons::source(symbol, side) == SymbolIcons::Source::desktopTheme, fromTheme);
            QCOMPARE(glyph(symbol, side) == bundled.value(side), !fromTheme);
            QVERIFY(inkedPixels(glyph(symbol, side)) > side / 2);
        }
    }

    // Debian Xfce's Tango is a theme of full-colour icons: none of its pages, screens and boxes
    // may show as a white square or a blob; its arrows, which stay arrows in one colour, stay.
    void tangoShowsNoBlocks()
    {
        if (!QDir(QStringLiteral("/usr/share/icons/Tango")).exists())
            QSKIP("tango-icon-theme is not installed");
        if (!QDir(QStringLiteral("/usr/share/icons/Adwaita")).exists())
            QSKIP("adwaita-icon-theme is not installed");
        const QString themeBefore = QIcon::themeName();
        const QStringList pathsBefore = QIcon::themeSearchPaths();
        const auto restore = qScopeGuard([&] {
            QIcon::setThemeSearchPaths(pathsBefore);
            QIcon::setThemeName(themeBefore);
        });
        QIcon::setThemeSearchPaths({QStringLiteral("/usr/share/icons")});
        QIcon::setThemeName(QStringLiteral("Tango"));
        saveSheet(QStringLiteral("tango"));
        for (const char* name : {"doc.fill", "doc.text.fill", "photo.fill", "power", "terminal.fill",
                                 "text.alignleft", "rectangle.expand.vertical", "arrow.up.forward.app", "globe",
                                 "lock.fill", "trash", "folder"}) {
            const QString symbol = QString::fromLatin1(name);
            for (const int side : {16, 24})
                QVERIFY2(SymbolIcons::source(symbol, side) != SymbolIcons::Source::desktopTheme, name);
        }
        // Its search icon, a lens of see-through glass, stays a lens.
        for (const char* name : {"arrow.right", "arrow.uturn.backward", "plus", "magnifyingglass"})
            QVERIFY2(SymbolIcons::source(QString::fromLatin1(name)) == SymbolIcons::Source::desktopTheme, name);
    }

    void glyphsTakeTheRequestedColour()
    {
        const QColor color(40, 160, 90);
        for (const QString& name : {QStringLiteral("pin.fill"), QStringLiteral("checkmark.circle.fill")}) {
            const QImage image = SymbolIcons::pixmap(name, 20, color, 2.0).toImage().convertToFormat(QImage::Format_ARGB32);
            QCOMPARE(image.size(), QSize(40, 40));
            int opaque = 0;
            for (int y = 0; y < image.height(); ++y) {
                for (int x = 0; x < image.width(); ++x) {
                    const QRgb p = image.pixel(x, y);
                    if (qAlpha(p) == 255) {
                        ++opaque;
                        QCOMPARE(QColor(p).rgb(), color.rgb());
                    }
                }
            }
            QVERIFY2(opaque > 10, qPrintable(name));
        }
    }
};

QTEST_MAIN(SymbolIconsTest)
#include "tst_symbolicons.moc"
