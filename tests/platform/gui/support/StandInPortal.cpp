/*
 * Serves the portal's Settings interface from a virtual object registered on a private, uniquely
 * named bus connection. The Answerer lives on m_thread, so replies go out while the test's thread
 * is blocked waiting for them. The test's thread writes m_colorScheme through setColorScheme or
 * changeColorScheme, and the Answerer reads it on its own thread, so the value is atomic. The
 * expected order is construction, then start(), then optionally stop(); the destructor also gives
 * everything up.
 */
#include "StandInPortal.h"

#include <QDBusMessage>
#include <QDBusVariant>
#include <QDBusVirtualObject>
#include <QUuid>

namespace {

const QString service = QStringLiteral("org.freedesktop.portal.Desktop");
const QString path = QStringLiteral("/org/freedesktop/portal/desktop");
const QString settings = QStringLiteral("org.freedesktop.portal.Settings");
const QString appearance = QStringLiteral("org.freedesktop.appearance");
const QString colorSchemeKey = QStringLiteral("color-scheme");

} // namespace

// Answers the calls, on the portal's thread.
class StandInPortal::Answerer final : public QDBusVirtualObject {
public:
    // Holds a reference to the portal's atomic, so it must not outlive it; m_answerer is declared
    // after m_colorScheme, so it is destroyed first.
    Answerer(Version version, const std::atomic<uint>& colorScheme)
        : m_version(version)
        , m_colorScheme(colorScheme)
    {
    }

    QString introspect(const QString&) const override
    {
        const QString method = QStringLiteral("<method name=\"%1\"><arg type=\"s\" direction=\"in\"/>"
                                              "<arg type=\"s\" direction=\"in\"/><arg type=\"v\" direction=\"out\"/>"
                                              "</method>");
        // %1 takes the method name, so each method gets the same two string arguments and one
        // variant result.
        QString methods = method.arg(u"Read");
        if (m_version == Version::withReadOne)
            methods += method.arg(u"ReadOne");
        return QStringLiteral("<interface name=\"org.freedesktop.portal.Settings\">") + methods
            + QStringLiteral("<signal name=\"SettingChanged\"><arg type=\"s\"/><arg type=\"s\"/>"
                             "<arg type=\"v\"/></signal></interface>");
    }

    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override
    {
        // Returning false leaves calls on other interfaces unhandled by this object.
        if (message.interface() != settings)
            return false;
        const QString method = message.member();
        // Playing the older portal, ReadOne falls through to the UnknownMethod error, just like
        // any other unknown name.
        const bool readOne = method == u"ReadOne" && m_version == Version::withReadOne;
        if (!readOne && method != u"Read") {
            connection.send(message.createErrorReply(QDBusError::UnknownMethod, QStringLiteral("No such method")));
            return true;
        }
        const QVariantList arguments = message.arguments();
        // Only the call ("org.freedesktop.appearance", "color-scheme") with exactly two arguments
        // is answered; any other group, key or argument count gets NotFound.
        if (arguments.size() != 2 || arguments[0].toString() != appearance || arguments[1].toString() != colorSchemeKey) {
            connection.send(message.createErrorReply(QStringLiteral("org.freedesktop.portal.Error.NotFound"),
                                                     QStringLiteral("Requested setting not found")));
            return true;
        }
        // The atomic is read once, so both reply shapes carry one value. For example, with 1
        // stored, ReadOne replies with a variant holding uint 1, and Read replies with a variant
        // holding a variant holding uint 1.
        const QDBusVariant value{QVariant(uint(m_colorScheme))};
        // Read answers with the value wrapped in one more variant.
        const QVariant answer = readOne ? QVariant::fromValue(value)
                                        : QVariant::fromValue(QDBusVariant(QVariant::fromValue(value)));
        connection.send(message.createReply(answer));
        return true;
    }

private:
    Version m_version;
    const std::atomic<uint>& m_colorScheme;
};

// The UUID suffix gives each portal in the process its own connection rather than a shared one.
StandInPortal::StandInPortal(const QString& address, Version version)
    : m_connection(QDBusConnection::connectToBus(address, QStringLiteral("portal-") + QUuid::createUuid().toString()))
    , m_version(version)
    , m_answerer(std::make_unique<Answerer>(version, m_colorScheme))
{
    // Moved before the thread starts, so calls for the path are handled on m_thread from the first
    // message.
    m_answerer->moveToThread(&m_thread);
    m_thread.start();
}

StandInPortal::~StandInPortal()
{
    // Teardown runs in reverse of setup: the name, then the path, then the connection, and only
    // then the thread the Answerer runs on.
    stop();
    m_connection.unregisterObject(path);
    QDBusConnection::disconnectFromBus(m_connection.name());
    m_thread.quit();
    m_thread.wait();
}

QString StandInPortal::start()
{
    if (!m_connection.isConnected())
        return QStringLiteral("the portal cannot connect to the bus: ") + m_connection.lastError().message();
    // stop() gives up only the name, so the path check lets start() run again without registering
    // the path twice.
    if (!m_connection.objectRegisteredAt(path)
        && !m_connection.registerVirtualObject(path, m_answerer.get(), QDBusConnection::SingleNode))
        return QStringLiteral("the portal's path cannot be registered");
    if (!m_connection.registerService(service))
        return QStringLiteral("the portal's name cannot be had: ") + m_connection.lastError().message();
    return {};
}

void StandInPortal::stop()
{
    m_connection.unregisterService(service);
}

void StandInPortal::changeColorScheme(uint value)
{
    // Stored before the signal, so a program that reads again on SettingChanged gets the new
    // value.
    m_colorScheme = value;
    announceOther(appearance, colorSchemeKey, value);
}

void StandInPortal::announceOther(const QString& group, const QString& key, uint value)
{
    QDBusMessage signal = QDBusMessage::createSignal(path, settings, QStringLiteral("SettingChanged"));
    // The value goes out wrapped in one variant, the same shape as a ReadOne reply.
    signal << group << key << QVariant::fromValue(QDBusVariant(QVariant(value)));
    m_connection.send(signal);
}
