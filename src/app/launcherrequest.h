#ifndef LAUNCHERREQUEST_H
#define LAUNCHERREQUEST_H

#include <string>

// A second start's request to the launcher running for this user and
// display: open the input layer. It goes over the session bus to that
// launcher's own connection, checked to be the process holding the lock,
// and waits at most AnswerDeadline. A desktop shortcut makes it dozens of
// times a day, so it is made through the bus's own C library, with nothing
// of Qt to load.
class LauncherRequest
{
public:
    // Where the launcher serves requests.
    static constexpr const char *ServiceName = "org.zintaro.Zintaro";
    static constexpr const char *ObjectPath = "/Zintaro";
    static constexpr const char *RefusedError = "org.zintaro.Zintaro.Error.Refused";
    // How long a second start waits for the running launcher's answer.
    static constexpr int AnswerDeadline = 5000;

    // Asks the launcher with the given process id to open its input layer.
    // Empty once it has opened; otherwise what happened, for the user.
    static std::string showInputLayer(long long launcher);
};

#endif // LAUNCHERREQUEST_H
