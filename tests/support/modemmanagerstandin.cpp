// Plays ModemManager on a private system bus with two modems, the first
// without voice calls: every CreateCall and Start appends a line to the file
// named by the first argument ("CreateCall <modem> <number>", "Start <call>").

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QFile>
#include <QMap>
#include <QObject>
#include <QVariantMap>

using Interfaces = QMap<QString, QVariantMap>;
using ManagedObjects = QMap<QDBusObjectPath, Interfaces>;
Q_DECLARE_METATYPE(Interfaces)
Q_DECLARE_METATYPE(ManagedObjects)

namespace {

const QString Root = QStringLiteral("/org/freedesktop/ModemManager1");
const QString DataOnlyModem = Root + QStringLiteral("/Modem/0");
const QString VoiceModem = Root + QStringLiteral("/Modem/1");
const QString Call = Root + QStringLiteral("/Call/1");

void record(const QString &log_path, const QString &line)
{
    QFile log(log_path);
    if (log.open(QIODevice::WriteOnly | QIODevice::Append))
        log.write(line.toUtf8() + '\n');
}

} // namespace

class ObjectManager : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.DBus.ObjectManager")

public slots:
    ManagedObjects GetManagedObjects()
    {
        const QVariantMap none;
        return { { QDBusObjectPath(DataOnlyModem),
                   { { QStringLiteral("org.freedesktop.ModemManager1.Modem"), none } } },
                 { QDBusObjectPath(VoiceModem),
                   { { QStringLiteral("org.freedesktop.ModemManager1.Modem"), none },
                     { QStringLiteral("org.freedesktop.ModemManager1.Modem.Voice"), none } } } };
    }
};

class Voice : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.ModemManager1.Modem.Voice")

public:
    explicit Voice(const QString &log_path) : m_log_path(log_path) { }

public slots:
    QDBusObjectPath CreateCall(const QVariantMap &properties)
    {
        record(m_log_path,
               QStringLiteral("CreateCall %1 %2")
                       .arg(VoiceModem, properties.value(QStringLiteral("number")).toString()));
        return QDBusObjectPath(Call);
    }

private:
    QString m_log_path;
};

class CallObject : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.ModemManager1.Call")

public:
    explicit CallObject(const QString &log_path) : m_log_path(log_path) { }

public slots:
    void Start() { record(m_log_path, QStringLiteral("Start ") + Call); }

private:
    QString m_log_path;
};

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    if (app.arguments().size() != 2)
        return 2;
    qDBusRegisterMetaType<Interfaces>();
    qDBusRegisterMetaType<ManagedObjects>();
    const QString log_path = app.arguments().at(1);
    ObjectManager manager;
    Voice voice(log_path);
    CallObject call(log_path);
    QDBusConnection bus = QDBusConnection::systemBus();
    const auto exported = QDBusConnection::ExportAllSlots;
    if (!bus.registerObject(Root, &manager, exported)
        || !bus.registerObject(VoiceModem, &voice, exported)
        || !bus.registerObject(Call, &call, exported)
        || !bus.registerService(QStringLiteral("org.freedesktop.ModemManager1")))
        return 1;
    return app.exec();
}

#include "modemmanagerstandin.moc"
