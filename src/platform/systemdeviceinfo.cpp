#include "platform/systemdeviceinfo.h"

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
    : QObject(parent)
    , m_bus(bus)
    , m_logind_watcher(Login1Service, m_bus, QDBusServiceWatcher::WatchForOwnerChange)
{
    if (!m_bus.isConnected())
        return;
    connect(&m_logind_watcher, &QDBusServiceWatcher::serviceOwnerChanged, this,
            &SystemDeviceInfo::logindOwnerChanged);
    followSession();
}

bool SystemDeviceInfo::isDeviceLocked() const
{
    return m_locked;
}

void SystemDeviceInfo::logindOwnerChanged(const QString &, const QString &, const QString &newOwner)
{
    if (!newOwner.isEmpty())
        followSession();
}

// logind sends LockedHint's new value along with the change, never only its
// name among the invalidated properties.
void SystemDeviceInfo::sessionPropertiesChanged(const QString &interface,
                                                const QVariantMap &changed, const QStringList &)
{
    if (interface != SessionInterface)
        return;
    const auto hint = changed.constFind(LockedHint);
    if (hint != changed.constEnd())
        m_locked = hint->toBool();
}

// Subscribed before reading, so that no change can fall between the two.
void SystemDeviceInfo::followSession()
{
    const QString session = findOwnSession();
    if (session.isEmpty())
        return;
    if (session != m_session_path) {
        subscribe(m_session_path, false);
        m_session_path = session;
        subscribe(m_session_path, true);
    }
    readLockedHint();
}

QString SystemDeviceInfo::findOwnSession() const
{
    QDBusMessage call = QDBusMessage::createMethodCall(Login1Service, ManagerPath, ManagerInterface,
                                                       QStringLiteral("GetSessionByPID"));
    call << quint32(QCoreApplication::applicationPid());
    const QDBusReply<QDBusObjectPath> reply = m_bus.call(call, QDBus::Block, CallTimeoutMs);
    return reply.isValid() ? reply.value().path() : QString();
}

// An unanswered read leaves the state as it was.
void SystemDeviceInfo::readLockedHint()
{
    QDBusMessage call = QDBusMessage::createMethodCall(Login1Service, m_session_path,
                                                       PropertiesInterface, QStringLiteral("Get"));
    call << SessionInterface << LockedHint;
    const QDBusReply<QVariant> reply = m_bus.call(call, QDBus::Block, CallTimeoutMs);
    if (reply.isValid())
        m_locked = reply.value().toBool();
}

// By the well-known name, so that the bus library follows its owner.
void SystemDeviceInfo::subscribe(const QString &sessionPath, bool on)
{
    if (sessionPath.isEmpty())
        return;
    const QString signal = QStringLiteral("PropertiesChanged");
    const char *slot = SLOT(sessionPropertiesChanged(QString, QVariantMap, QStringList));
    if (on)
        m_bus.connect(Login1Service, sessionPath, PropertiesInterface, signal, this, slot);
    else
        m_bus.disconnect(Login1Service, sessionPath, PropertiesInterface, signal, this, slot);
}
