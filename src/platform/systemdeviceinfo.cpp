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
    followSession(currentOwner());
}

bool SystemDeviceInfo::isDeviceLocked() const
{
    return m_locked;
}

void SystemDeviceInfo::logindOwnerChanged(const QString &, const QString &, const QString &newOwner)
{
    if (!newOwner.isEmpty())
        followSession(newOwner);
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
// Signals are taken from the owner's own connection: followed by the
// well-known name, the bus library keeps its own idea of the owner, which a
// quick restart can leave behind, and then drops the new logind's signals.
void SystemDeviceInfo::followSession(const QString &owner)
{
    const QString session = findOwnSession();
    if (owner.isEmpty() || session.isEmpty())
        return;
    if (owner != m_owner || session != m_session_path) {
        subscribe(false);
        m_owner = owner;
        m_session_path = session;
        subscribe(true);
    }
    readLockedHint();
}

QString SystemDeviceInfo::currentOwner() const
{
    QDBusMessage call = QDBusMessage::createMethodCall(
            QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
            QStringLiteral("org.freedesktop.DBus"), QStringLiteral("GetNameOwner"));
    call << Login1Service;
    const QDBusReply<QString> reply = m_bus.call(call, QDBus::Block, CallTimeoutMs);
    return reply.isValid() ? reply.value() : QString();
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
    QDBusMessage call = QDBusMessage::createMethodCall(m_owner, m_session_path, PropertiesInterface,
                                                       QStringLiteral("Get"));
    call << SessionInterface << LockedHint;
    const QDBusReply<QVariant> reply = m_bus.call(call, QDBus::Block, CallTimeoutMs);
    if (reply.isValid())
        m_locked = reply.value().toBool();
}

void SystemDeviceInfo::subscribe(bool on)
{
    if (m_owner.isEmpty())
        return;
    const QString signal = QStringLiteral("PropertiesChanged");
    const char *slot = SLOT(sessionPropertiesChanged(QString, QVariantMap, QStringList));
    if (on)
        m_bus.connect(m_owner, m_session_path, PropertiesInterface, signal, this, slot);
    else
        m_bus.disconnect(m_owner, m_session_path, PropertiesInterface, signal, this, slot);
}
