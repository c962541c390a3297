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

public slots:
    Q_SCRIPTABLE void ShowInputLayer();

signals:
    void input_layer_requested();
};

#endif // LAUNCHERSERVICE_H
