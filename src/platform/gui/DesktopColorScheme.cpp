#include "platform/gui/DesktopColorScheme.h"

#include "platform/gui/X11Watches.h"
#include "platform/gui/XSettingsData.h"

#include <QCoreApplication>
#include <QDBusConnectionInterface>
#include <QDBusError>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QDBusPendingCallWatcher>
#include <QDBusServiceWatcher>
#include <QDBusVariant>
#include <QStringList>

namespace mv::platform {

namespace {

// A portal already running answers in a few milliseconds; one that hangs must not hold up the
// program's start for longer than this.
constexpr int briefPortalWaitMs = 500;
// A portal that the bus starts for the question may take a while to come up.
constexpr int portalStartTimeoutMs = 25'000;
// Far more than any manager publishes (a few kilobytes), in 32-bit units.
constexpr uint32_t xsettingsLongLength = 1u << 18;

} // namespace

// Follows the owner of the XSETTINGS selection of Qt's screen and the settings it publishes on
// its window: the X server reports a new owner or its end (XFixes), and each rewrite of the
// property on the owner's window (the property change events we ask of that window).
class DesktopColorScheme::XSettingsWatch {
public:
    XSettingsWatch(DesktopColorScheme& scheme, const x11::Display& display)
        : m_scheme(scheme)
        , m_connection(display.connection)
        , m_settings(x11::atom(m_connection, "_XSETTINGS_SETTINGS"))
        , m_owner(display,
                  x11::atom(m_connection, ("_XSETTINGS_S" + QByteArray::number(display.screenNumber)).constData()),
                  scheme, [this] { refreshOwner(); })
        , m_rewrites(XCB_NONE, {m_settings}, scheme, [this] { readSettings(); })
    {
    }

    // Looks for the selection's owner again and reads its settings.
    void refreshOwner()
    {
        if (m_settings == XCB_ATOM_NONE)
            return;
        xcb_window_t owner = m_owner.readOwner();
        if (owner != XCB_NONE) {
            // Told of each rewrite of the settings. The owner may be gone already: the X error
            // is taken here, not left to Qt's log, and its end comes as a new owner (none).
            const uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
            if (xcb_generic_error_t* error = xcb_request_check(
                    m_connection, xcb_change_window_attributes_checked(m_connection, owner, XCB_CW_EVENT_MASK, &mask))) {
                std::free(error);
                owner = XCB_NONE;
            }
        }
        m_rewrites.setWindow(owner);
        readSettings();
    }

private:
    void readSettings()
    {
        Preference preference = Preference::none;
        if (const xcb_window_t owner = m_rewrites.window(); owner != XCB_NONE) {
            xcb_generic_error_t* error = nullptr;
            x11::Reply<xcb_get_property_reply_t> property(xcb_get_property_reply(
                m_connection,
                xcb_get_property(m_connection, 0, owner, m_settings, XCB_GET_PROPERTY_TYPE_ANY, 0, xsettingsLongLength),
                &error));
            std::free(error);
            if (property && property->format == 8) {
                const QByteArrayView data(static_cast<const char*>(xcb_get_property_value(property.get())),
                                          xcb_get_property_value_length(property.get()));
                if (const std::optional<QString> theme = xsettingsString(data, "Net/ThemeName"))
                    preference = preferenceFromThemeName(*theme);
            }
        }
        m_scheme.setXSettingsPreference(preference);
    }

    DesktopColorScheme& m_scheme;
    xcb_connection_t* m_connection;
    xcb_atom_t m_settings;
    // The manager of the settings, and each rewrite of them on its window.
    x11::SelectionOwnerWatch m_owner;
    x11::PropertyWatch m_rewrites;
};

DesktopColorScheme::DesktopColorScheme(const QDBusConnection& bus, QObject* parent)
    : QObject(parent)
    , m_bus(bus)
{
    if (const x11::Display display = x11::display()) {
        m_xsettingsWatch = new XSettingsWatch(*this, display);
        m_xsettingsWatch->refreshOwner();
    }
    if (!m_bus.isConnected())
        return;
    const QString service = QString::fromLatin1(portalService);
    // The slot takes the whole message: one with a QDBusVariant parameter is refused by Qt 6.4
    // when it is the process's first to be connected.
    m_bus.connect(service, QString::fromLatin1(portalPath), QString::fromLatin1(settingsInterface),
                  QStringLiteral("SettingChanged"), this,
                  SLOT(portalSettingChanged(QDBusMessage)));
    // A portal that starts later, or again, is asked anew; one that ends leaves XSETTINGS.
    auto* watcher = new QDBusServiceWatcher(service, m_bus,
                                            QDBusServiceWatcher::WatchForRegistration
                                                | QDBusServiceWatcher::WatchForUnregistration,
                                            this);
    connect(watcher, &QDBusServiceWatcher::serviceRegistered, this,
            [this] { askPortal(QStringLiteral("ReadOne"), Wait::no); });
    connect(watcher, &QDBusServiceWatcher::serviceUnregistered, this, [this] {
        ++m_portalQuestion;
        setPortalPreference(Preference::none);
    });
    const QDBusConnectionInterface* names = m_bus.interface();
    const bool running = names && names->isServiceRegistered(service).value();
    askPortal(QStringLiteral("ReadOne"), running ? Wait::briefly : Wait::no);
}

DesktopColorScheme::~DesktopColorScheme()
{
    delete m_xsettingsWatch;
}

DesktopColorScheme::Preference DesktopColorScheme::preference() const
{
    return m_portal != Preference::none ? m_portal : m_xsettings;
}

DesktopColorScheme::Source DesktopColorScheme::source() const
{
    if (m_portal != Preference::none)
        return Source::portal;
    return m_xsettings != Preference::none ? Source::xsettings : Source::none;
}

DesktopColorScheme::Preference DesktopColorScheme::preferenceFromPortalValue(const QVariant& value)
{
    QVariant inner = value;
    while (inner.metaType() == QMetaType::fromType<QDBusVariant>())
        inner = inner.value<QDBusVariant>().variant();
    switch (inner.metaType().id()) {
    case QMetaType::UInt:
    case QMetaType::Int:
    case QMetaType::UShort:
    case QMetaType::Short:
    case QMetaType::UChar:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        break;
    default:
        return Preference::none;
    }
    switch (inner.toLongLong()) {
    case 1:
        return Preference::dark;
    case 2:
        return Preference::light;
    default:
        return Preference::none;
    }
}

DesktopColorScheme::Preference DesktopColorScheme::preferenceFromThemeName(const QString& name)
{
    const QString theme = name.trimmed();
    if (theme.isEmpty())
        return Preference::none;
    const qsizetype variant = theme.indexOf(u':');
    if (variant >= 0 && theme.mid(variant + 1).compare(QLatin1String("dark"), Qt::CaseInsensitive) == 0)
        return Preference::dark;
    const QStringList words = theme.left(variant).replace(u'_', u'-').split(u'-');
    for (const QString& word : words) {
        if (word.compare(QLatin1String("dark"), Qt::CaseInsensitive) == 0)
            return Preference::dark;
    }
    return Preference::light;
}

void DesktopColorScheme::askPortal(const QString& method, Wait wait)
{
    const quint64 question = ++m_portalQuestion;
    QDBusMessage call = QDBusMessage::createMethodCall(QString::fromLatin1(portalService), QString::fromLatin1(portalPath),
                                                       QString::fromLatin1(settingsInterface), method);
    call << QString::fromLatin1(appearanceNamespace) << QString::fromLatin1(colorSchemeKey);
    if (wait == Wait::briefly) {
        takePortalAnswer(method, m_bus.call(call, QDBus::Block, briefPortalWaitMs), question, wait);
        return;
    }
    auto* watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(call, portalStartTimeoutMs), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, method, question](QDBusPendingCallWatcher* done) {
        done->deleteLater();
        takePortalAnswer(method, done->reply(), question, Wait::no);
    });
}

void DesktopColorScheme::takePortalAnswer(const QString& method, const QDBusMessage& reply, quint64 question, Wait wait)
{
    if (question != m_portalQuestion)
        return;
    if (reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty()) {
        setPortalPreference(preferenceFromPortalValue(reply.arguments().constFirst()));
        return;
    }
    // Portals before version 2 have only Read, which answers the same question.
    if (method == u"ReadOne" && reply.type() == QDBusMessage::ErrorMessage
        && reply.errorName() == QDBusError::errorString(QDBusError::UnknownMethod)) {
        askPortal(QStringLiteral("Read"), wait);
        return;
    }
    // No portal, one without this setting, or one that did not answer in time.
    setPortalPreference(Preference::none);
}

void DesktopColorScheme::portalSettingChanged(const QDBusMessage& signal)
{
    const QVariantList arguments = signal.arguments();
    if (arguments.size() != 3 || arguments[0].toString() != QLatin1String(appearanceNamespace)
        || arguments[1].toString() != QLatin1String(colorSchemeKey))
        return;
    // What the signal says is newer than any answer still on its way.
    ++m_portalQuestion;
    setPortalPreference(preferenceFromPortalValue(arguments[2]));
}

void DesktopColorScheme::setPortalPreference(Preference preference)
{
    const Preference before = this->preference();
    m_portal = preference;
    announceChange(before);
}

void DesktopColorScheme::setXSettingsPreference(Preference preference)
{
    const Preference before = this->preference();
    m_xsettings = preference;
    announceChange(before);
}

void DesktopColorScheme::announceChange(Preference before)
{
    const Preference now = preference();
    if (now != before)
        Q_EMIT preferenceChanged(now);
}

} // namespace mv::platform
