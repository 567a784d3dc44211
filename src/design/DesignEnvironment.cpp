/*
 * Holds the colour scheme and the reduce transparency and reduce motion flags, and emits changed
 * only when one of them takes a new value. readFromDesktop reads the application palette and the
 * GTK settings file once. followDesktop does that reading, then filters application events so that
 * each later palette change sets the scheme again. darkVariant builds, on first call, a child
 * environment held at the dark scheme that copies both reduce flags each time this one emits
 * changed.
 */
#include "design/DesignEnvironment.h"

#include <QEvent>
#include <QGuiApplication>
#include <QPalette>
#include <QSettings>
#include <QStandardPaths>

namespace mv {

DesignEnvironment::DesignEnvironment(QObject* parent)
    : QObject(parent)
{
}

DesignEnvironment& DesignEnvironment::darkVariant()
{
    // Built once; later calls return the same child, and the parent link deletes it with this
    // object.
    if (!m_darkVariant) {
        auto* variant = new DesignEnvironment(this);
        variant->m_colorScheme = ColorScheme::dark;
        variant->m_darkVariant = variant;
        // Runs on every changed signal, a scheme change included; the setters ignore equal values,
        // so the variant re-emits only when a flag really differs.
        const auto follow = [this, variant] {
            variant->setReduceTransparency(m_reduceTransparency);
            variant->setReduceMotion(m_reduceMotion);
        };
        follow();
        connect(this, &DesignEnvironment::changed, variant, follow);
        m_darkVariant = variant;
    }
    return *m_darkVariant;
}

ColorScheme DesignEnvironment::colorSchemeFromPalette(const QPalette& palette)
{
    const QColor window = palette.color(QPalette::Active, QPalette::Window);
    const QColor text = palette.color(QPalette::Active, QPalette::WindowText);
    // Dark when the window is darker than its text. Window lightness 0.12 against text 0.9 gives
    // dark; equal lightness gives light.
    return window.lightnessF() < text.lightnessF() ? ColorScheme::dark : ColorScheme::light;
}

void DesignEnvironment::readFromDesktop()
{
    setColorScheme(colorSchemeFromPalette(QGuiApplication::palette()));

    // GTK desktops keep their animation switch here; a missing file means animations are on.
    const QString settingsPath = QStandardPaths::locate(QStandardPaths::GenericConfigLocation,
                                                        QStringLiteral("gtk-3.0/settings.ini"));
    if (!settingsPath.isEmpty()) {
        const QSettings gtk(settingsPath, QSettings::IniFormat);
        const QVariant animations = gtk.value(QStringLiteral("Settings/gtk-enable-animations"));
        if (animations.isValid()) {
            const QString value = animations.toString().trimmed().toLower();
            // Only "false" or "0" (trimmed, any case) turn reduce motion on, and any other stored
            // value turns it off. A missing file or key leaves the current value as it was.
            setReduceMotion(value == QLatin1String("false") || value == QLatin1String("0"));
        }
    }
}

void DesignEnvironment::followDesktop()
{
    readFromDesktop();
    // The filter is installed once. With no application yet the flag stays false, so a later call
    // can still install it.
    if (m_followsPalette)
        return;
    if (QCoreApplication* application = QCoreApplication::instance()) {
        application->installEventFilter(this);
        m_followsPalette = true;
    }
}

bool DesignEnvironment::eventFilter(QObject* watched, QEvent* event)
{
    // The application hears of its new palette before its widgets do: what a view recolours
    // comes from this scheme or from the application's palette, not from its widgets' own.
    if (event->type() == QEvent::ApplicationPaletteChange && watched == QCoreApplication::instance())
        setColorScheme(colorSchemeFromPalette(QGuiApplication::palette()));
    return QObject::eventFilter(watched, event);
}

void DesignEnvironment::setReduceTransparency(bool reduce)
{
    // Each setter returns early on an unchanged value, so changed, and every refresh hooked to it,
    // fires only on a real change.
    if (m_reduceTransparency == reduce)
        return;
    m_reduceTransparency = reduce;
    Q_EMIT changed();
}

void DesignEnvironment::setReduceMotion(bool reduce)
{
    if (m_reduceMotion == reduce)
        return;
    m_reduceMotion = reduce;
    Q_EMIT changed();
}

void DesignEnvironment::setColorScheme(ColorScheme scheme)
{
    if (m_colorScheme == scheme)
        return;
    m_colorScheme = scheme;
    Q_EMIT changed();
}

} // namespace mv
