#include "platform/gui/TrayHostWatch.h"

#include "platform/gui/X11Watches.h"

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

TrayHostWatch::TrayHostWatch(QObject* parent)
    : QObject(parent)
{
    if (const x11::Display display = x11::display()) {
        const QByteArray name = "_NET_SYSTEM_TRAY_S" + QByteArray::number(display.screenNumber);
        const xcb_atom_t selection = x11::atom(display.connection, name.constData());
        if (selection != XCB_ATOM_NONE) {
            m_trayOwner = std::make_unique<x11::SelectionOwnerWatch>(display, selection, *this, [this] { readSystemTray(); });
            m_systemTray = m_trayOwner->readOwner() != XCB_NONE;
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

TrayHostWatch::~TrayHostWatch() = default;

bool TrayHostWatch::isTrayAvailable() const
{
    return hasHost() && QSystemTrayIcon::isSystemTrayAvailable();
}

void TrayHostWatch::readSystemTray()
{
    const bool owned = m_trayOwner->readOwner() != XCB_NONE;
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
