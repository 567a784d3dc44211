#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QString>

class QDBusMessage;
class QVariant;

namespace mv::platform {

// The desktop's choice between light and dark, followed while the program runs. Two sources:
// - the freedesktop appearance portal's "color-scheme" setting (org.freedesktop.portal.Settings
//   on the session bus), whose changes it announces, the source of GNOME, Plasma and every
//   desktop that runs a portal with a settings backend;
// - else the GTK theme an XSETTINGS manager (xfsettingsd, gsd-xsettings, xsettingsd) publishes
//   on the X display as Net/ThemeName: a dark theme says so in its name ("Adwaita-dark").
// A portal that runs but has no preference (0, as on Xfce, whose settings it does not read)
// leaves the choice to XSETTINGS. With neither, the preference is none and the program keeps
// what Qt's palette says.
class DesktopColorScheme final : public QObject {
    Q_OBJECT

public:
    enum class Preference { none, light, dark };
    Q_ENUM(Preference)
    enum class Source { none, portal, xsettings };
    Q_ENUM(Source)

    // Follows the portal on `bus` (not connected: none) and the XSETTINGS manager of Qt's X
    // display (off X11: none). Reads both at once: a portal already running is asked and
    // waited for, briefly, so the first windows show the right scheme; one that must first be
    // started is asked without waiting.
    explicit DesktopColorScheme(const QDBusConnection& bus = QDBusConnection::sessionBus(), QObject* parent = nullptr);
    ~DesktopColorScheme() override;

    // The portal's preference where it states one, else the XSETTINGS theme's.
    Preference preference() const;
    Source source() const;
    Preference portalPreference() const { return m_portal; }
    Preference xsettingsPreference() const { return m_xsettings; }

    // The portal's value: 1 prefers dark, 2 light, 0 (and anything else) no preference. The
    // value may come wrapped in variants (the older Read call wraps it twice).
    static Preference preferenceFromPortalValue(const QVariant& value);
    // A GTK theme name: dark when one of its dash- or underscore-separated words is "dark" in
    // any case ("Adwaita-dark", "Arc-Dark", "Mint-Y-Dark-Aqua") or it names the dark variant
    // ("Adwaita:dark"); "Arc-Darker", light content under dark title bars, is not. Empty: none.
    static Preference preferenceFromThemeName(const QString& name);

    static constexpr const char* portalService = "org.freedesktop.portal.Desktop";
    static constexpr const char* portalPath = "/org/freedesktop/portal/desktop";
    static constexpr const char* settingsInterface = "org.freedesktop.portal.Settings";
    static constexpr const char* appearanceNamespace = "org.freedesktop.appearance";
    static constexpr const char* colorSchemeKey = "color-scheme";

Q_SIGNALS:
    void preferenceChanged(mv::platform::DesktopColorScheme::Preference preference);

private Q_SLOTS:
    // The portal's SettingChanged: a setting's namespace, key and new value.
    void portalSettingChanged(const QDBusMessage& signal);

private:
    class XSettingsWatch;
    enum class Wait { no, briefly };

    // Asks the portal with `method` ("ReadOne", else the older "Read").
    void askPortal(const QString& method, Wait wait);
    void takePortalAnswer(const QString& method, const QDBusMessage& reply, quint64 question, Wait wait);
    void setPortalPreference(Preference preference);
    void setXSettingsPreference(Preference preference);
    // Says so when what preference() gives changed from `before`.
    void announceChange(Preference before);

    QDBusConnection m_bus;
    Preference m_portal = Preference::none;
    Preference m_xsettings = Preference::none;
    // Answers to questions older than the last change (a signal, a newer question) are stale.
    quint64 m_portalQuestion = 0;
    XSettingsWatch* m_xsettingsWatch = nullptr;
};

} // namespace mv::platform
