// Plays ModemManager on a private system bus with two modems, the first
// without voice calls: every CreateCall and Start appends a line to the file
// named by the first argument ("CreateCall <modem> <number>", "Start <call>").
// A second argument makes it misbehave as modems do: "no-voice" lists no
// modem with voice calls, "refuse-create" and "refuse-start" answer that
// call with an error whose message quotes the number, as ModemManager's do.

#include "managedobjectstypes.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QFile>
#include <QMap>
#include <QObject>
#include <QVariantMap>

namespace {

// Root comes first because the paths below are built from it at start-up, in the order written.
// Call is a single fixed path: CreateCall returns it for any number, and main registers the
// CallObject there.
const QString Root = QStringLiteral("/org/freedesktop/ModemManager1");
const QString DataOnlyModem = Root + QStringLiteral("/Modem/0");
const QString VoiceModem = Root + QStringLiteral("/Modem/1");
const QString Call = Root + QStringLiteral("/Call/1");
const QString VoiceInterface = QStringLiteral("org.freedesktop.ModemManager1.Modem.Voice");
const QString FailedError = QStringLiteral("org.freedesktop.ModemManager1.Error.Core.Failed");

// Shared by the three D-Bus objects: main sets the mode once before they are exported, and
// CreateCall leaves its number here for the error text of a later Start.
QString s_mode;
QString s_number;

void record(const QString &log_path, const QString &line)
{
    // The file is closed on return, before the D-Bus reply goes out, so a client that has its
    // answer can already read the line.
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
        const Interfaces modem { { QStringLiteral("org.freedesktop.ModemManager1.Modem"), {} } };
        Interfaces voiceModem = modem;
        // Both modems stay listed in "no-voice"; only the interface entry is missing, while the
        // Voice object still answers at its path.
        if (s_mode != QLatin1String("no-voice"))
            voiceModem.insert(VoiceInterface, {});
        return { { QDBusObjectPath(DataOnlyModem), modem },
                 { QDBusObjectPath(VoiceModem), voiceModem } };
    }
};

class Voice : public QObject, protected QDBusContext
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.ModemManager1.Modem.Voice")

public:
    explicit Voice(const QString &log_path) : m_log_path(log_path) { }

public slots:
    QDBusObjectPath CreateCall(const QVariantMap &properties)
    {
        s_number = properties.value(QStringLiteral("number")).toString();
        // Recorded before any refusal, so a refused attempt leaves a line too. Number 123 gives
        // "CreateCall /org/freedesktop/ModemManager1/Modem/1 123".
        record(m_log_path, QStringLiteral("CreateCall %1 %2").arg(VoiceModem, s_number));
        // sendErrorReply also suppresses the normal reply, so the path returned below is not sent
        // after an error.
        if (s_mode == QLatin1String("refuse-create"))
            sendErrorReply(FailedError, QStringLiteral("cannot call ") + s_number);
        return QDBusObjectPath(Call);
    }

private:
    QString m_log_path;
};

class CallObject : public QObject, protected QDBusContext
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.ModemManager1.Call")

public:
    explicit CallObject(const QString &log_path) : m_log_path(log_path) { }

public slots:
    void Start()
    {
        record(m_log_path, QStringLiteral("Start ") + Call);
        if (s_mode == QLatin1String("refuse-start"))
            sendErrorReply(FailedError, QStringLiteral("no line for ") + s_number);
    }

private:
    QString m_log_path;
};

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    if (app.arguments().size() < 2 || app.arguments().size() > 3)
        return 2;
    // The program name is argument 0, so the mode is argument 2; value() gives an empty string
    // when it is absent, which matches no misbehaviour.
    s_mode = app.arguments().value(2);
    // Qt must know how to marshal both types before GetManagedObjects can be exported and
    // answered.
    qDBusRegisterMetaType<Interfaces>();
    qDBusRegisterMetaType<ManagedObjects>();
    const QString log_path = app.arguments().at(1);
    ObjectManager manager;
    Voice voice(log_path);
    CallObject call(log_path);
    QDBusConnection bus = QDBusConnection::systemBus();
    const auto exported = QDBusConnection::ExportAllSlots;
    // The service name is taken last, so a client that sees it appear finds all three objects in
    // place.
    if (!bus.registerObject(Root, &manager, exported)
        || !bus.registerObject(VoiceModem, &voice, exported)
        || !bus.registerObject(Call, &call, exported)
        || !bus.registerService(QStringLiteral("org.freedesktop.ModemManager1")))
        return 1;
    return app.exec();
}

#include "modemmanagerstandin.moc"
