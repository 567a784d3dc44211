#include "platform/gui/TrayHostWatch.h"

#include "platform/gui/X11Connection.h"

#include <QAbstractNativeEventFilter>
#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusServiceWatcher>
#include <QDBusVariant>
#include <QSystemTrayIcon>

namespace mv::platform {

namespace {

const QString watcherService = QStringLiteral("org.kde.StatusNotifierWatcher");
const QString watcherPath = QStringLiteral("/StatusNotifierWatcher");
const QString watcherInterface = QStringLiteral("org.kde.StatusNotifierWatcher");

// The first answer is waited for, as Qt waits for its own; a watcher that hangs longer than
// this counts as none until it next says something.
constexpr int firstAnswerTimeoutMs = 3000;

// The watcher's IsStatusNotifierHostRegistered, read as any peer reads a property. A watcher
// that is not running is not started for it.
QDBusMessage hostRegisteredQuestion()
{
    QDBusMessage question = QDBusMessage::createMethodCall(
        watcherService, watcherPath, QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
    question << watcherInterface << QStringLiteral("IsStatusNotifierHostRegistered");
    question.setAutoStartService(false);
    return question;
}

} // namespace

// Sees the X server's report of a new owner (or none) of the tray's selection.
class TrayHostWatch::EventFilter final : public QAbstractNativeEventFilter {
public:
    EventFilter(TrayHostWatch& watch, xcb_connection_t* connection, xcb_atom_t selection)
        : m_watch(watch)
        , m_connection(connection)
        , m_selection(selection)
    {
    }

    xcb_connection_t* connection() const { return m_connection; }
    xcb_atom_t selection() const { return m_selection; }
    void followSelection(uint8_t selectionNotify) { m_selectionNotify = selectionNotify; }

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override
    {
        (void)result;
        // Queued: the watch's listeners may make X requests of their own.
        if (eventType == "xcb_generic_event_t" && x11::isSelectionOwnerChange(message, m_selectionNotify, m_selection))
            QMetaObject::invokeMethod(&m_watch, &TrayHostWatch::readSystemTray, Qt::QueuedConnection);
        // Others (Qt's clipboard) follow selections too; every event goes on.
        return false;
    }

private:
    TrayHostWatch& m_watch;
    xcb_connection_t* m_connection;
    xcb_atom_t m_selection;
    uint8_t m_selectionNotify = 0;
};

TrayHostWatch::TrayHostWatch(QObject* parent)
    : QObject(parent)
{
    if (const x11::Display display = x11::display()) {
        const QByteArray name = "_NET_SYSTEM_TRAY_S" + QByteArray::number(display.screenNumber);
        const xcb_atom_t selection = x11::atom(display.connection, name.constData());
        if (selection != XCB_ATOM_NONE) {
            m_filter = new EventFilter(*this, display.connection, selection);
            QCoreApplication::instance()->installNativeEventFilter(m_filter);
            m_filter->followSelection(x11::followSelectionOwner(display, selection));
            m_systemTray = x11::selectionOwner(display.connection, selection) != XCB_NONE;
        }
    }

    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return;
    // Followed before the first question, so that nothing said meanwhile is missed.
    m_busNames = new QDBusServiceWatcher(watcherService, bus, QDBusServiceWatcher::WatchForOwnerChange, this);
    connect(m_busNames, &QDBusServiceWatcher::serviceOwnerChanged, this,
            [this](const QString&, const QString&, const QString& newOwner) {
                if (newOwner.isEmpty()) {
                    ++m_questions; // an answer still under way came from the watcher gone
                    setStatusNotifierHost(false);
                } else {
                    askStatusNotifierWatcher();
                }
            });
    for (const char* signal : {"StatusNotifierHostRegistered", "StatusNotifierHostUnregistered"})
        bus.connect(watcherService, watcherPath, watcherInterface, QLatin1String(signal), this,
                    SLOT(askStatusNotifierWatcher()));
    ++m_questions;
    takeStatusNotifierAnswer(bus.call(hostRegisteredQuestion(), QDBus::Block, firstAnswerTimeoutMs));
}

TrayHostWatch::~TrayHostWatch()
{
    if (m_filter) {
        if (QCoreApplication* application = QCoreApplication::instance())
            application->removeNativeEventFilter(m_filter);
        delete m_filter;
    }
}

bool TrayHostWatch::isTrayAvailable() const
{
    return hasHost() && QSystemTrayIcon::isSystemTrayAvailable();
}

void TrayHostWatch::readSystemTray()
{
    const bool owned = x11::selectionOwner(m_filter->connection(), m_filter->selection()) != XCB_NONE;
    if (owned == m_systemTray)
        return;
    m_systemTray = owned;
    Q_EMIT hostsChanged();
}

void TrayHostWatch::askStatusNotifierWatcher()
{
    const quint64 question = ++m_questions;
    auto* pending = new QDBusPendingCallWatcher(QDBusConnection::sessionBus().asyncCall(hostRegisteredQuestion()), this);
    connect(pending, &QDBusPendingCallWatcher::finished, this, [this, pending, question] {
        pending->deleteLater();
        if (question == m_questions)
            takeStatusNotifierAnswer(pending->reply());
    });
}

void TrayHostWatch::takeStatusNotifierAnswer(const QDBusMessage& reply)
{
    // No watcher (an error), or one without a host yet: none until the watcher says otherwise.
    const bool registered = reply.type() == QDBusMessage::ReplyMessage
                            && reply.arguments().value(0).value<QDBusVariant>().variant().toBool();
    setStatusNotifierHost(registered);
}

void TrayHostWatch::setStatusNotifierHost(bool registered)
{
    if (registered == m_statusNotifierHost)
        return;
    m_statusNotifierHost = registered;
    Q_EMIT hostsChanged();
}

} // namespace mv::platform
