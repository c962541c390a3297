#ifndef LAUNCHERSERVICE_H
#define LAUNCHERSERVICE_H

#include <QObject>

// A desktop has no accelerometer, and the activation key only reaches a
// window of the program. This session-bus object lets a desktop shortcut
// open the input layer as a shake does.
class LauncherService : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.zintaro.Zintaro")

public:
    static constexpr const char *ServiceName = "org.zintaro.Zintaro";
    static constexpr const char *ObjectPath = "/Zintaro";

    explicit LauncherService(QObject *parent = nullptr);

    // One launcher per session: start-up requests the bus name before it
    // touches any file. True only when another process already holds it;
    // without a session bus the launcher runs on its own as ever.
    static bool anotherInstanceRuns();
    // Asks the launcher that holds the name to open its input layer. It
    // answers once its event loop runs, which may take a while after it
    // took the name.
    static bool askToShowInputLayer();

public slots:
    Q_SCRIPTABLE void ShowInputLayer();

signals:
    void inputLayerRequested();
};

#endif // LAUNCHERSERVICE_H
