#include "app/startup.h"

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
#include <QCoreApplication>
#include <QFile>

#include <cstring>
#include <exception>
#include <iostream>

namespace {

const char HelpText[] =
        "Usage: zintaro [--help | --version]\n"
        "\n"
        "A resident handwriting launcher. It starts without a window; a shake, the\n"
        "activation key (the digit key one) or running zintaro again opens the input\n"
        "layer, where a traced letter, capital or small, lists the applications and\n"
        "contacts whose names begin with it.\n"
        "\n"
        "It writes its diagnostics files (trace_out.txt, assert_out.txt,\n"
        "fatal_out.txt) and its snapshots in the folder it is started in.\n"
        "\n"
        "  --help     print this text and exit\n"
        "  --version  print the version and exit\n";

const char VersionText[] = "zintaro " ZINTARO_VERSION "\n";

// The answer to --help or --version, if asked; they start nothing, so they
// work where no display or bus is.
const char *commandLineAnswer(int argc, char *argv[])
{
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--help") == 0)
            return HelpText;
        if (std::strcmp(argv[i], "--version") == 0)
            return VersionText;
    }
    return nullptr;
}

int handOverToRunningLauncher(int argc, char *argv[], qint64 launcher)
{
    QCoreApplication application(argc, argv);
    const QString problem = LauncherService::askToShowInputLayer(launcher);
    if (problem.isEmpty())
        return 0;
    std::cerr << "Zintaro: " << problem.toLocal8Bit().constData() << std::endl;
    return 1;
}

// Without the lock the program cannot tell whether it is alone; it runs as
// it would without a session bus.
void warnUnlocked(const InstanceLock &lock)
{
    std::cerr << "Zintaro: " << lock.problem().toLocal8Bit().constData()
              << "; not checking for another launcher" << std::endl;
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

// A second start for the same user and display hands over to the running
// launcher before it touches any file the two may share, and before anything
// graphical: a desktop shortcut runs it dozens of times a day, and a
// platform plugin and its fonts would take longer than the request itself.
int startLauncher(int argc, char *argv[])
{
    if (const char *answer = commandLineAnswer(argc, argv)) {
        std::cout << answer << std::flush;
        return 0;
    }
    InstanceLock lock;
    const InstanceLock::Result locked = lock.take();
    if (locked == InstanceLock::Result::HeldByAnother)
        return handOverToRunningLauncher(argc, argv, lock.holder());
    RasterOnly rasterOnly;
    OverlaySurface::prepare();
    QApplication application(argc, argv);
    rasterOnly.watch(application);
    QApplication::setQuitOnLastWindowClosed(false);
    if (locked == InstanceLock::Result::Unavailable)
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
