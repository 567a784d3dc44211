/*
 * Connects the running program to the session bus. The service is a child of the runtime and
 * creates the adaptor as its own child; the adaptor exposes the org.freedesktop.Application
 * methods and forwards each call to the service. Activate reopens the runtime, Open passes the
 * URIs on as deep links, and ActivateAction hands a name and at most one string parameter to
 * IntentActions. Nothing reaches the program over the bus until registerOnSessionBus succeeds, and
 * the destructor releases the name and object only after such a success.
 */
#include "desktop/app/ApplicationBusService.h"

#include "desktop/app/IntentActions.h"
#include "desktop/app/MorvanteelAppRuntime.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusVariant>
#include <QLoggingCategory>

namespace mv {

namespace {

Q_LOGGING_CATEGORY(applicationBusLog, "morvanteel.shell.applicationbus", QtWarningMsg)

} // namespace

ApplicationBusService::ApplicationBusService(MorvanteelAppRuntime& runtime, IntentActions& actions)
    : QObject(&runtime)
    , m_runtime(runtime)
    , m_actions(actions)
{
    // The adaptor takes this object as its parent, and registerObject with ExportAdaptors
    // publishes its slots under objectPath.
    new FreedesktopApplicationAdaptor(*this);
}

ApplicationBusService::~ApplicationBusService()
{
    if (!m_registered)
        return;
    QDBusConnection bus = QDBusConnection::sessionBus();
    bus.unregisterService(serviceName);
    bus.unregisterObject(objectPath);
}

bool ApplicationBusService::registerOnSessionBus()
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        qCInfo(applicationBusLog) << "no session bus: shortcuts reach the program through its links only";
        return false;
    }
    if (!bus.registerObject(objectPath, this, QDBusConnection::ExportAdaptors)) {
        qCWarning(applicationBusLog) << "cannot register" << objectPath << bus.lastError().message();
        return false;
    }
    if (!bus.registerService(serviceName)) {
        qCWarning(applicationBusLog) << "the bus name" << serviceName << "is taken:" << bus.lastError().message();
        // The object is removed again so that a failed registration leaves nothing on the bus;
        // m_registered stays false and the destructor does nothing.
        bus.unregisterObject(objectPath);
        return false;
    }
    m_registered = true;
    return true;
}

void ApplicationBusService::activate()
{
    m_runtime.reopen();
}

void ApplicationBusService::open(const QStringList& uris)
{
    m_runtime.handleDeepLinkURLs(uris);
}

void ApplicationBusService::activateAction(const QString& name, const QVariantList& parameter)
{
    if (parameter.size() > 1) {
        // An empty string still counts as a given parameter, so the action refuses it instead of
        // running as though none were passed.
        m_actions.activate(name, QString()); // refused as a parameter it does not take
        return;
    }
    if (parameter.isEmpty()) {
        m_actions.activate(name);
        return;
    }
    QVariant value = parameter.first();
    // A value that arrives wrapped in a QDBusVariant is unwrapped, so the check below sees the
    // inner type.
    if (value.canConvert<QDBusVariant>())
        value = value.value<QDBusVariant>().variant();
    if (value.metaType() != QMetaType::fromType<QString>()) {
        qCWarning(applicationBusLog) << "action" << name << "was given a parameter that is not a string";
        m_actions.activate(name, QString());
        return;
    }
    m_actions.activate(name, value.toString());
}

FreedesktopApplicationAdaptor::FreedesktopApplicationAdaptor(ApplicationBusService& service)
    : QDBusAbstractAdaptor(&service)
    , m_service(service)
{
}

void FreedesktopApplicationAdaptor::Activate(const QVariantMap&)
{
    m_service.activate();
}

void FreedesktopApplicationAdaptor::Open(const QStringList& uris, const QVariantMap&)
{
    m_service.open(uris);
}

void FreedesktopApplicationAdaptor::ActivateAction(const QString& actionName, const QVariantList& parameter,
                                                   const QVariantMap&)
{
    m_service.activateAction(actionName, parameter);
}

} // namespace mv
