#ifndef DIALER_H
#define DIALER_H

#include <QDBusConnection>
#include <QObject>
#include <QString>

#include <functional>
#include <string>

class QDBusMessage;
class SchemeHandler;

// Places a contact's call through what the system has at the moment of the
// call: the phone's call service, else the desktop's application for tel:
// addresses, else ModemManager's voice calls. Whatever fails, and having
// none of them, is reported: a call never fails in silence.
class Dialer : public QObject
{
    Q_OBJECT

public:
    // Starts a command as the launcher starts every entry, or says why it
    // could not.
    using Launch = std::function<bool(const std::string &command, std::string *failure)>;

    explicit Dialer(Launch launch, const QDBusConnection &bus = QDBusConnection::systemBus(),
                    QObject *parent = nullptr);

    // tel: and the number, percent-encoded: whatever the number holds, the
    // handler receives that number and nothing beside it.
    static std::string telUrl(const std::string &number);
    // The phone's own command for the number: its call service's request,
    // sent by the bus's command-line tool.
    static std::string phoneServiceCommand(const std::string &number);

    // The tel: handler is the one the catalogue found among the desktop's
    // files; it is used where the phone has no call service.
    void call(const std::string &number, const SchemeHandler &tel_handler);

signals:
    void failed(const QString &reason);

private:
    bool hasService(const QString &service) const;
    void start(const std::string &command);
    void callThroughModemManager(const QString &number);
    void createCall(const QDBusMessage &objects, const QString &number);
    void startCall(const QDBusMessage &created);
    void whenAnswered(const QDBusMessage &request,
                      const std::function<void(const QDBusMessage &)> &next);
    void fail(const QString &reason, const QString &traced = QString());

    Launch m_launch;
    QDBusConnection m_bus;
};

#endif // DIALER_H
