#include "app/launcherservice.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusError>
#include <QDBusMessage>
#include <QDeadlineTimer>
#include <QThread>

namespace {

constexpr int RetryPause = 100;
// Qt's timers may fire up to 5 % early: the caller waits this much longer
// than the launcher may take the request, so that an answer given in time is
// never missed and a request taken too late is always refused.
constexpr int AnswerGrace = 500;

struct Deadlines
{
    QDeadlineTimer last { LauncherService::AnswerDeadline - AnswerGrace };
    QDeadlineTimer end { LauncherService::AnswerDeadline };
};

const QString BusService = QStringLiteral("org.freedesktop.DBus");
const QString NameHasNoOwner = QStringLiteral("org.freedesktop.DBus.Error.NameHasNoOwner");

// The launcher takes its lock before the name, and its object only exists
// once the controller does: until then the bus answers that it knows
// neither, or the launcher is on none of the name's connections yet.
bool notYetServed(const QDBusMessage &reply)
{
    const QDBusError error(reply);
    return reply.type() == QDBusMessage::InvalidMessage || error.name() == NameHasNoOwner
            || error.type() == QDBusError::UnknownObject
            || error.type() == QDBusError::UnknownInterface
            || error.type() == QDBusError::UnknownMethod;
}

QDBusMessage callBus(const QDBusConnection &bus, const QString &method, const QString &name,
                     const QDeadlineTimer &deadline)
{
    QDBusMessage call = QDBusMessage::createMethodCall(
            BusService, QStringLiteral("/org/freedesktop/DBus"), BusService, method);
    call << name;
    return bus.call(call, QDBus::Block, int(qMax<qint64>(1, deadline.remainingTime())));
}

QDBusMessage showInputLayerBefore(const QDBusConnection &bus, const QString &connection,
                                  const Deadlines &deadlines)
{
    QDBusMessage call = QDBusMessage::createMethodCall(
            connection, QString::fromLatin1(LauncherService::ObjectPath),
            QString::fromLatin1(LauncherService::ServiceName),
            QStringLiteral("ShowInputLayerBefore"));
    call << qlonglong(deadlines.last.deadline());
    return bus.call(call, QDBus::Block, int(qMax<qint64>(1, deadlines.end.remainingTime())));
}

// The request goes to the launcher's own connection, never to whoever else
// may hold the name. Two displays of one user may share the session bus,
// each with a launcher of its own: the one of this display is the owner of
// the name or queued for it. Until it is on one of those connections, the
// answer is empty, with the process that owns the name.
QDBusMessage askOnce(const QDBusConnection &bus, qint64 launcher, const Deadlines &deadlines,
                     qint64 *name_owner)
{
    const QDBusMessage owners =
            callBus(bus, QStringLiteral("ListQueuedOwners"),
                    QString::fromLatin1(LauncherService::ServiceName), deadlines.end);
    if (owners.type() != QDBusMessage::ReplyMessage)
        return owners;
    const QStringList connections = owners.arguments().value(0).toStringList();
    for (const QString &connection : connections) {
        const QDBusMessage pid = callBus(bus, QStringLiteral("GetConnectionUnixProcessID"),
                                         connection, deadlines.end);
        const qint64 process = pid.arguments().value(0).toLongLong();
        if (pid.type() == QDBusMessage::ReplyMessage && process == launcher)
            return showInputLayerBefore(bus, connection, deadlines);
        if (connection == connections.first())
            *name_owner = process;
    }
    return QDBusMessage();
}

QString explain(const QDBusMessage &reply, qint64 launcher, qint64 name_owner)
{
    if (reply.type() == QDBusMessage::InvalidMessage && name_owner > 0)
        return QStringLiteral("process %1 holds the name %2 on the session bus, so the "
                              "launcher running here (process %3) cannot be asked")
                .arg(name_owner)
                .arg(QString::fromLatin1(LauncherService::ServiceName))
                .arg(launcher);
    const QDBusError error(reply);
    if (error.name() == QLatin1String(LauncherService::RefusedError))
        return QStringLiteral("the input layer did not open: ") + error.message();
    if (error.name() == NameHasNoOwner)
        return QStringLiteral("the launcher running here (process %1) is not on this session "
                              "bus, so it cannot be asked to open its input layer")
                .arg(launcher);
    return QStringLiteral("the launcher running here (process %1) did not answer within %2 "
                          "seconds; it will not open its input layer for this request")
            .arg(launcher)
            .arg(LauncherService::AnswerDeadline / 1000);
}

} // namespace

LauncherService::LauncherService(Opener open, QObject *parent)
    : QObject(parent), m_open(std::move(open))
{
    // Without a session bus the launcher runs on without this way in.
    QDBusConnection::sessionBus().registerObject(QString::fromLatin1(ObjectPath), this,
                                                 QDBusConnection::ExportScriptableSlots);
}

void LauncherService::claimName()
{
    if (QDBusConnectionInterface *bus = QDBusConnection::sessionBus().interface())
        bus->registerService(QString::fromLatin1(ServiceName),
                             QDBusConnectionInterface::QueueService,
                             QDBusConnectionInterface::DontAllowReplacement);
}

QString LauncherService::askToShowInputLayer(qint64 launcher)
{
    const QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return QStringLiteral("a launcher already runs here (process %1), and without a session "
                              "bus it cannot be asked to open its input layer")
                .arg(launcher);
    const Deadlines deadlines;
    qint64 name_owner = 0;
    QDBusMessage reply = askOnce(bus, launcher, deadlines, &name_owner);
    while (notYetServed(reply) && !deadlines.last.hasExpired()) {
        QThread::msleep(RetryPause);
        reply = askOnce(bus, launcher, deadlines, &name_owner);
    }
    if (reply.type() == QDBusMessage::ReplyMessage)
        return QString();
    return explain(reply, launcher, name_owner);
}

void LauncherService::ShowInputLayer()
{
    answer(m_open());
}

void LauncherService::ShowInputLayerBefore(qlonglong deadline)
{
    QDeadlineTimer expiry;
    expiry.setDeadline(deadline);
    answer(expiry.hasExpired() ? QStringLiteral("the request came after its caller had given up")
                               : m_open());
}

void LauncherService::answer(const QString &refusal)
{
    if (!refusal.isEmpty() && calledFromDBus())
        sendErrorReply(QString::fromLatin1(RefusedError), refusal);
}
