#include "design/SymbolIcons.h"

#include "design/DrawnSymbols.h"
#include "design/GlyphLegibility.h"

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHash>
#include <QPainter>
#include <QPainterPath>
#include <QPixmapCache>
#include <QStandardPaths>

#include <algorithm>
#include <array>
#include <optional>
#include <utility>

namespace mv::SymbolIcons {

namespace {

// What is drawn besides, or instead of, the icon of the freedesktop names.
enum class Extra : unsigned char {
    none,
    // The icon crossed out by a slash ("pin.slash": the pin with a slash over it).
    slashed,
    // When the desktop's theme lacks the names, our own drawing stands in before the bundled
    // theme: Adwaita has no icon that says the same.
    drawnWand,
    drawnSourceCode,
};

struct Entry {
    const char* symbol;
    const char* names; // freedesktop names, separated by spaces, best first
    Extra extra = Extra::none;
};

// Every symbol name the program shows. Adwaita has no exact match for several of them; the
// nearest icon of the same meaning stands in, or our own drawing where none says the same.
constexpr Entry table[] = {
    {"app.badge.checkmark.fill", "application-x-executable-symbolic"},
    {"apple.logo", "start-here-symbolic"},
    {"archivebox.fill", "package-x-generic-symbolic"},
    {"arrow.right", "go-next-symbolic"},
    {"arrow.right.square", "go-next-symbolic"},
    {"arrow.up.arrow.down", "object-flip-vertical-symbolic"},
    {"arrow.up.forward.app", "window-new-symbolic"},
    {"arrow.up.forward.square", "send-to-symbolic"},
    {"arrow.uturn.backward", "edit-undo-symbolic"},
    {"arrow.uturn.forward", "edit-redo-symbolic"},
    {"bolt.fill", "thunderbolt-symbolic power-profile-performance-symbolic"},
    {"book.pages.fill", "accessories-dictionary-symbolic"},
    {"camera.viewfinder", "applets-screenshooter-symbolic camera-photo-symbolic"},
    {"capsule.fill", "view-continuous-symbolic"},
    {"checklist", "checkbox-checked-symbolic"},
    {"checklist.checked", "checkbox-checked-symbolic"},
    {"checkmark", "object-select-symbolic"},
    {"checkmark.circle", "emblem-ok-symbolic"},
    {"checkmark.circle.badge.questionmark", "dialog-question-symbolic"},
    {"checkmark.circle.fill", "emblem-ok-symbolic"},
    {"checkmark.seal.fill", "emblem-default-symbolic"},
    {"chevron.down", "pan-down-symbolic go-down-symbolic"},
    {"chevron.left", "pan-start-symbolic go-previous-symbolic"},
    {"chevron.left.forwardslash.chevron.right", "format-text-code-symbolic", Extra::drawnSourceCode},
    {"chevron.right", "pan-end-symbolic go-next-symbolic"},
    {"chevron.up", "pan-up-symbolic go-up-symbolic"},
    {"circle", "radio-symbolic"},
    {"curlybraces", "text-x-generic-symbolic"},
    {"doc.fill", "x-office-document-symbolic"},
    {"doc.on.doc", "edit-copy-symbolic"},
    {"doc.richtext.fill", "application-pdf-symbolic x-office-document-symbolic"},
    {"doc.text.fill", "text-x-generic-symbolic"},
    {"ellipsis", "view-more-horizontal-symbolic"},
    {"ellipsis.circle", "view-more-horizontal-symbolic"},
    {"escape", "window-close-symbolic"},
    {"eye", "view-reveal-symbolic"},
    {"film.fill", "video-x-generic-symbolic"},
    {"flag.fill", "emoji-flags-symbolic"},
    {"folder", "folder-symbolic"},
    {"folder.badge.gearshape", "folder-symbolic"},
    {"folder.badge.plus", "folder-new-symbolic"},
    {"folder.badge.questionmark", "folder-visiting-symbolic folder-symbolic"},
    {"folder.fill", "folder-symbolic"},
    {"globe", "web-browser-symbolic"},
    {"laptopcomputer.and.iphone", "computer-symbolic"},
    {"line.3.horizontal.decrease.circle", "view-list-symbolic"},
    {"list.bullet", "view-list-bullet-symbolic"},
    {"lock", "changes-prevent-symbolic"},
    {"lock.fill", "changes-prevent-symbolic system-lock-screen-symbolic"},
    {"lock.open", "changes-allow-symbolic"},
    {"magnifyingglass", "edit-find-symbolic system-search-symbolic"},
    {"minus.circle", "list-remove-symbolic"},
    {"note.text", "accessories-text-editor-symbolic text-editor-symbolic"},
    {"paintbrush", "applications-graphics-symbolic"},
    {"paintbrush.pointed.fill", "applications-graphics-symbolic"},
    {"paintpalette.fill", "preferences-color-symbolic"},
    {"pencil", "document-edit-symbolic"},
    {"photo.fill", "image-x-generic-symbolic"},
    {"photo.on.rectangle.angled", "insert-image-symbolic"},
    {"photo.stack.fill", "emblem-photos-symbolic"},
    {"pin", "view-pin-symbolic"},
    {"pin.fill", "view-pin-symbolic"},
    {"pin.slash", "view-pin-symbolic", Extra::slashed},
    {"play.circle", "media-playback-start-symbolic"},
    {"play.rectangle.fill", "x-office-presentation-symbolic"},
    {"plus", "list-add-symbolic"},
    {"plus.circle", "list-add-symbolic"},
    {"plus.circle.fill", "list-add-symbolic"},
    {"plus.rectangle.on.folder", "folder-new-symbolic"},
    {"plus.rectangle.on.rectangle", "tab-new-symbolic"},
    {"power", "system-shutdown-symbolic application-exit-symbolic"},
    {"rectangle.expand.vertical", "view-fullscreen-symbolic"},
    {"return", "go-jump-symbolic"},
    {"scope", "find-location-symbolic mark-location-symbolic"},
    {"shippingbox.fill", "system-software-install-symbolic package-x-generic-symbolic"},
    {"slider.horizontal.3", "preferences-system-symbolic emblem-system-symbolic"},
    {"sparkles", "starred-symbolic"},
    {"sparkles.rectangle.stack", "view-dual-symbolic"},
    {"sparkles.rectangle.stack.fill", "view-dual-symbolic"},
    {"square.and.arrow.down", "document-save-symbolic"},
    {"square.and.arrow.up", "document-send-symbolic send-to-symbolic"},
    {"square.grid.2x2", "view-grid-symbolic view-app-grid-symbolic"},
    {"square.grid.2x2.fill", "view-app-grid-symbolic view-grid-symbolic"},
    {"square.grid.2x2.topleft.filled", "view-grid-symbolic"},
    {"square.on.square.intersection.dashed", "selection-mode-symbolic edit-select-symbolic"},
    {"square.stack.3d.up.fill", "emblem-documents-symbolic"},
    {"star.square.on.square.fill", "starred-symbolic"},
    {"sun.max.fill", "weather-clear-symbolic display-brightness-symbolic"},
    {"swift", "format-text-code-symbolic", Extra::drawnSourceCode},
    {"tablecells.fill", "x-office-spreadsheet-symbolic"},
    {"terminal.fill", "utilities-terminal-symbolic"},
    {"text.alignleft", "format-justify-left-symbolic"},
    {"text.quote", "insert-text-symbolic format-text-plaintext-symbolic"},
    {"trash", "user-trash-symbolic"},
    {"tray", "folder-download-symbolic"},
    {"tray.full.fill", "folder-download-symbolic"},
    {"wand.and.stars", "tools-wizard-symbolic", Extra::drawnWand},
    {"waveform", "audio-x-generic-symbolic"},
    {"xmark", "window-close-symbolic"},
    {"xmark.circle.fill", "window-close-symbolic"},
};

const Entry* findEntry(const QString& symbolName)
{
    for (const Entry& entry : table) {
        if (symbolName == QLatin1StringView(entry.symbol))
            return &entry;
    }
    return nullptr;
}

constexpr std::array<int, 6> bundledSizes{16, 24, 32, 48, 64, 96};
constexpr std::array<const char*, 11> bundledContexts{
    "actions", "apps", "categories", "devices", "emblems", "emotes",
    "legacy", "mimetypes", "places", "status", "ui"};

QStringList bundledThemeRoots()
{
    QStringList roots;
    QStringList bases = QStandardPaths::standardLocations(QStandardPaths::GenericDataLocation);
    bases.append(QStringLiteral("/usr/share"));
    for (const QString& base : std::as_const(bases)) {
        const QString root = base + QStringLiteral("/icons/Adwaita");
        if (!roots.contains(root) && QFileInfo(root).isDir())
            roots.append(root);
    }
    return roots;
}

// The Adwaita files of one freedesktop name, one per size, smallest first.
QList<std::pair<int, QString>> bundledFiles(const QString& name)
{
    QList<std::pair<int, QString>> files;
    const QStringList roots = bundledThemeRoots();
    for (int size : bundledSizes) {
        const QString sizeDir = QStringLiteral("%1x%1").arg(size);
        bool found = false;
        for (const QString& root : roots) {
            for (const char* context : bundledContexts) {
                for (const QString& file : {name + QStringLiteral(".symbolic.png"), name + QStringLiteral(".png")}) {
                    const QString path = root + u'/' + sizeDir + u'/' + QLatin1StringView(context) + u'/' + file;
                    if (QFileInfo::exists(path)) {
                        files.append({size, path});
                        found = true;
                        break;
                    }
                }
                if (found)
                    break;
            }
            if (found)
                break;
        }
    }
    return files;
}

// Where the picture of a symbol is found: a name of the desktop's theme, files of the bundled
// one, or our own drawing.
struct Found {
    Source source = Source::fallback;
    QString themeIconName;                 // desktopTheme
    QList<std::pair<int, QString>> files;  // bundledTheme
    DrawnSymbols::Glyph drawn = DrawnSymbols::Glyph::wand; // drawn
};

struct Resolved {
    QIcon icon;
    Source source = Source::fallback;
    DrawnSymbols::Glyph drawn = DrawnSymbols::Glyph::wand; // when `source` is `drawn`
};

std::optional<DrawnSymbols::Glyph> drawnGlyph(const Entry* entry)
{
    switch (entry ? entry->extra : Extra::none) {
    case Extra::drawnWand:
        return DrawnSymbols::Glyph::wand;
    case Extra::drawnSourceCode:
        return DrawnSymbols::Glyph::sourceCode;
    case Extra::none:
    case Extra::slashed:
        break;
    }
    return std::nullopt;
}

// The icon drawn `deviceSize` large, centred, in its own colours: a theme without that size
// gives its nearest, scaled.
QImage placedIcon(const QIcon& icon, QSize deviceSize)
{
    QPixmap glyph = icon.pixmap(deviceSize);
    if (glyph.size() != deviceSize)
        glyph = glyph.scaled(deviceSize, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    QImage placed(deviceSize, QImage::Format_ARGB32_Premultiplied);
    placed.fill(Qt::transparent);
    QPainter painter(&placed);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawPixmap(QRect(QPoint((deviceSize.width() - glyph.width()) / 2, (deviceSize.height() - glyph.height()) / 2),
                             glyph.size()),
                       glyph);
    painter.end();
    return placed;
}

// The name of the desktop theme's icon for `name` (or for its plain form, for a theme without
// symbolic icons), when the theme has one that still shows a glyph in one colour at each of
// `sides`.
std::optional<QString> desktopThemeIcon(const QString& name, const QList<int>& sides)
{
    if (QIcon::themeName().isEmpty())
        return std::nullopt;
    QStringList candidates{name};
    if (name.endsWith(QLatin1String("-symbolic")))
        candidates.append(name.chopped(9));
    for (const QString& candidate : std::as_const(candidates)) {
        if (!QIcon::hasThemeIcon(candidate))
            continue;
        const QIcon icon = QIcon::fromTheme(candidate);
        if (std::all_of(sides.begin(), sides.end(),
                        [&icon](int side) { return isLegibleGlyph(placedIcon(icon, QSize(side, side))); }))
            return candidate;
    }
    return std::nullopt;
}

// Where the symbol is drawn from, for a glyph of `sides` device pixels: the desktop theme's
// icon where it has one that draws well there, else ours or the bundled theme's.
Found findAnew(const QString& symbolName, const QList<int>& sides)
{
    Found found;
    for (const QString& name : freedesktopNames(symbolName)) {
        if (std::optional<QString> themeName = desktopThemeIcon(name, sides)) {
            found.source = Source::desktopTheme;
            found.themeIconName = *themeName;
            return found;
        }
    }
    if (const std::optional<DrawnSymbols::Glyph> glyph = drawnGlyph(findEntry(symbolName))) {
        found.source = Source::drawn;
        found.drawn = *glyph;
        return found;
    }
    for (const QString& name : freedesktopNames(symbolName)) {
        found.files = bundledFiles(name);
        if (!found.files.isEmpty()) {
            found.source = Source::bundledTheme;
            return found;
        }
    }
    return {};
}

// Each symbol is looked for once for each set of sizes while the icon theme stays: looking asks
// the theme, judges its icons and looks for files, too slow for every colour a paint asks for.
// Another theme is looked in anew.
const Found& find(const QString& symbolName, const QList<int>& sides)
{
    struct Theme {
        QString name;
        QStringList searchPaths;
        QString fallback;
        bool operator==(const Theme& other) const
        {
            return name == other.name && fallback == other.fallback
                   && std::equal(searchPaths.cbegin(), searchPaths.cend(), other.searchPaths.cbegin(),
                                 other.searchPaths.cend());
        }
    };
    static std::optional<Theme> foundIn;
    static QHash<QString, Found> known;
    const Theme theme{QIcon::themeName(), QIcon::themeSearchPaths(), QIcon::fallbackThemeName()};
    if (foundIn != theme) {
        known.clear();
        foundIn = theme;
    }
    QString key = symbolName;
    for (const int side : sides)
        key += u':' + QString::number(side);
    auto entry = known.constFind(key);
    if (entry == known.cend())
        entry = known.insert(key, findAnew(symbolName, sides));
    return *entry;
}

// The icon of a symbol for a glyph of `sides` device pixels. Given the size it is wanted at, a
// bundled icon is read from the one file the icon would draw that size from (the smallest at
// least as large, else the largest), not from all of them.
Resolved resolve(const QString& symbolName, const QList<int>& sides, const QSize& wanted = {})
{
    const Found& found = find(symbolName, sides);
    switch (found.source) {
    case Source::desktopTheme:
        return {QIcon::fromTheme(found.themeIconName), Source::desktopTheme};
    case Source::drawn:
        return {QIcon(), Source::drawn, found.drawn};
    case Source::fallback:
        return {};
    case Source::bundledTheme:
        break;
    }
    QIcon icon;
    if (wanted.isValid()) {
        const auto& [side, path] = *std::find_if(found.files.cbegin(), found.files.cend() - 1, [&](const auto& file) {
            return file.first * file.first >= wanted.width() * wanted.height();
        });
        icon.addFile(path, QSize(side, side));
    } else {
        for (const auto& [side, path] : found.files)
            icon.addFile(path, QSize(side, side));
    }
    return {icon, Source::bundledTheme};
}

// Gives every pixel of `shape` the colour `color`, keeping its coverage. The coverage is
// stretched so the glyph's strongest pixel is fully covered: some themes draw a symbol faint
// (Adwaita's radio circle at a third of full strength), where the symbol stands for a full one.
void tintCoverage(QImage& shape, const QColor& color)
{
    int strongest = 0;
    for (int y = 0; y < shape.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(shape.constScanLine(y));
        for (int x = 0; x < shape.width(); ++x)
            strongest = std::max(strongest, qAlpha(line[x]));
    }
    if (strongest == 0)
        return;
    for (int y = 0; y < shape.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(shape.scanLine(y));
        for (int x = 0; x < shape.width(); ++x) {
            const int coverage = std::min(255, qAlpha(line[x]) * 255 / strongest);
            const int alpha = coverage * color.alpha() / 255;
            line[x] = qPremultiply(qRgba(color.red(), color.green(), color.blue(), alpha));
        }
    }
}

QPixmap fallbackPixmap(int side, const QColor& color, qreal devicePixelRatio)
{
    QPixmap pixmap(QSize(side, side) * devicePixelRatio);
    pixmap.setDevicePixelRatio(devicePixelRatio);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    QPen pen(color, std::max(1.0, side / 12.0), Qt::DashLine);
    painter.setPen(pen);
    const qreal inset = side * 0.1;
    painter.drawRoundedRect(QRectF(inset, inset, side - 2 * inset, side - 2 * inset), side * 0.18, side * 0.18);
    QFont font(QStringLiteral("Noto Sans CJK SC"));
    font.setPixelSize(std::max(6, int(side * 0.6)));
    font.setBold(true);
    painter.setFont(font);
    painter.setPen(color);
    painter.drawText(QRectF(0, 0, side, side), Qt::AlignCenter, QStringLiteral("?"));
    return pixmap;
}

} // namespace

QStringList freedesktopNames(const QString& symbolName)
{
    const Entry* entry = findEntry(symbolName);
    if (!entry)
        return {};
    return QString::fromLatin1(entry->names).split(u' ', Qt::SkipEmptyParts);
}

bool isKnown(const QString& symbolName)
{
    return findEntry(symbolName) != nullptr;
}

QStringList knownSymbolNames()
{
    QStringList names;
    for (const Entry& entry : table)
        names.append(QString::fromLatin1(entry.symbol));
    return names;
}

Source source(const QString& symbolName, int side)
{
    return find(symbolName, {side}).source;
}

QIcon icon(const QString& symbolName)
{
    // Shown at any size: the theme's icon must draw well small and large.
    Resolved resolved = resolve(symbolName, {16, 32});
    if (resolved.source == Source::fallback)
        return QIcon(fallbackPixmap(32, Qt::darkGray, 1.0));
    const Entry* entry = findEntry(symbolName);
    if (resolved.source == Source::drawn || (entry && entry->extra == Extra::slashed)) {
        // Only the glyph holds the drawing, in the ink of symbolic icons.
        QIcon drawn;
        for (int size : {16, 24, 32, 48})
            drawn.addPixmap(pixmap(symbolName, size, QColor(0x2e, 0x34, 0x36), 1.0));
        return drawn;
    }
    return resolved.icon;
}

QPixmap pixmap(const QString& symbolName, int side, const QColor& color, qreal devicePixelRatio)
{
    side = std::max(1, side);
    // Per icon theme: a glyph drawn under one theme is no glyph of another.
    const QString key = QStringLiteral("mv-symbol:%1:%2:%3:%4:%5")
                            .arg(symbolName)
                            .arg(side)
                            .arg(color.rgba(), 8, 16, QLatin1Char('0'))
                            .arg(devicePixelRatio)
                            .arg(QIcon::themeName());
    QPixmap cached;
    if (QPixmapCache::find(key, &cached))
        return cached;

    // "x.circle.fill" is the glyph of "x" cut out of a filled disc, whatever the theme offers.
    static const QLatin1StringView circleFill(".circle.fill");
    if (symbolName.endsWith(circleFill) && isKnown(symbolName.chopped(circleFill.size()))) {
        const QSize deviceSize = QSize(side, side) * devicePixelRatio;
        QPixmap disc(deviceSize);
        disc.fill(Qt::transparent);
        QPainter painter(&disc);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(color);
        const qreal inset = deviceSize.width() * 0.06;
        painter.drawEllipse(QRectF(QPointF(0, 0), QSizeF(deviceSize)).adjusted(inset, inset, -inset, -inset));
        const int glyphSide = std::max(1, int(std::lround(deviceSize.width() * 0.58)));
        const QPixmap glyph = pixmap(symbolName.chopped(circleFill.size()), glyphSide, Qt::black, 1.0);
        painter.setCompositionMode(QPainter::CompositionMode_DestinationOut);
        painter.drawPixmap((deviceSize.width() - glyphSide) / 2, (deviceSize.height() - glyphSide) / 2, glyph);
        painter.end();
        disc.setDevicePixelRatio(devicePixelRatio);
        QPixmapCache::insert(key, disc);
        return disc;
    }

    const QSize deviceSize = QSize(side, side) * devicePixelRatio;
    // Judged at the size it is drawn: a theme may draw one size well and another badly. An icon
    // asked for a pixmap draws it for the application's own ratio besides.
    const qreal iconRatio = qGuiApp ? std::max(1.0, qGuiApp->devicePixelRatio()) : 1.0;
    const Resolved resolved = resolve(symbolName, {deviceSize.width()}, deviceSize * iconRatio);
    QPixmap result;
    if (resolved.source == Source::fallback) {
        result = fallbackPixmap(side, color, devicePixelRatio);
    } else if (resolved.source == Source::drawn) {
        result = QPixmap(deviceSize);
        result.fill(Qt::transparent);
        QPainter painter(&result);
        // The theme's symbolic icons leave about a sixteenth of their side free around the glyph.
        const qreal inset = deviceSize.width() / 16.0;
        DrawnSymbols::paint(painter, resolved.drawn,
                            QRectF(QPointF(0, 0), QSizeF(deviceSize)).adjusted(inset, inset, -inset, -inset), color);
        painter.end();
        result.setDevicePixelRatio(devicePixelRatio);
    } else {
        // The glyph's shape only: every pixel takes the requested colour, keeping its coverage.
        QImage shape = placedIcon(resolved.icon, deviceSize);
        tintCoverage(shape, color);
        result = QPixmap::fromImage(shape);
        result.setDevicePixelRatio(devicePixelRatio);
    }
    const Entry* entry = findEntry(symbolName);
    if (entry && entry->extra == Extra::slashed && resolved.source != Source::fallback) {
        QPainter painter(&result); // in logical pixels: the pixmap carries its ratio
        DrawnSymbols::paintSlash(painter, QRectF(0, 0, side, side), color);
    }
    QPixmapCache::insert(key, result);
    return result;
}

void paint(QPainter& painter, const QRectF& rect, const QString& symbolName, qreal side, const QColor& color)
{
    const int pixelSide = std::max(1, int(std::lround(side)));
    const qreal dpr = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    const QPixmap glyph = pixmap(symbolName, pixelSide, color, dpr);
    const QRectF target(rect.center().x() - pixelSide / 2.0, rect.center().y() - pixelSide / 2.0, pixelSide, pixelSide);
    painter.drawPixmap(target, glyph, QRectF(QPointF(0, 0), QSizeF(glyph.size())));
}

QIcon tintedIcon(const QString& symbolName, const QColor& color)
{
    QIcon result;
    result.addPixmap(pixmap(symbolName, 16, color, 1.0));
    result.addPixmap(pixmap(symbolName, 16, color, 2.0));
    return result;
}

qreal sideForFontSize(qreal fontSize)
{
    // A symbol set in a font is a little taller than the font's nominal size.
    return fontSize * 1.2;
}

} // namespace mv::SymbolIcons
