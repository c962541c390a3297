/*
 * Builds the call that asks a D-Bus service for its objects and unpacks the reply into a flat
 * list; sending it in between is the caller's part.
 */
#include "platform/managedobjects.h"

#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusObjectPath>

QDBusMessage ManagedObjects::request(const QString &service, const QString &path)
{
    return QDBusMessage::createMethodCall(service, path,
                                          QStringLiteral("org.freedesktop.DBus.ObjectManager"),
                                          QStringLiteral("GetManagedObjects"));
}

QVector<ManagedObjects::Object> ManagedObjects::read(const QDBusMessage &reply)
{
    QVector<Object> objects;
    // An error's text has another signature, so it gives an empty list, just as an empty map does;
    // past this check the first argument exists.
    if (reply.signature() != QLatin1String("a{oa{sa{sv}}}"))
        return objects;
    const QDBusArgument map = reply.arguments().constFirst().value<QDBusArgument>();
    // The map is read to its end: one left open keeps its reader for ever.
    map.beginMap();
    while (!map.atEnd()) {
        QDBusObjectPath path;
        Object object;
        map.beginMapEntry();
        // The key comes before its value, as they lie in the entry.
        map >> path >> object.interfaces;
        map.endMapEntry();
        object.path = path.path();
        objects += object;
    }
    map.endMap();
    return objects;
}
