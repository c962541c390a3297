#include "platform/overlaysurface.h"

#include <LayerShellQt/Shell>
#include <LayerShellQt/Window>

#include <QDeadlineTimer>
#include <QGuiApplication>
#include <QScreen>
#include <QThread>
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

// WM_STATE as the window manager keeps it on a window it manages.
constexpr uint32_t NormalState = 1;
constexpr uint32_t IconicState = 3;
// How long the window manager may take to let go of a hidden window. Every
// one lets go of a window it showed, soon; of an iconified one only some do
// (icewm, xfwm4), while others keep it iconified until it is shown again
// (fluxbox, matchbox), so those are not waited for long.
constexpr int ReleaseDeadlineMs = 500;
constexpr int IconicReleaseDeadlineMs = 100;
constexpr int ReleasePollMs = 2;

template<typename Reply>
using ReplyPointer = std::unique_ptr<Reply, decltype(&std::free)>;

xcb_atom_t atom(xcb_connection_t *connection, const char *name)
{
    const ReplyPointer<xcb_intern_atom_reply_t> reply(
            xcb_intern_atom_reply(connection,
                                  xcb_intern_atom(connection, 0, uint16_t(std::strlen(name)), name),
                                  nullptr),
            &std::free);
    return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
}

// 0 (withdrawn) where the window manager keeps no state on the window.
uint32_t wmStateOf(xcb_connection_t *connection, xcb_window_t window, xcb_atom_t wmState)
{
    const ReplyPointer<xcb_get_property_reply_t> reply(
            xcb_get_property_reply(connection,
                                   xcb_get_property(connection, 0, window, wmState, wmState, 0, 1),
                                   nullptr),
            &std::free);
    if (!reply || xcb_get_property_value_length(reply.get()) < int(sizeof(uint32_t)))
        return 0;
    return *static_cast<const uint32_t *>(xcb_get_property_value(reply.get()));
}

// A window hidden and shown again at once, as the layer is when it comes
// back in front, is asked for again before the window manager has let go of
// it; letting go, the window manager clears the states written for the next
// showing, and the window comes back framed, under the panel. As X asks of
// its clients, this waits until the window manager has let go, which it
// tells by clearing WM_STATE.
void awaitRelease(xcb_connection_t *connection, xcb_window_t window)
{
    const xcb_atom_t wmState = atom(connection, "WM_STATE");
    const uint32_t state = wmStateOf(connection, window, wmState);
    if (state != NormalState && state != IconicState)
        return;
    const QDeadlineTimer deadline(state == NormalState ? ReleaseDeadlineMs
                                                       : IconicReleaseDeadlineMs);
    while (wmStateOf(connection, window, wmState) == state && !deadline.hasExpired())
        QThread::msleep(ReleasePollMs);
}

// A layer over the whole screen is no task to switch to: it stays out of
// taskbars and pagers, as a splash window does. The window manager drops
// the request whenever the window is hidden, and Qt adds its own states to
// those it finds on a window it is about to show: the request is written on
// the native window before each showing, and has reached the server when
// this returns.
void keepOffTaskbars(xcb_connection_t *connection, xcb_window_t window)
{
    const std::array<xcb_atom_t, 2> states = { atom(connection, "_NET_WM_STATE_SKIP_TASKBAR"),
                                               atom(connection, "_NET_WM_STATE_SKIP_PAGER") };
    const xcb_atom_t property = atom(connection, "_NET_WM_STATE");
    if (property == XCB_ATOM_NONE)
        return;
    std::free(
            xcb_request_check(connection,
                              xcb_change_property_checked(connection, XCB_PROP_MODE_REPLACE, window,
                                                          property, XCB_ATOM_ATOM, 32,
                                                          uint32_t(states.size()), states.data())));
}

// Placed over the screen before it is first painted: a dialog would be
// centred on it, painted there, and moved.
void placeOverScreen(QWidget *window)
{
    window->setGeometry(window->screen()->geometry());
}

// Readies the native window for the window manager, on a connection of its
// own: Qt's is not ours to use.
void prepareShowing(QWidget *window)
{
    const std::unique_ptr<xcb_connection_t, decltype(&xcb_disconnect)> connection(
            xcb_connect(nullptr, nullptr), &xcb_disconnect);
    if (xcb_connection_has_error(connection.get()))
        return;
    const auto native = xcb_window_t(window->winId());
    awaitRelease(connection.get(), native);
    keepOffTaskbars(connection.get(), native);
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
        placeOverScreen(window);
        prepareShowing(window);
    } else if (!isWayland()) {
        placeOverScreen(window);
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
