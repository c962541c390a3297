#include "platform/overlaysurface.h"

#include <LayerShellQt/Shell>
#include <LayerShellQt/Window>

#include <QGuiApplication>
#include <QTimer>
#include <QWidget>
#include <QWindow>

namespace {

const char ShellVariable[] = "QT_WAYLAND_SHELL_INTEGRATION";

// Set by prepare() when the user had not chosen a shell: it must not reach
// the programs the launcher starts.
bool s_shell_chosen = false;

bool isPopup(const QWindow *window)
{
    return window->type() == Qt::Popup || window->type() == Qt::ToolTip;
}

} // namespace

// The layer-shell plugin fails to load where the compositor lacks the
// protocol; Qt then takes the next shell of the list.
void OverlaySurface::prepare()
{
    if (qEnvironmentVariableIsSet(ShellVariable))
        return;
    LayerShellQt::Shell::useLayerShell();
    qputenv(ShellVariable, qgetenv(ShellVariable) + ";xdg-shell");
    s_shell_chosen = true;
}

bool OverlaySurface::isWayland()
{
    return QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
}

// A maximised window keeps the desktop's panel above it and stays under a
// full-screen application: on Wayland, where the program cannot stack
// itself, the window goes full screen.
void OverlaySurface::showCovering(QWidget *window)
{
    if (isWayland())
        window->showFullScreen();
    else
        window->showMaximized();
}

OverlaySurface::OverlaySurface(QObject *parent) : QObject(parent)
{
    if (isWayland())
        qApp->installEventFilter(this);
    else
        forgetShellChoice();
}

OverlaySurface::~OverlaySurface()
{
    forgetShellChoice();
}

// A window takes its place among the layers when it is first mapped, right
// after its show event; Qt reads its shell choice then too, so once a
// window is up the choice can go.
bool OverlaySurface::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Show && watched->isWidgetType()) {
        const auto *widget = static_cast<QWidget *>(watched);
        if (widget->isWindow() && widget->windowHandle()) {
            lift(widget->windowHandle());
            QTimer::singleShot(0, this, &OverlaySurface::forgetShellChoice);
        }
    }
    return QObject::eventFilter(watched, event);
}

// Covers the whole screen with exclusive keyboard focus, under no panel's
// reserved edge; a tooltip or a menu stays where Qt placed it and takes no keys.
void OverlaySurface::lift(QWindow *window)
{
    LayerShellQt::Window *surface = LayerShellQt::Window::get(window);
    surface->setLayer(LayerShellQt::Window::LayerOverlay);
    surface->setScope(QStringLiteral("zintaro"));
    surface->setExclusiveZone(-1);
    if (isPopup(window)) {
        surface->setAnchors(LayerShellQt::Window::Anchors(LayerShellQt::Window::AnchorTop
                                                          | LayerShellQt::Window::AnchorLeft));
        surface->setMargins(QMargins(window->x(), window->y(), 0, 0));
        surface->setKeyboardInteractivity(LayerShellQt::Window::KeyboardInteractivityNone);
        return;
    }
    surface->setAnchors(LayerShellQt::Window::Anchors(
            LayerShellQt::Window::AnchorTop | LayerShellQt::Window::AnchorBottom
            | LayerShellQt::Window::AnchorLeft | LayerShellQt::Window::AnchorRight));
    surface->setKeyboardInteractivity(LayerShellQt::Window::KeyboardInteractivityExclusive);
}

void OverlaySurface::forgetShellChoice()
{
    if (!s_shell_chosen)
        return;
    qunsetenv(ShellVariable);
    s_shell_chosen = false;
}
