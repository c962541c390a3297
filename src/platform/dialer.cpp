#include "platform/dialer.h"

#include "common/diagnostics.h"
#include "platform/managedobjects.h"
#include "platform/schemehandler.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QVariantMap>

namespace {

const QString PhoneCallService = QStringLiteral("com.nokia.csd.Call");
const QString ModemManager = QStringLiteral("org.freedesktop.ModemManager1");
const QString ModemManagerPath = QStringLiteral("/org/freedesktop/ModemManager1");
const QString VoiceInterface = QStringLiteral("org.freedesktop.ModemManager1.Modem.Voice");
const QString CallInterface = QStringLiteral("org.freedesktop.ModemManager1.Call");

const char *const PhoneServiceCommand =
        "/usr/bin/dbus-send --system --type=method_call --print-reply --dest=com.nokia.csd.Call "
        "/com/nokia/csd/call com.nokia.csd.Call.CreateWith string:\"%1\" uint32:0";

// A modem answers once it has taken the command, which can take a while
// on a busy line; the launcher keeps running meanwhile.
constexpr int ModemManagerTimeoutMs = 30000;

// The first object, in ModemManager's order, that can make voice calls.
QString firstVoiceModem(const QDBusMessage &reply)
{
    for (const ManagedObjects::Object &object : ManagedObjects::read(reply)) {
        if (object.interfaces.contains(VoiceInterface))
            return object.path;
    }
    return QString();
}

// Commands are split like QProcess::splitCommand: inside double quotes,
// three quotes in a row stand for one literal quote and never end the
// argument, so the number cannot touch any other argument.
std::string quotedArgumentText(const std::string &text)
{
    std::string quoted;
    for (const char byte : text) {
        if (byte == '"')
            quoted += "\"\"\"";
        else
            quoted += byte;
    }
    return quoted;
}

} // namespace

Dialer::Dialer(Launch launch, const QDBusConnection &bus, QObject *parent)
    : QObject(parent), m_launch(std::move(launch)), m_bus(bus)
{
}

std::string Dialer::telUrl(const std::string &number)
{
    // A leading + makes a number international: it stays as it is.
    return "tel:" + QByteArray::fromStdString(number).toPercentEncoding("+").toStdString();
}

std::string Dialer::phoneServiceCommand(const std::string &number)
{
    std::string command = PhoneServiceCommand;
    command.replace(command.find("%1"), 2, quotedArgumentText(number));
    return command;
}

void Dialer::call(const std::string &number, const SchemeHandler &tel_handler)
{
    if (hasService(PhoneCallService))
        return start(phoneServiceCommand(number));
    if (tel_handler.isFound())
        return start(tel_handler.command(telUrl(number)));
    if (hasService(ModemManager))
        return callThroughModemManager(QString::fromUtf8(number.data(), int(number.size())));
    fail(tr("no telephony service was found (no call service, no application for tel: "
            "addresses, no ModemManager)"));
}

// Owned now, or started by the bus at the first call.
bool Dialer::hasService(const QString &service) const
{
    if (!m_bus.isConnected())
        return false;
    const QDBusConnectionInterface *bus = m_bus.interface();
    return bus->isServiceRegistered(service).value()
            || bus->activatableServiceNames().value().contains(service);
}

// What could not start names the program, which a handler's command may
// have made of the number: the trace gets only that it failed.
void Dialer::start(const std::string &command)
{
    std::string failure;
    if (!m_launch(command, &failure))
        fail(QString::fromStdString(failure), QStringLiteral("the call's program did not start"));
}

void Dialer::callThroughModemManager(const QString &number)
{
    whenAnswered(ManagedObjects::request(ModemManager, ModemManagerPath),
                 [this, number](const QDBusMessage &objects) { createCall(objects, number); });
}

void Dialer::createCall(const QDBusMessage &objects, const QString &number)
{
    const QString modem = firstVoiceModem(objects);
    if (modem.isEmpty())
        return fail(tr("ModemManager has no modem that can make voice calls"));
    QDBusMessage create = QDBusMessage::createMethodCall(ModemManager, modem, VoiceInterface,
                                                         QStringLiteral("CreateCall"));
    create << QVariantMap { { QStringLiteral("number"), number } };
    whenAnswered(create, [this](const QDBusMessage &created) { startCall(created); });
}

// A call object does not dial until it is started.
void Dialer::startCall(const QDBusMessage &created)
{
    const QString call = created.signature() == QLatin1String("o")
            ? created.arguments().constFirst().value<QDBusObjectPath>().path()
            : QString();
    if (call.isEmpty())
        return fail(tr("ModemManager gave no call to start"));
    whenAnswered(QDBusMessage::createMethodCall(ModemManager, call, CallInterface,
                                                QStringLiteral("Start")),
                 [](const QDBusMessage &) { TRACE("D-2"); });
}

void Dialer::whenAnswered(const QDBusMessage &request,
                          const std::function<void(const QDBusMessage &)> &next)
{
    auto *watcher =
            new QDBusPendingCallWatcher(m_bus.asyncCall(request, ModemManagerTimeoutMs), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this, next](QDBusPendingCallWatcher *answered) {
                answered->deleteLater();
                const QDBusMessage reply = answered->reply();
                // Its message may quote the number: the trace gets the name.
                if (reply.type() == QDBusMessage::ErrorMessage)
                    fail(tr("ModemManager: %1").arg(reply.errorMessage()), reply.errorName());
                else
                    next(reply);
            });
}

void Dialer::fail(const QString &reason, const QString &traced)
{
    TRACE("D-1");
    TRACE((traced.isNull() ? reason : traced).toStdString());
    emit failed(reason);
}
