#include "platform/overlaysurface.h"

#include <LayerShellQt/Shell>
#include <LayerShellQt/Window>

#include <QGuiApplication>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <xcb/xcb.h>

#include <array>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

const char ShellVariable[] = "QT_WAYLAND_SHELL_INTEGRATION";

// Set by prepare() when the user had not chosen a shell: it must not reach
// the programs the launcher starts.
bool s_shell_chosen = false;

bool isPopup(const QWindow *window)
{
    return window->type() == Qt::Popup || window->type() == Qt::ToolTip;
}

bool isX11()
{
    return QGuiApplication::platformName() == QLatin1String("xcb");
}

xcb_atom_t atom(xcb_connection_t *connection, const char *name)
{
    const std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> reply(
            xcb_intern_atom_reply(connection,
                                  xcb_intern_atom(connection, 0, uint16_t(std::strlen(name)), name),
                                  nullptr),
            &std::free);
    return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
}

// A layer over the whole screen is no task to switch to: it stays out of
// taskbars and pagers, as a splash window does. The window manager drops
// the request whenever the window is hidden, and Qt adds its own states to
// those it finds on a window it is about to show: the request is written on
// the native window before each showing, and has reached the server when
// this returns.
void keepOffTaskbars(QWidget *window)
{
    const std::unique_ptr<xcb_connection_t, decltype(&xcb_disconnect)> connection(
            xcb_connect(nullptr, nullptr), &xcb_disconnect);
    if (xcb_connection_has_error(connection.get()))
        return;
    const std::array<xcb_atom_t, 2> states = { atom(connection.get(), "_NET_WM_STATE_SKIP_TASKBAR"),
                                               atom(connection.get(), "_NET_WM_STATE_SKIP_PAGER") };
    const xcb_atom_t property = atom(connection.get(), "_NET_WM_STATE");
    if (property == XCB_ATOM_NONE)
        return;
    std::free(xcb_request_check(
            connection.get(),
            xcb_change_property_checked(connection.get(), XCB_PROP_MODE_REPLACE,
                                        xcb_window_t(window->winId()), property, XCB_ATOM_ATOM, 32,
                                        uint32_t(states.size()), states.data())));
}

// Openbox will not size a splash window to the screen, and matchbox keeps
// a dialog, a window that stands for another, at the size it asked for:
// under X11 a window that covers the screen is a plain top-level window.
// The window manager draws a full-screen window with no frame.
void makeTopLevel(QWidget *window)
{
    const Qt::WindowFlags flags = window->windowFlags();
    if ((flags & Qt::WindowType_Mask) != Qt::Window)
        window->setWindowFlags((flags & ~Qt::WindowType_Mask) | Qt::Window);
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
// full-screen application: the window goes full screen, which window
// managers and compositors put above panels.
void OverlaySurface::showCovering(QWidget *window)
{
    if (isX11()) {
        makeTopLevel(window);
        keepOffTaskbars(window);
    }
    window->showFullScreen();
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
