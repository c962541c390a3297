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

// A picture of the screen or of the canvas is a megabyte or more. The C
// library keeps a freed block that size for later, in the heap of whichever
// thread took it: Qt's X11 event thread takes the screen's, and no trim gives
// back the top of a thread's heap. Blocks this size get pages of their own,
// which go back the moment they are freed.
constexpr int PictureSize = 1 << 20;

} // namespace

// Start-up itself may leave the program at rest with pictures it no longer needs.
RestWatcher::RestWatcher(QObject *parent) : QObject(parent)
{
    mallopt(M_MMAP_THRESHOLD, PictureSize);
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
