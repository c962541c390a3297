#ifndef DESKTOPCONTACTS_H
#define DESKTOPCONTACTS_H

#include "privatebus.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QTest>
#include <QProcess>
#include <QStringList>

#include <csignal>
#include <memory>

// The desktop's contact store, evolution-data-server as Debian ships it, on a
// private session bus that starts it on demand, with the test's own home and
// data folders; contacts are written through the store's own client library
// (contactstore.py), as the Contacts application writes them.
class DesktopContacts
{
public:
    static constexpr int Deadline = 60000;

    // On a private bus of its own, with a home of its own; or on the session
    // bus at the address, whose daemon must run in storeEnvironment().
    explicit DesktopContacts(const QString &address = QString())
        : m_environment(address.isEmpty() ? ownHome(m_home.path()) : storeEnvironment())
        , m_bus(address.isEmpty() ? std::make_unique<PrivateBus>(QString(), m_environment)
                                  : nullptr)
        , m_address(address.isEmpty() ? QString::fromLatin1(m_bus->address()) : address)
    {
    }

    ~DesktopContacts() { QDBusConnection::disconnectFromBus(connectionName()); }

    DesktopContacts(const DesktopContacts &) = delete;
    DesktopContacts &operator=(const DesktopContacts &) = delete;

    static bool isInstalled()
    {
        return QFile::exists(QStringLiteral("/usr/libexec/evolution-source-registry"))
                && QProcess::execute(QStringLiteral("/usr/bin/python3"),
                                     { QStringLiteral("-c"),
                                       QStringLiteral("import gi; gi.require_version('EBook', "
                                                      "'1.2')") })
                == 0;
    }

    bool isRunning() const { return !m_address.isEmpty(); }
    // Where the store keeps its data, for another bus to start it there.
    QProcessEnvironment environment() const { return m_environment; }
    QString address() const { return m_address; }
    QDBusConnection connection() const
    {
        return QDBusConnection::connectToBus(address(), connectionName());
    }

    // The new contact's UID, or an empty string.
    QString add(const QString &name, const QStringList &numbers, const QString &book = QString())
    {
        QStringList arguments { QStringLiteral("add") };
        if (!book.isEmpty())
            arguments << QStringLiteral("--book") << book;
        QString uid;
        run(arguments << name << numbers, &uid);
        return uid;
    }
    QString addBook(const QString &name, bool enabled)
    {
        QString uid;
        run({ QStringLiteral("book"), name,
              enabled ? QStringLiteral("enabled") : QStringLiteral("disabled") },
            &uid);
        return uid;
    }
    bool setEnabled(const QString &book, bool enabled)
    {
        return run({ QStringLiteral("switch"), book,
                     enabled ? QStringLiteral("enabled") : QStringLiteral("disabled") });
    }
    bool addMany(int count) { return run({ QStringLiteral("bulk"), QString::number(count) }); }
    bool setNumber(const QString &uid, const QString &number)
    {
        return run({ QStringLiteral("number"), uid, number });
    }
    bool remove(const QString &uid) { return run({ QStringLiteral("remove"), uid }); }

    // Ends the store's processes, as a crash or an upgrade does; the bus
    // starts them again at the next call.
    bool stop()
    {
        QDBusConnectionInterface *bus = connection().interface();
        for (const char *name : { "org.gnome.evolution.dataserver.AddressBook10",
                                  "org.gnome.evolution.dataserver.Sources5" }) {
            const uint pid = bus->servicePid(QString::fromLatin1(name)).value();
            if (pid > 0)
                ::kill(pid_t(pid), SIGTERM);
        }
        return QTest::qWaitFor(
                [bus] {
                    return !bus
                                    ->isServiceRegistered(QStringLiteral(
                                            "org.gnome.evolution.dataserver.AddressBook10"))
                                    .value()
                            && !bus
                                        ->isServiceRegistered(QStringLiteral(
                                                "org.gnome.evolution.dataserver.Sources5"))
                                        .value();
                },
                Deadline);
    }

    // The store's services as the system has them, for a bus of the given
    // folder, the registry starting only after the given seconds, as on a
    // phone just switched on.
    static bool writeSlowServices(const QString &folder, int seconds)
    {
        for (const char *name : { "Sources5", "AddressBook10" }) {
            const QString service = QStringLiteral("org.gnome.evolution.dataserver.")
                    + QString::fromLatin1(name) + QStringLiteral(".service");
            QFile original(QStringLiteral("/usr/share/dbus-1/services/") + service);
            if (!original.open(QIODevice::ReadOnly))
                return false;
            QByteArray content = original.readAll();
            if (qstrcmp(name, "Sources5") == 0)
                content.replace("Exec=",
                                "Exec=/bin/sh -c 'sleep " + QByteArray::number(seconds)
                                        + "; exec \"$0\"' ");
            QFile copy(folder + QLatin1Char('/') + service);
            if (!copy.open(QIODevice::WriteOnly) || copy.write(content) != content.size())
                return false;
        }
        return true;
    }

    // The store reads its schemas from the system's data folders; what it
    // writes goes to the test's own home and data folders.
    static QProcessEnvironment storeEnvironment()
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("XDG_DATA_DIRS"),
                           QStringLiteral("/usr/local/share:/usr/share"));
        environment.remove(QStringLiteral("XDG_CONFIG_DIRS"));
        return environment;
    }

private:
    static QProcessEnvironment ownHome(const QString &home)
    {
        QProcessEnvironment environment = storeEnvironment();
        environment.insert(QStringLiteral("HOME"), home);
        for (const char *name : { "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME" })
            environment.insert(QString::fromLatin1(name),
                               home + QLatin1Char('/') + QString::fromLatin1(name).toLower());
        return environment;
    }

    QString connectionName() const { return QStringLiteral("desktop-contacts-") + address(); }

    // What it printed, trimmed, in output.
    bool run(const QStringList &arguments, QString *output = nullptr)
    {
        QProcess helper;
        QProcessEnvironment environment = m_environment;
        environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), address());
        helper.setProcessEnvironment(environment);
        helper.start(QStringLiteral("/usr/bin/python3"),
                     QStringList { QStringLiteral(ZINTARO_CONTACT_STORE_SCRIPT) } << arguments);
        if (!helper.waitForFinished(Deadline) || helper.exitStatus() != QProcess::NormalExit
            || helper.exitCode() != 0) {
            qWarning("contactstore.py: %s", helper.readAllStandardError().constData());
            return false;
        }
        if (output)
            *output = QString::fromUtf8(helper.readAllStandardOutput()).trimmed();
        return true;
    }

    QTemporaryDir m_home;
    QProcessEnvironment m_environment;
    std::unique_ptr<PrivateBus> m_bus;
    QString m_address;
};

#endif // DESKTOPCONTACTS_H
