#ifndef MANAGEDOBJECTS_H
#define MANAGEDOBJECTS_H

#include <QMap>
#include <QString>
#include <QVariantMap>
#include <QVector>

class QDBusMessage;

// What a service's object manager (org.freedesktop.DBus.ObjectManager)
// lists: its objects, in the service's order, each with its interfaces and
// their properties.
class ManagedObjects
{
public:
    struct Object
    {
        QString path;
        QMap<QString, QVariantMap> interfaces;
    };

    static QDBusMessage request(const QString &service, const QString &path);
    // Nothing for an answer of any other shape.
    static QVector<Object> read(const QDBusMessage &reply);
};

#endif // MANAGEDOBJECTS_H
