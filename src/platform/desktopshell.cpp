/*
 * Sends the shell its request as a broadcast session bus signal, with no reply awaited.
 */
#include "platform/desktopshell.h"

#include <QDBusConnection>
#include <QDBusMessage>

void DesktopShell::leaveApplicationView() const
{
    QDBusConnection::sessionBus().send(QDBusMessage::createSignal(
            QStringLiteral("/"), QStringLiteral("com.nokia.hildon_desktop"),
            QStringLiteral("exit_app_view")));
}
