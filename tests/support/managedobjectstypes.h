#ifndef MANAGEDOBJECTSTYPES_H
#define MANAGEDOBJECTSTYPES_H

#include <QDBusObjectPath>
#include <QMap>
#include <QMetaType>
#include <QVariantMap>

// What an object manager's GetManagedObjects answers, as the stand-ins of
// services with one send it: register both with qDBusRegisterMetaType.
using Interfaces = QMap<QString, QVariantMap>;
using ManagedObjects = QMap<QDBusObjectPath, Interfaces>;
Q_DECLARE_METATYPE(Interfaces)
Q_DECLARE_METATYPE(ManagedObjects)

#endif // MANAGEDOBJECTSTYPES_H
