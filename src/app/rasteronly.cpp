#include "app/rasteronly.h"

#include <QCoreApplication>
#include <QEvent>

#include <algorithm>
#include <iterator>

namespace {

// How a user picks Qt's GL integration on X11 and on Wayland.
const char *const OpenGlChoices[] = { "QT_XCB_GL_INTEGRATION",
                                      "QT_WAYLAND_CLIENT_BUFFER_INTEGRATION" };

// To learn whether it may draw window decorations, Qt 5's Wayland plugin
// loads its client buffer integration, and with it EGL, unless this says
// not to. It reads it once, when it shows its first window.
const char WaylandDecorations[] = "QT_WAYLAND_DISABLE_WINDOWDECORATION";

bool userChoseOpenGl()
{
    return std::any_of(std::cbegin(OpenGlChoices), std::cend(OpenGlChoices),
                       [](const char *name) { return qEnvironmentVariableIsSet(name); });
}

} // namespace

RasterOnly::RasterOnly()
{
    if (userChoseOpenGl())
        return;
    // Raster surfaces are what no platform plugin asks a GL integration for.
    QCoreApplication::setAttribute(Qt::AA_ForceRasterWidgets);
    if (qEnvironmentVariableIsSet(WaylandDecorations))
        return;
    qputenv(WaylandDecorations, "1");
    m_added_hint = true;
}

void RasterOnly::watch(QCoreApplication &application)
{
    if (m_added_hint)
        application.installEventFilter(this);
}

// A window hears of its showing before the platform shows it, so the hint
// goes when the event loop next turns.
bool RasterOnly::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Show && watched->isWindowType()) {
        QCoreApplication::instance()->removeEventFilter(this);
        QMetaObject::invokeMethod(
                this, [] { qunsetenv(WaylandDecorations); }, Qt::QueuedConnection);
    }
    return false;
}
