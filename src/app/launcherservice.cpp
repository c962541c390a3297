/*
 * Puts the opener on the session bus: each slot gets a refusal text, from m_open or from a passed
 * deadline, and answer() turns it into the caller's reply.
 */
#include "app/launcherservice.h"

#include "app/launcherrequest.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDeadlineTimer>

LauncherService::LauncherService(Opener open, QObject *parent)
    : QObject(parent), m_open(std::move(open))
{
    // Without a session bus the launcher runs on without this way in.
    QDBusConnection::sessionBus().registerObject(QString::fromLatin1(LauncherRequest::ObjectPath),
                                                 this, QDBusConnection::ExportScriptableSlots);
}

void LauncherService::claimName()
{
    // Null when there is no bus connection.
    if (QDBusConnectionInterface *bus = QDBusConnection::sessionBus().interface())
        bus->registerService(QString::fromLatin1(LauncherRequest::ServiceName),
                             QDBusConnectionInterface::QueueService,
                             QDBusConnectionInterface::DontAllowReplacement);
}

void LauncherService::ShowInputLayer()
{
    answer(m_open());
}

void LauncherService::ShowInputLayerBefore(qlonglong deadline)
{
    QDeadlineTimer expiry;
    // An absolute clock reading, not a duration: given 5000 with the clock at 5001, m_open is not
    // run.
    expiry.setDeadline(deadline);
    answer(expiry.hasExpired() ? QStringLiteral("the request came after its caller had given up")
                               : m_open());
}

void LauncherService::answer(const QString &refusal)
{
    // Empty means opened, and Qt sends the plain reply itself; a direct call has no message to
    // answer.
    if (!refusal.isEmpty() && calledFromDBus())
        sendErrorReply(QString::fromLatin1(LauncherRequest::RefusedError), refusal);
}
