#include "app/restwatcher.h"

#include <QApplication>
#include <QEvent>
#include <QWidget>

#include <algorithm>

#include <malloc.h>

namespace {

bool anyWindowVisible(const QWidgetList &windows)
{
    return std::any_of(windows.cbegin(), windows.cend(),
                       [](const QWidget *window) { return window->isVisible(); });
}

// A hidden window's pixels go only with its window system window: Wayland's
// buffers stay with the backing store for as long as it lives. Qt makes
// both anew when the window is next shown. QWidget::destroy() is protected;
// a subclass may name it for any widget.
struct WindowReleaser : QWidget
{
    static void release(QWidget *window)
    {
        void (QWidget::*destroyWindow)(bool, bool) = &WindowReleaser::destroy;
        (window->*destroyWindow)(true, true);
    }
};

void releaseWindows(const QWidgetList &windows)
{
    for (QWidget *window : windows) {
        if (window->testAttribute(Qt::WA_WState_Created))
            WindowReleaser::release(window);
    }
}

} // namespace

// Start-up itself may leave the program at rest with pictures it no longer needs.
RestWatcher::RestWatcher(QObject *parent) : QObject(parent)
{
    QCoreApplication::instance()->installEventFilter(this);
    checkSoon();
}

bool RestWatcher::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Hide && watched->isWidgetType()
        && static_cast<QWidget *>(watched)->isWindow())
        checkSoon();
    return false;
}

// One window is hidden just before another is shown, so the program is at
// rest only if nothing of it is on screen once that is done.
void RestWatcher::checkSoon()
{
    if (m_check_pending)
        return;
    m_check_pending = true;
    QMetaObject::invokeMethod(this, &RestWatcher::check, Qt::QueuedConnection);
}

void RestWatcher::check()
{
    m_check_pending = false;
    const QWidgetList windows = QApplication::topLevelWidgets();
    if (anyWindowVisible(windows))
        return;
    emit rested();
    releaseWindows(windows);
    malloc_trim(0);
}
