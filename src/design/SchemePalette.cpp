/*
 * Builds a palette for a colour scheme and swaps the application palette in and out.
 * controlPalette sets the roles that controls draw with. applicationPalette adds the remaining
 * roles and the disabled group on top of it. ApplicationSchemePalette keeps the application's own
 * palette while one of these stands in for it, and puts that palette back when the scheme returns
 * to its own or the desktop gives none.
 */
#include "design/SchemePalette.h"

#include "design/LiquidGlassTokens.h"

#include <QApplication>

namespace mv {

QPalette controlPalette(QPalette palette, ColorScheme scheme)
{
    const bool dark = scheme == ColorScheme::dark;
    const QColor text = GlassPalette::primaryForeground(scheme);
    const QColor field = dark ? QColor(0x2c, 0x2d, 0x31) : QColor(0xff, 0xff, 0xff);
    const QColor button = dark ? QColor(0x3a, 0x3b, 0x40) : QColor(0xf2, 0xf2, 0xf5);
    // Only Active and Inactive are set here; of the Disabled group, just the two text roles below
    // are changed.
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
        palette.setColor(group, QPalette::WindowText, text);
        palette.setColor(group, QPalette::Text, text);
        palette.setColor(group, QPalette::ButtonText, text);
        palette.setColor(group, QPalette::Base, field);
        palette.setColor(group, QPalette::AlternateBase, button);
        palette.setColor(group, QPalette::Button, button);
        palette.setColor(group, QPalette::Window, dark ? QColor(0x1e, 0x1f, 0x22) : QColor(0xf4, 0xf4, 0xf6));
        palette.setColor(group, QPalette::PlaceholderText, GlassPalette::secondaryForeground(scheme));
        palette.setColor(group, QPalette::Highlight, swiftUIColor(FenceTintPalette::cerulean));
        palette.setColor(group, QPalette::HighlightedText, Qt::white);
        palette.setColor(group, QPalette::Light, dark ? QColor(0x55, 0x56, 0x5c) : QColor(0xff, 0xff, 0xff));
        palette.setColor(group, QPalette::Mid, dark ? QColor(0x4a, 0x4b, 0x50) : QColor(0xc8, 0xc8, 0xcc));
        palette.setColor(group, QPalette::Dark, dark ? QColor(0x18, 0x18, 0x1a) : QColor(0xa0, 0xa0, 0xa6));
    }
    palette.setColor(QPalette::Disabled, QPalette::Text, GlassPalette::secondaryForeground(scheme));
    palette.setColor(QPalette::Disabled, QPalette::ButtonText, GlassPalette::secondaryForeground(scheme));
    return palette;
}

QPalette applicationPalette(ColorScheme scheme, const QPalette& base)
{
    const bool dark = scheme == ColorScheme::dark;
    QPalette palette = controlPalette(base, scheme);
    const QColor secondary = GlassPalette::secondaryForeground(scheme);
    const QColor window = palette.color(QPalette::Active, QPalette::Window);
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
        palette.setColor(group, QPalette::Midlight, dark ? QColor(0x44, 0x45, 0x4a) : QColor(0xe4, 0xe4, 0xe8));
        palette.setColor(group, QPalette::Shadow, dark ? QColor(0x0c, 0x0c, 0x0e) : QColor(0x76, 0x76, 0x7c));
        palette.setColor(group, QPalette::BrightText, dark ? QColor(Qt::black) : QColor(Qt::white));
        palette.setColor(group, QPalette::ToolTipBase, dark ? QColor(0x2c, 0x2d, 0x31) : QColor(0xff, 0xff, 0xff));
        palette.setColor(group, QPalette::ToolTipText, GlassPalette::primaryForeground(scheme));
        palette.setColor(group, QPalette::Link, GlassPalette::systemBlue(scheme));
        // Qt's darker() lightens when its factor is under 100, so the visited link is lighter than
        // Link in dark mode and darker in light mode.
        palette.setColor(group, QPalette::LinkVisited, GlassPalette::systemBlue(scheme).darker(dark ? 80 : 120));
    }
    // Disabled controls keep the scheme's surfaces and show their text faint.
    for (const QPalette::ColorRole role :
         {QPalette::Window, QPalette::Base, QPalette::AlternateBase, QPalette::Button, QPalette::Light,
          QPalette::Midlight, QPalette::Mid, QPalette::Dark, QPalette::Shadow, QPalette::ToolTipBase,
          QPalette::ToolTipText, QPalette::Link, QPalette::LinkVisited, QPalette::BrightText, QPalette::PlaceholderText})
        palette.setColor(QPalette::Disabled, role, palette.color(QPalette::Active, role));
    palette.setColor(QPalette::Disabled, QPalette::WindowText, secondary);
    // The disabled highlight is the window colour shifted toward contrast: lighter by 160 in dark
    // mode, darker by 130 in light mode.
    palette.setColor(QPalette::Disabled, QPalette::Highlight, dark ? window.lighter(160) : window.darker(130));
    palette.setColor(QPalette::Disabled, QPalette::HighlightedText, secondary);
    return palette;
}

ApplicationSchemePalette::~ApplicationSchemePalette()
{
    restore();
}

void ApplicationSchemePalette::follow(std::optional<ColorScheme> scheme)
{
    if (m_ownPalette && (!scheme || DesignEnvironment::colorSchemeFromPalette(*m_ownPalette) == *scheme))
        restore();
    // No scheme, or a palette already of that scheme, needs nothing; while ours stands in for dark
    // and dark is asked again, this returns too.
    if (!scheme || DesignEnvironment::colorSchemeFromPalette(QGuiApplication::palette()) == *scheme)
        return;
    // The own palette is saved only the first time, so switching schemes while standing in never
    // saves our own palette as the original.
    if (!m_ownPalette)
        m_ownPalette = QGuiApplication::palette();
    QApplication::setPalette(applicationPalette(*scheme, *m_ownPalette));
}

void ApplicationSchemePalette::restore()
{
    if (!m_ownPalette)
        return;
    // The copy is taken and the optional reset before setPalette, so code that reacts to the
    // change already sees isStandingIn() false.
    const QPalette own = *m_ownPalette;
    m_ownPalette.reset();
    QApplication::setPalette(own);
}

} // namespace mv
