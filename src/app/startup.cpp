#include "app/startup.h"

#include "app/frontdoor.h"
#include "app/instancelock.h"
#include "app/launcherservice.h"
#include "app/lookandfeel.h"
#include "app/qtwritedialog.h"
#include "app/rasteronly.h"
#include "common/diagnostics.h"
#include "common/managedpointer.h"
#include "common/safefile.h"
#include "input/ocr.h"
#include "platform/overlaysurface.h"

#include <QApplication>
#include <QFile>

#include <exception>
#include <iostream>

namespace {

// Without the lock the program cannot tell whether it is alone; it runs as
// it would without a session bus.
void warnUnlocked(const InstanceLock &lock)
{
    std::cerr << "Zintaro: " << lock.problem() << "; not checking for another launcher"
              << std::endl;
}

void test_managed_pointer()
{
    ManagedPointer<std::string> not_null(new std::string);
    ASSERT(not_null);
    ASSERT(not_null == true);
    ASSERT(not_null.get() != 0);
}

// argv[0] may be a bare name found on the search path, or a link: the
// engine's data lies beside the real executable, as the system names it.
std::string programPath()
{
    return QFile::encodeName(QCoreApplication::applicationFilePath()).toStdString();
}

} // namespace

// Started by `zintaro`, or on its own: another start may have taken the
// lock since, and is then asked as any second start asks.
int startLauncher(int argc, char *argv[])
{
    InstanceLock lock;
    const int status = handOverIfRunning(argc, argv, lock);
    if (status >= 0)
        return status;
    RasterOnly rasterOnly;
    OverlaySurface::prepare();
    QApplication application(argc, argv);
    rasterOnly.watch(application);
    QApplication::setQuitOnLastWindowClosed(false);
    if (!lock.isHeld())
        warnUnlocked(lock);
    LauncherService::claimName();
    SafeFile::write(Diagnostics::TraceFileName, SafeFile::Mode::Truncate, std::string());
    test_managed_pointer();

    Ocr::m_data_path = Ocr::to_forward_slashes(programPath());
    const QString dataPath = Ocr::tessdataFolder() + QStringLiteral("/eng.traineddata");
    TRACE(dataPath.toStdString());
    ASSERT(QFile::exists(dataPath));

    installLookAndFeel(application);
    OverlaySurface overlay;
    QtWriteDialog controller;
    application.installEventFilter(&controller);
    QCoreApplication::setApplicationName(QStringLiteral("Zintaro Free"));
    controller.setWindowTitle(QStringLiteral("Zintaro Free"));
    return application.exec();
}

int runProtected(const std::function<int()> &body)
{
    try {
        return body();
    } catch (const std::exception &exception) {
        SafeFile::write(Diagnostics::FatalFileName, SafeFile::Mode::Truncate, exception.what());
        return 1;
    }
}
