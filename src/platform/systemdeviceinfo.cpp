#include "systemdeviceinfo.h"

#include <QCoreApplication>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusReply>

namespace {

const QString Login1Service = QStringLiteral("org.freedesktop.login1");
const QString ManagerPath = QStringLiteral("/org/freedesktop/login1");
const QString ManagerInterface = QStringLiteral("org.freedesktop.login1.Manager");
const QString SessionInterface = QStringLiteral("org.freedesktop.login1.Session");
const QString PropertiesInterface = QStringLiteral("org.freedesktop.DBus.Properties");
const QString LockedHint = QStringLiteral("LockedHint");

// A hung logind must not hold up start-up for the bus's default 25 seconds,
// yet a busy machine may take a moment to answer.
constexpr int CallTimeoutMs = 3000;

} // namespace

SystemDeviceInfo::SystemDeviceInfo(const QDBusConnection &bus, QObject *parent)
    : QObject(parent), m_bus(bus)
{
    if (!m_bus.isConnected())
        return;
    if (!findOwnSession())
        return;
    // Subscribe before reading, so that no change can fall between the two.
    // The sender is checked in the slot against the logind that answered:
    // QtDBus's own sender filter follows the service's owner asynchronously
    // and drops changes that arrive before it has caught up.
    m_bus.connect(QString(), m_session_path, PropertiesInterface,
                  QStringLiteral("PropertiesChanged"), this,
                  SLOT(sessionPropertiesChanged(QString, QVariantMap, QStringList)));
    m_locked = readLockedHint();
}

bool SystemDeviceInfo::isDeviceLocked() const
{
    return m_locked;
}

// logind sends LockedHint's new value along with the change, never only its
// name among the invalidated properties.
void SystemDeviceInfo::sessionPropertiesChanged(const QString &interface,
                                                const QVariantMap &changed, const QStringList &)
{
    if (interface != SessionInterface || message().service() != m_logind)
        return;
    const auto hint = changed.constFind(LockedHint);
    if (hint != changed.constEnd())
        m_locked = hint->toBool();
}

bool SystemDeviceInfo::findOwnSession()
{
    QDBusMessage call = QDBusMessage::createMethodCall(Login1Service, ManagerPath, ManagerInterface,
                                                       QStringLiteral("GetSessionByPID"));
    call << quint32(QCoreApplication::applicationPid());
    const QDBusMessage answer = m_bus.call(call, QDBus::Block, CallTimeoutMs);
    const QDBusReply<QDBusObjectPath> reply(answer);
    if (!reply.isValid())
        return false;
    m_logind = answer.service();
    m_session_path = reply.value().path();
    return true;
}

bool SystemDeviceInfo::readLockedHint() const
{
    QDBusMessage call = QDBusMessage::createMethodCall(m_logind, m_session_path,
                                                       PropertiesInterface, QStringLiteral("Get"));
    call << SessionInterface << LockedHint;
    const QDBusReply<QVariant> reply = m_bus.call(call, QDBus::Block, CallTimeoutMs);
    return reply.isValid() && reply.value().toBool();
}
