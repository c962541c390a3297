#include "app/launcherservice.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusError>
#include <QDBusMessage>
#include <QDeadlineTimer>
#include <QThread>

namespace {

constexpr int AnswerDeadline = 30000;
constexpr int RetryPause = 100;

// The name is taken at start-up but the object only exists once the
// controller does: until then the bus answers that it does not know it.
bool notYetServed(const QDBusMessage &reply)
{
    const QDBusError::ErrorType error = QDBusError(reply).type();
    return error == QDBusError::UnknownObject || error == QDBusError::UnknownInterface
            || error == QDBusError::UnknownMethod;
}

} // namespace

LauncherService::LauncherService(QObject *parent) : QObject(parent)
{
    // Without a session bus the launcher runs on without this way in.
    QDBusConnection::sessionBus().registerObject(QString::fromLatin1(ObjectPath), this,
                                                 QDBusConnection::ExportScriptableSlots);
}

bool LauncherService::anotherInstanceRuns()
{
    QDBusConnectionInterface *bus = QDBusConnection::sessionBus().interface();
    if (!bus)
        return false;
    const QDBusReply<QDBusConnectionInterface::RegisterServiceReply> reply = bus->registerService(
            QString::fromLatin1(ServiceName), QDBusConnectionInterface::DontQueueService,
            QDBusConnectionInterface::DontAllowReplacement);
    return reply.isValid() && reply.value() == QDBusConnectionInterface::ServiceNotRegistered;
}

bool LauncherService::askToShowInputLayer()
{
    const QDBusMessage call = QDBusMessage::createMethodCall(
            QString::fromLatin1(ServiceName), QString::fromLatin1(ObjectPath),
            QString::fromLatin1(ServiceName), QStringLiteral("ShowInputLayer"));
    const QDeadlineTimer deadline(AnswerDeadline);
    QDBusMessage reply = QDBusConnection::sessionBus().call(call, QDBus::Block, AnswerDeadline);
    while (notYetServed(reply) && !deadline.hasExpired()) {
        QThread::msleep(RetryPause);
        reply = QDBusConnection::sessionBus().call(call, QDBus::Block,
                                                   int(deadline.remainingTime()));
    }
    return reply.type() == QDBusMessage::ReplyMessage;
}

void LauncherService::ShowInputLayer()
{
    emit inputLayerRequested();
}
