#ifndef LAUNCHERSERVICE_H
#define LAUNCHERSERVICE_H

#include <QDBusContext>
#include <QObject>

#include <functional>

// A desktop has no accelerometer, and the activation key only reaches a
// window of the program. This session-bus object lets a desktop shortcut
// open the input layer as a shake does; LauncherRequest is how a second
// start asks it.
class LauncherService : public QObject, protected QDBusContext
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.zintaro.Zintaro")

public:
    // Opens the input layer, or says why it may not.
    using Opener = std::function<QString()>;

    explicit LauncherService(Opener open, QObject *parent = nullptr);

    // The launcher queues for the name: a process that holds it and never
    // answers cannot keep the launcher from running, and the name passes to
    // the launcher once that process is gone.
    static void claimName();

public slots:
    Q_SCRIPTABLE void ShowInputLayer();
    // The same for a caller that waits only until the deadline, in
    // milliseconds of the system's monotonic clock: a launcher that was
    // stopped or busy does not open its layer long after the caller gave up.
    Q_SCRIPTABLE void ShowInputLayerBefore(qlonglong deadline);

private:
    void answer(const QString &refusal);

    Opener m_open;
};

#endif // LAUNCHERSERVICE_H
