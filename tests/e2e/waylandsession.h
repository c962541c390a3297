#ifndef WAYLANDSESSION_H
#define WAYLANDSESSION_H

#include <QImage>
#include <QProcess>
#include <QProcessEnvironment>
#include <QSize>
#include <QString>

// A headless Wayland compositor of the test's own: Weston with its desktop
// shell, or sway (a wlroots compositor, with the layer-shell protocol).
// sway refuses to run as root, so it runs as nobody in a runtime folder of
// its own; clients of any user reach it through the socket's full path.
// Its headless output has no input device: a virtual pointer held for the
// whole session gives its seat a pointer before any client starts.
class WaylandSession
{
public:
    enum class Compositor { Weston, Sway };

    static constexpr int Deadline = 30000;

    WaylandSession(Compositor compositor, const QString &folder, const QSize &screen);
    ~WaylandSession();

    WaylandSession(const WaylandSession &) = delete;
    WaylandSession &operator=(const WaylandSession &) = delete;

    static QString program(Compositor compositor);
    bool isReady() const { return m_ready; }
    // What a Qt client needs to open its windows on this compositor.
    QProcessEnvironment clientEnvironment() const;
    QImage screenshot() const;
    // Replays the steps of the test's virtual pointer (sway only).
    bool point(const QByteArray &steps) const;

private:
    bool startWeston();
    bool startSway();
    bool waitForSocket();
    bool holdPointer();
    bool run(const QString &program, const QStringList &arguments,
             const QString &folder = QString()) const;

    Compositor m_compositor;
    QString m_folder;
    QSize m_screen;
    QString m_runtime;
    QString m_socket;
    QProcess m_server;
    QProcess m_held_pointer;
    bool m_ready = false;
};

#endif // WAYLANDSESSION_H
