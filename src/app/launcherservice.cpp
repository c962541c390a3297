#include "app/launcherservice.h"

#include <QDBusConnection>

LauncherService::LauncherService(QObject *parent)
    : QObject(parent)
{
    // Without a session bus, or with the name taken by another instance, the
    // launcher runs on without this way in.
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (bus.registerObject(QString::fromLatin1(ObjectPath), this, QDBusConnection::ExportScriptableSlots))
        bus.registerService(QString::fromLatin1(ServiceName));
}

void LauncherService::ShowInputLayer()
{
    emit input_layer_requested();
}
