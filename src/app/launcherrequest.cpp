#include "app/launcherrequest.h"

#include <dbus/dbus.h>

#include <algorithm>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

constexpr int RetryPause = 100;
// The launcher's timers may fire up to 5 % early: the caller waits this much
// longer than the launcher may take the request, so that an answer given in
// time is never missed and a request taken too late is always refused.
constexpr int AnswerGrace = 500;

const char BusService[] = "org.freedesktop.DBus";
const char BusPath[] = "/org/freedesktop/DBus";
const char NameHasNoOwner[] = "org.freedesktop.DBus.Error.NameHasNoOwner";

// Milliseconds of the system's monotonic clock, the clock of the launcher's
// deadlines.
long long monotonicMs()
{
    timespec now = {};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    return now.tv_sec * 1000LL + now.tv_nsec / 1000000;
}

struct Deadlines
{
    long long last = monotonicMs() + LauncherRequest::AnswerDeadline - AnswerGrace;
    long long end = monotonicMs() + LauncherRequest::AnswerDeadline;

    int remaining() const { return int(std::max(1LL, end - monotonicMs())); }
};

using Message = std::unique_ptr<DBusMessage, decltype(&dbus_message_unref)>;

// A reply, an error (its name and text), or neither: no answer yet from the
// launcher's connection.
struct Reply
{
    Message message { nullptr, &dbus_message_unref };
    std::string error;
    std::string text;

    bool isAnswer() const { return message != nullptr; }
};

Reply call(DBusConnection *bus, DBusMessage *request, const Deadlines &deadlines)
{
    DBusError error;
    dbus_error_init(&error);
    Reply reply;
    reply.message.reset(
            dbus_connection_send_with_reply_and_block(bus, request, deadlines.remaining(), &error));
    dbus_message_unref(request);
    if (dbus_error_is_set(&error)) {
        reply.error = error.name;
        reply.text = error.message ? error.message : "";
        dbus_error_free(&error);
    }
    return reply;
}

Reply callBus(DBusConnection *bus, const char *method, const std::string &name,
              const Deadlines &deadlines)
{
    DBusMessage *request = dbus_message_new_method_call(BusService, BusPath, BusService, method);
    const char *argument = name.c_str();
    dbus_message_append_args(request, DBUS_TYPE_STRING, &argument, DBUS_TYPE_INVALID);
    return call(bus, request, deadlines);
}

// The launcher takes its lock before the name, and its object only exists
// once the controller does: until then the bus answers that it knows
// neither, or the launcher is on none of the name's connections yet.
bool notYetServed(const Reply &reply)
{
    return (!reply.isAnswer() && reply.error.empty()) || reply.error == NameHasNoOwner
            || reply.error == DBUS_ERROR_UNKNOWN_OBJECT
            || reply.error == DBUS_ERROR_UNKNOWN_INTERFACE
            || reply.error == DBUS_ERROR_UNKNOWN_METHOD;
}

std::vector<std::string> connectionsOf(const Reply &owners)
{
    char **names = nullptr;
    int count = 0;
    std::vector<std::string> connections;
    if (dbus_message_get_args(owners.message.get(), nullptr, DBUS_TYPE_ARRAY, DBUS_TYPE_STRING,
                              &names, &count, DBUS_TYPE_INVALID)) {
        connections.assign(names, names + count);
        dbus_free_string_array(names);
    }
    return connections;
}

long long processOf(const Reply &reply)
{
    dbus_uint32_t pid = 0;
    return reply.isAnswer()
                    && dbus_message_get_args(reply.message.get(), nullptr, DBUS_TYPE_UINT32, &pid,
                                             DBUS_TYPE_INVALID)
            ? pid
            : 0;
}

Reply showInputLayerBefore(DBusConnection *bus, const std::string &connection,
                           const Deadlines &deadlines)
{
    DBusMessage *request =
            dbus_message_new_method_call(connection.c_str(), LauncherRequest::ObjectPath,
                                         LauncherRequest::ServiceName, "ShowInputLayerBefore");
    const dbus_int64_t last = deadlines.last;
    dbus_message_append_args(request, DBUS_TYPE_INT64, &last, DBUS_TYPE_INVALID);
    return call(bus, request, deadlines);
}

// The request goes to the launcher's own connection, never to whoever else
// may hold the name. Two displays of one user may share the session bus,
// each with a launcher of its own: the one of this display is the owner of
// the name or queued for it. Until it is on one of those connections, the
// answer is empty, with the process that owns the name.
Reply askOnce(DBusConnection *bus, long long launcher, const Deadlines &deadlines,
              long long *name_owner)
{
    Reply owners = callBus(bus, "ListQueuedOwners", LauncherRequest::ServiceName, deadlines);
    if (!owners.isAnswer())
        return owners;
    const std::vector<std::string> connections = connectionsOf(owners);
    for (const std::string &connection : connections) {
        const long long process =
                processOf(callBus(bus, "GetConnectionUnixProcessID", connection, deadlines));
        if (process > 0 && process == launcher)
            return showInputLayerBefore(bus, connection, deadlines);
        if (connection == connections.front())
            *name_owner = process;
    }
    return Reply();
}

std::string explain(const Reply &reply, long long launcher, long long name_owner)
{
    const std::string running =
            "the launcher running here (process " + std::to_string(launcher) + ")";
    if (!reply.isAnswer() && reply.error.empty() && name_owner > 0)
        return "process " + std::to_string(name_owner) + " holds the name "
                + LauncherRequest::ServiceName + " on the session bus, so " + running
                + " cannot be asked";
    if (reply.error == LauncherRequest::RefusedError)
        return "the input layer did not open: " + reply.text;
    if (reply.error == NameHasNoOwner)
        return running
                + " is not on this session bus, so it cannot be asked to open its input "
                  "layer";
    return running + " did not answer within "
            + std::to_string(LauncherRequest::AnswerDeadline / 1000)
            + " seconds; it will not open its input layer for this request";
}

struct BusConnection
{
    BusConnection()
    {
        DBusError error;
        dbus_error_init(&error);
        bus = dbus_bus_get_private(DBUS_BUS_SESSION, &error);
        dbus_error_free(&error);
        if (bus)
            dbus_connection_set_exit_on_disconnect(bus, false);
    }
    ~BusConnection()
    {
        if (!bus)
            return;
        dbus_connection_close(bus);
        dbus_connection_unref(bus);
    }
    BusConnection(const BusConnection &) = delete;
    BusConnection &operator=(const BusConnection &) = delete;

    DBusConnection *bus = nullptr;
};

} // namespace

std::string LauncherRequest::showInputLayer(long long launcher)
{
    const BusConnection connection;
    if (!connection.bus)
        return "a launcher already runs here (process " + std::to_string(launcher)
                + "), and without a session bus it cannot be asked to open its input layer";
    const Deadlines deadlines;
    long long name_owner = 0;
    Reply reply = askOnce(connection.bus, launcher, deadlines, &name_owner);
    while (notYetServed(reply) && monotonicMs() < deadlines.last) {
        ::usleep(RetryPause * 1000);
        reply = askOnce(connection.bus, launcher, deadlines, &name_owner);
    }
    return reply.isAnswer() ? std::string() : explain(reply, launcher, name_owner);
}
