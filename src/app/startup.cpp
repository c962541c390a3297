#include "app/startup.h"

#include "app/diagnostics.h"
#include "app/lookandfeel.h"
#include "app/managedpointer.h"
#include "app/qtwritedialog.h"
#include "input/ocr.h"

#include <QApplication>
#include <QFile>

#include <algorithm>
#include <exception>
#include <fstream>

std::string to_forward_slashes(std::string path)
{
    std::replace(path.begin(), path.end(), '\\', '/');
    return path;
}

void test_managed_pointer()
{
    ManagedPointer<std::string> not_null(new std::string);
    ASSERT(not_null);
    ASSERT(not_null == true);
    ASSERT(not_null.get() != 0);
}

int start_launcher(int argc, char *argv[])
{
    QApplication application(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    std::ofstream(Diagnostics::TraceFileName, std::ios::out | std::ios::trunc);
    test_managed_pointer();

    const QString dataPath = Ocr::tessdata_folder() + QStringLiteral("/eng.traineddata");
    TRACE(dataPath.toStdString());
    ASSERT(QFile::exists(dataPath));
    Ocr::m_data_path = to_forward_slashes(argc > 0 ? argv[0] : "");

    install_look_and_feel(application);
    QtWriteDialog controller;
    application.installEventFilter(&controller);
    QCoreApplication::setApplicationName(QStringLiteral("Zintaro Free"));
    controller.setWindowTitle(QStringLiteral("Zintaro Free"));
    return application.exec();
}

int run_protected(const std::function<int()> &body)
{
    try {
        return body();
    } catch (const std::exception &exception) {
        std::ofstream("fatal_out.txt", std::ios::out | std::ios::trunc) << exception.what();
        return 1;
    }
}
