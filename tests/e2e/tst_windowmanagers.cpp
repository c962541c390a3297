#include "testmain.h"

#include "app/lookandfeel.h"
#include "launcherdisplay.h"
#include "testfiles.h"

#include <QDir>
#include <QImage>
#include <QProcess>
#include <QScopeGuard>

Q_DECLARE_METATYPE(LauncherDisplay::WindowManager)

namespace {

using WindowManager = LauncherDisplay::WindowManager;

const QString InputLayer = LauncherDisplay::InputLayerTitle;
const QString Chooser = LauncherDisplay::ChooserTitle;
const QString CoverTitle = QStringLiteral("Covering");
// A window manager settles a window it maps within moments.
constexpr int SettleDeadline = 10000;

// Empty once the window covers the whole screen with nothing drawn over it;
// else what is wrong, for a message.
QString coverProblem(const LauncherDisplay &display, const QString &window)
{
    QString problem;
    LauncherDisplay::pollUntil(
            [&] {
                const QRect area = display.geometry(window);
                const QStringList over = display.windowsOver(window);
                if (area != LauncherDisplay::screen())
                    problem = QStringLiteral("it covers %1x%2 at %3,%4")
                                      .arg(area.width())
                                      .arg(area.height())
                                      .arg(area.x())
                                      .arg(area.y());
                else if (!over.isEmpty())
                    problem = QStringLiteral("under ") + over.join(QStringLiteral("; "));
                else
                    problem.clear();
                return problem.isEmpty();
            },
            SettleDeadline);
    return problem;
}

} // namespace

// The input layer and the chooser cover the whole screen under the window
// managers of common desktops, each started as a desktop has it: in front of
// its panel, without a frame, out of its list of tasks, the layer showing
// the screen lined up under it. ZINTARO_SCREENSHOTS names a folder that
// keeps a picture of each.
class TestWindowManagers : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void layerAndChooserCoverTheScreen_data();
    void layerAndChooserCoverTheScreen();

private:
    QImage stillScreen(const LauncherDisplay &display) const;
    QImage keepScreen(const LauncherDisplay &display, const QString &name) const;
    QString folder(const QString &name) const { return QDir::current().filePath(name); }
};

void TestWindowManagers::initTestCase()
{
    for (const char *tool :
         { "Xvfb", "openbox", "fluxbox", "matchbox-window-manager", "xfwm4", "icewm", "xdotool",
           "xprop", "xwininfo", "xmessage", "import", "display", "dbus-daemon" })
        if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty())
            QFAIL(qPrintable(QStringLiteral("missing tool: ") + QString::fromLatin1(tool)));
    QVERIFY(TestFiles::writeFile(folder("applications/t-tiller.desktop"),
                                 "[Desktop Entry]\nName=Tiller\nExec=true\nType=Application\n"));
    QVERIFY(QDir().mkpath(folder("contacts")));
    // The mirrors that find the layer's buttons read the same catalogue
    // and use the same look.
    qputenv("ZINTARO_APPLICATIONS_DIR", folder("applications").toLocal8Bit());
    qputenv("ZINTARO_CONTACTS_DIR", folder("contacts").toLocal8Bit());
    installLookAndFeel(*qApp);
}

// Openbox refuses to size a splash window to the screen, matchbox a dialog;
// fluxbox and IceWM keep their panel over a maximised window. Matchbox keeps
// no state of a window but full screen, and lists no tasks.
void TestWindowManagers::layerAndChooserCoverTheScreen_data()
{
    QTest::addColumn<WindowManager>("windowManager");
    QTest::addColumn<bool>("listsTasks");
    QTest::newRow("openbox") << WindowManager::Openbox << true;
    QTest::newRow("fluxbox") << WindowManager::Fluxbox << true;
    QTest::newRow("matchbox") << WindowManager::Matchbox << false;
    QTest::newRow("xfwm4") << WindowManager::Xfwm4 << true;
    QTest::newRow("icewm") << WindowManager::IceWM << true;
}

void TestWindowManagers::layerAndChooserCoverTheScreen()
{
    QFETCH(WindowManager, windowManager);
    QFETCH(bool, listsTasks);
    const QString taskbarState = QStringLiteral("_NET_WM_STATE_SKIP_TASKBAR");
    LauncherDisplay display(folder(QString::fromLatin1(QTest::currentDataTag())),
                            folder("applications"), folder("contacts"), windowManager);
    QVERIFY(display.isReady());
    const auto showLog = qScopeGuard([&display] {
        if (QTest::currentTestFailed())
            qWarning("%s",
                     TestFiles::readFile(display.folder() + QStringLiteral("/launcher.log"))
                             .right(4000)
                             .constData());
    });
    QVERIFY(display.showOnRoot(LauncherDisplay::screenPattern()));
    QVERIFY(display.start());
    const QImage desktop = stillScreen(display);
    QVERIFY(!desktop.isNull());

    QVERIFY(display.shake());
    const QString layer = display.waitForWindow(InputLayer);
    QVERIFY(!layer.isEmpty());
    QString problem = coverProblem(display, layer);
    keepScreen(display, QStringLiteral("layer"));
    QVERIFY2(problem.isEmpty(), qPrintable(QStringLiteral("the input layer: ") + problem));
    LauncherDisplay::pollUntil(
            [&] {
                problem = LauncherDisplay::mismatchOnMargins(
                        keepScreen(display, QStringLiteral("layer")), desktop,
                        display.geometry(layer));
                return problem.isEmpty();
            },
            SettleDeadline);
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
    QCOMPARE(display.windowStates(layer).contains(taskbarState), listsTasks);

    // Iconified, or covered by a window that has the focus, it comes back
    // in front at the next shake.
    QVERIFY(display.minimize(layer));
    QVERIFY(display.waitForNoWindow(InputLayer));
    QVERIFY(display.shake());
    problem = coverProblem(display, layer);
    QVERIFY2(problem.isEmpty(), qPrintable(QStringLiteral("after iconified: ") + problem));
    QProcess cover;
    const auto closeCover = qScopeGuard([&cover] {
        cover.kill();
        cover.waitForFinished();
    });
    cover.setProcessEnvironment(display.launcherEnvironment(QString()));
    cover.start(QStringLiteral("xmessage"),
                { QStringLiteral("-title"), CoverTitle, QStringLiteral("-geometry"),
                  QStringLiteral("800x480+0+0"), CoverTitle });
    const QString covering = display.waitForWindow(CoverTitle);
    QVERIFY(!covering.isEmpty());
    QVERIFY(display.activate(covering));
    QVERIFY(!display.windowsOver(layer).isEmpty());
    QVERIFY(display.shake());
    problem = coverProblem(display, layer);
    QVERIFY2(problem.isEmpty(), qPrintable(QStringLiteral("after covered: ") + problem));

    QVERIFY(display.traceLetterT(layer));
    QVERIFY(display.pressDone(layer));
    const QString chooser = display.waitForWindow(Chooser);
    QVERIFY(!chooser.isEmpty());
    problem = coverProblem(display, chooser);
    keepScreen(display, QStringLiteral("chooser"));
    QVERIFY2(problem.isEmpty(), qPrintable(QStringLiteral("the chooser: ") + problem));
    QCOMPARE(display.windowStates(chooser).contains(taskbarState), listsTasks);
}

// The desktop once the window manager has drawn its panel and nothing on
// screen moves any more.
QImage TestWindowManagers::stillScreen(const LauncherDisplay &display) const
{
    QImage previous;
    QImage shot;
    const bool still = LauncherDisplay::pollUntil(
            [&] {
                previous = shot;
                shot = keepScreen(display, QStringLiteral("desktop"));
                return !shot.isNull() && shot == previous;
            },
            SettleDeadline);
    return still ? shot : QImage();
}

QImage TestWindowManagers::keepScreen(const LauncherDisplay &display, const QString &name) const
{
    const QString kept = qEnvironmentVariable("ZINTARO_SCREENSHOTS");
    const QString path = (kept.isEmpty() ? display.folder() : kept) + QLatin1Char('/')
            + QString::fromLatin1(QTest::currentDataTag()) + QLatin1Char('-') + name
            + QStringLiteral(".png");
    QDir().mkpath(QFileInfo(path).path());
    return display.screenshot(path) ? QImage(path) : QImage();
}

ZINTARO_TEST_MAIN(TestWindowManagers)

#include "tst_windowmanagers.moc"
