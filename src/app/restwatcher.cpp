#include "app/restwatcher.h"

#include <QApplication>
#include <QBackingStore>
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

// The smallest store a platform accepts: the next showing grows it back to
// the window's size and repaints it whole, as it does after any resize.
void releasePixels(const QWidgetList &windows)
{
    for (QWidget *window : windows) {
        if (QBackingStore *store = window->backingStore())
            store->resize(QSize(1, 1));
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
    releasePixels(windows);
    malloc_trim(0);
}
