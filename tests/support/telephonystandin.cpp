// Answers the telephony service's call request on the system bus, so that a
// contact's call command can run for real: every CreateWith call appends
// "<number>\t<uint>" to the file named by the first argument.

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusObjectPath>
#include <QFile>
#include <QObject>

class TelephonyStandIn : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "com.nokia.csd.Call")

public:
    explicit TelephonyStandIn(const QString &log_path) : m_log_path(log_path) { }

public slots:
    QDBusObjectPath CreateWith(const QString &number, uint flags)
    {
        QFile log(m_log_path);
        if (log.open(QIODevice::WriteOnly | QIODevice::Append))
            log.write(number.toUtf8() + '\t' + QByteArray::number(flags) + '\n');
        return QDBusObjectPath(QStringLiteral("/com/nokia/csd/call/1"));
    }

private:
    QString m_log_path;
};

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    if (app.arguments().size() != 2)
        return 2;
    TelephonyStandIn service(app.arguments().at(1));
    QDBusConnection bus = QDBusConnection::systemBus();
    if (!bus.registerObject(QStringLiteral("/com/nokia/csd/call"), &service,
                            QDBusConnection::ExportAllSlots)
        || !bus.registerService(QStringLiteral("com.nokia.csd.Call")))
        return 1;
    return app.exec();
}

#include "telephonystandin.moc"
