/*
 * Checks what RasterOnly leaves in the Qt attribute and the decoration variable around a program's
 * first window. The same executable plays two parts: with ChildCase::EnvName set, main shows one
 * window and prints a single line, otherwise it runs the test table. Each row gives a child
 * process its environment and compares that printed line.
 */
#include "app/rasteronly.h"
#include "testmain.h"

#include <QWidget>

#include <iostream>

namespace {

const char Decorations[] = "QT_WAYLAND_DISABLE_WINDOWDECORATION";

QByteArray hint()
{
    // The word "unset" keeps a missing variable apart from an empty one, since qgetenv returns an
    // empty array for both.
    return qEnvironmentVariableIsSet(Decorations) ? qgetenv(Decorations) : QByteArray("unset");
}

// What Qt is told before the application exists and what a program started
// after the first window would inherit, as "attribute hint-before hint-after".
int showFirstWindow(int argc, char *argv[])
{
    RasterOnly rasterOnly;
    // Read after RasterOnly is constructed but before QApplication, so it shows the value Qt
    // starts with; the second reading follows the first window's events.
    const QByteArray before = hint();
    QApplication application(argc, argv);
    rasterOnly.watch(application);
    QWidget window;
    window.show();
    QCoreApplication::processEvents();
    std::cout << QCoreApplication::testAttribute(Qt::AA_ForceRasterWidgets) << ' '
              << before.constData() << ' ' << hint().constData() << std::endl;
    return 0;
}

} // namespace

class TestRasterOnly : public QObject
{
    Q_OBJECT

private slots:
    void firstWindow_data()
    {
        QTest::addColumn<QString>("variable");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QByteArray>("expected");
        // "1 1 unset" means raster widgets forced, the variable 1 before the application, and gone
        // after the window.
        QTest::newRow("left to the program") << QString() << QString() << QByteArray("1 1 unset");
        QTest::newRow("GL integration named for X11") << "QT_XCB_GL_INTEGRATION"
                                                      << "xcb_glx" << QByteArray("0 unset unset");
        QTest::newRow("buffer integration named for Wayland")
                << "QT_WAYLAND_CLIENT_BUFFER_INTEGRATION"
                << "wayland-egl" << QByteArray("0 unset unset");
        QTest::newRow("decorations chosen by the user")
                << Decorations << "0" << QByteArray("1 0 0");
    }

    void firstWindow()
    {
        QFETCH(QString, variable);
        QFETCH(QString, value);
        QFETCH(QByteArray, expected);
        // Starts empty rather than as a copy of this process's environment, so it holds at most
        // the row's variable.
        QProcessEnvironment environment;
        if (!variable.isEmpty())
            environment.insert(variable, value);
        const ChildCase::Result child =
                ChildCase::run(QStringLiteral("first window"), QDir::currentPath(), environment);
        QCOMPARE(child.exitCode, 0);
        QCOMPARE(child.out.trimmed(), expected);
    }
};

// The case runs before any application object exists, as start-up does.
int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsSet(ChildCase::EnvName))
        return showFirstWindow(argc, argv);
    QTemporaryDir root;
    TestMain::isolate(root.path());
    QApplication application(argc, argv);
    TestRasterOnly test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_rasteronly.moc"
