#ifndef OVERLAYSURFACE_H
#define OVERLAYSURFACE_H

#include <QObject>

class QWidget;
class QWindow;

// Keeps the program's windows above everything else on screen. Under X11
// the window manager stacks a window as it asks: the windows that cover the
// screen ask for full screen, as plain top-level windows. A Wayland client
// cannot raise itself: where the compositor offers the layer-shell protocol
// (wlroots compositors, KWin) each window becomes a surface of the overlay
// layer, over panels and full-screen applications; elsewhere (Weston's
// desktop shell, Mutter) the windows that cover the screen go full screen,
// which such compositors stack above a full-screen application.
class OverlaySurface : public QObject
{
    Q_OBJECT

public:
    // Must run before the application object exists: Qt picks the kind of
    // its Wayland surfaces when it connects.
    static void prepare();
    static bool isWayland();
    // Shows a hidden window over the whole screen.
    static void showCovering(QWidget *window);

    // Watches every window of the application from now on.
    explicit OverlaySurface(QObject *parent = nullptr);
    ~OverlaySurface() override;

    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    static void lift(QWindow *window);
    static void forgetShellChoice();
};

#endif // OVERLAYSURFACE_H
