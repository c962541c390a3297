/*
 * Drives QtOcrInputDialog as a shown window and checks its visible state, its strokes, its signals
 * and the order of its trace entries. A private D-Bus daemon takes the place of the session bus,
 * and a listener on it counts what the layer tells the desktop shell. The bus, capture and shell
 * objects last for the whole run, while init() builds a new layer for each test and cleanup()
 * destroys it. Behaviour without a bus is tried in a child process, which has its own environment.
 */
#include "privatebus.h"
#include "strokes.h"
#include "testmain.h"
#include "tracelog.h"

#include "input/ocr.h"
#include "input/qtocrinputdialog.h"
#include "input/qtocrwidget.h"
#include "platform/desktopshell.h"
#include "platform/screencapture.h"

#include <QDBusConnection>
#include <QPushButton>
#include <QScreen>
#include <QWindow>

// Stands in for the desktop shell: counts the "leave the application view"
// signals that reach the bus.
class ShellListener : public QObject
{
    Q_OBJECT

public:
    // Lives as long as the test object, so init() sets it back to 0 before each test.
    int received = 0;

public slots:
    // The D-Bus connection names this slot as a string in SLOT(), so a renamed slot still compiles
    // and shows only when the connection is made at run time.
    void exit_app_view() { ++received; }
};

namespace {

const ChildCase::Table Children = {
    { "minimize-without-bus",
      [] {
          ScreenCapture capture;
          DesktopShell shell;
          QtOcrInputDialog layer(capture, shell);
          layer.show_layer();
          layer.findChild<QPushButton *>(QStringLiteral("pushButton"))->click();
          // Status 3 tells the parent that the layer stayed on screen; a case that simply returns
          // is expected to end with 0.
          if (layer.isVisible())
              std::exit(3);
      } },
};

} // namespace

class TestQtOcrInputDialog : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void showLayerShowsFullScreen();
    void startupCaptureIsSmoothedBeforeFormIsBuilt();
    void canvasPanelIsDimmed();
    void doneEmitsLetterAndClears();
    void doneTraceOrder();
    void clearKeepsLayerActive();
    void optionsClearsBeforeEmitting();
    void leavingHidesKeepsStrokesAndTellsShell_data();
    void leavingHidesKeepsStrokesAndTellsShell();
    void otherKeysDoNothing_data();
    void otherKeysDoNothing();
    void minimizeWithoutBusIsHarmless();

private:
    QPushButton *button(const char *name) const;
    void drawLetter(char letter);

    // Members are destroyed in reverse order, so the layer, declared after the capture and shell
    // objects handed to its constructor, goes before them. m_canvas owns nothing: it points to a
    // child widget of the layer.
    std::unique_ptr<PrivateBus> m_bus;
    ShellListener m_shell;
    ScreenCapture m_capture;
    DesktopShell m_desktop_shell;
    std::unique_ptr<QtOcrInputDialog> m_layer;
    QtOcrWidget *m_canvas = nullptr;
};

void TestQtOcrInputDialog::initTestCase()
{
    Ocr::m_data_path = QFile::encodeName(QCoreApplication::applicationFilePath()).toStdString();
    m_bus = std::make_unique<PrivateBus>();
    QVERIFY(m_bus->isRunning());
    // Qt reads this variable when it first connects to the session bus, so it has to be set before
    // anything in the process does so.
    qputenv("DBUS_SESSION_BUS_ADDRESS", m_bus->address());
    // A named connection of its own makes the signal travel over the bus as it would to another
    // program. Qt keeps the connection under the name "shell", so it stays open after this local
    // handle is gone.
    QDBusConnection listener = QDBusConnection::connectToBus(QString::fromLatin1(m_bus->address()),
                                                             QStringLiteral("shell"));
    QVERIFY(listener.isConnected());
    // The empty service name accepts the signal from any sender, so the layer's own bus name need
    // not be known.
    QVERIFY(listener.connect(QString(), QStringLiteral("/"),
                             QStringLiteral("com.nokia.hildon_desktop"),
                             QStringLiteral("exit_app_view"), &m_shell, SLOT(exit_app_view())));
}

void TestQtOcrInputDialog::init()
{
    m_shell.received = 0;
    m_layer = std::make_unique<QtOcrInputDialog>(m_capture, m_desktop_shell);
    m_canvas = m_layer->findChild<QtOcrWidget *>(QStringLiteral("ocr_widget"));
    QVERIFY(m_canvas);
    m_layer->show_layer();
    QVERIFY(QTest::qWaitForWindowExposed(m_layer.get()));
    // Comes last, so that entries from building, showing and first painting the layer do not mix
    // with those a test causes.
    TraceLog::reset();
}

void TestQtOcrInputDialog::cleanup()
{
    // Runs after failed tests too. The canvas dies with the layer, hence the pointer is cleared as
    // well.
    m_layer.reset();
    m_canvas = nullptr;
}

QPushButton *TestQtOcrInputDialog::button(const char *name) const
{
    return m_layer->findChild<QPushButton *>(QString::fromLatin1(name));
}

void TestQtOcrInputDialog::drawLetter(char letter)
{
    Strokes::draw(m_canvas, Strokes::letter(letter));
    // Makes sure there is ink, or a later check that the strokes are gone would pass without
    // proving anything.
    QVERIFY(!m_canvas->strokes().isEmpty());
}

void TestQtOcrInputDialog::showLayerShowsFullScreen()
{
    QVERIFY(m_layer->isVisible());
    // The window state is a set of flags and may hold others, such as active, so only the one bit
    // is tested.
    QVERIFY(m_layer->windowState() & Qt::WindowFullScreen);
}

void TestQtOcrInputDialog::startupCaptureIsSmoothedBeforeFormIsBuilt()
{
    // The layer from init() was built before the trace was emptied, so it is dropped and a new one
    // is built under observation. The old picture is removed so that it cannot pass for a new one.
    m_layer.reset();
    TraceLog::reset();
    const QString savedName = QStringLiteral("QtOcrInputDialogBackground.png");
    QFile::remove(savedName);

    m_layer = std::make_unique<QtOcrInputDialog>(m_capture, m_desktop_shell);

    // A grab of the test's own decides which outcome to expect. In the trace, the blur entry
    // standing before "QtOcrWidget" is what shows that smoothing precedes the form.
    const QPixmap screen = QGuiApplication::primaryScreen()->grabWindow(0);
    if (screen.isNull()) {
        // The offscreen platform gives no picture of the screen.
        QCOMPARE(TraceLog::entriesWithout({ "changeEvent" }),
                 QStringList({ "No pixmap given to blur", "QtOcrWidget", "QtOcrInputDialog",
                               "No picture of the screen to keep in "
                               "QtOcrInputDialogBackground.png" }));
        QVERIFY(m_layer->isOverLiveScreen());
        QVERIFY(!QFile::exists(savedName));
        return;
    }
    // White with a weight of one third gives 255 / 3 = 85 even on a black screen, which is the
    // bound used for every fiftieth row.
    const QImage saved(savedName);
    QCOMPARE(saved.size(), screen.size());
    // The left edge of every smoothed row averages in white: never darker than a third.
    for (int y = 0; y < saved.height(); y += 50)
        QVERIFY2(qRed(saved.pixel(0, y)) >= 85, qPrintable(QString::number(y)));
}

void TestQtOcrInputDialog::canvasPanelIsDimmed()
{
    const QImage picture = m_layer->grab().toImage();
    const QRgb outside = picture.pixel(2, 2);
    const QRgb inside = picture.pixel(m_canvas->geometry().center());
    // Black with an alpha of 150 lets 105 of 255 parts through: a red of 200 outside becomes 200 *
    // 105 / 255 = 82 inside. The one step of tolerance below covers rounding. Both sampled points
    // need the same colour behind them for this to hold.
    const int expected = qRed(outside) * (255 - 150) / 255;
    QVERIFY2(qAbs(qRed(inside) - expected) <= 1,
             qPrintable(QStringLiteral("%1 instead of %2").arg(qRed(inside)).arg(expected)));
}

void TestQtOcrInputDialog::doneEmitsLetterAndClears()
{
    // A spy records only what is emitted after it is made, so it must precede the click.
    QSignalSpy entered(m_layer.get(), &QtOcrInputDialog::char_entered);
    drawLetter('L');

    QTest::mouseClick(button("button_done"), Qt::LeftButton);

    QCOMPARE(entered.count(), 1);
    QCOMPARE(entered.at(0).at(0).value<char>(), 'L');
    QVERIFY(m_canvas->strokes().isEmpty());
    QCOMPARE(m_layer->isActive(), false);
}

void TestQtOcrInputDialog::doneTraceOrder()
{
    drawLetter('T');
    TraceLog::reset();

    button("button_done")->click();

    // The full list is kept beside the filtered one because the position of one paint matters: it
    // must follow QSWA-2 directly, inside clear() and before QSWA-3. The filtered comparison goes
    // first and proves that QSWA-2 is present, so indexOf() cannot return -1 below.
    const QStringList entries = TraceLog::entries();
    QCOMPARE(TraceLog::entriesWithout({ "paintEvent", "changeEvent" }),
             QStringList({ "on_button_done_clicked", "QOCID-1", "getChar", "Analyze", "clear",
                           "QOCIDA-1", "clear", "QSWA-1", "QSWA-2", "QSWA-3", "QOCIDA-2" }));
    QCOMPARE(entries.at(entries.indexOf("QSWA-2") + 1), QStringLiteral("paintEvent"));
}

void TestQtOcrInputDialog::clearKeepsLayerActive()
{
    drawLetter('L');

    QTest::mouseClick(button("button_clear"), Qt::LeftButton);

    QVERIFY(m_canvas->strokes().isEmpty());
    QCOMPARE(m_layer->isActive(), true);
    QVERIFY(m_layer->isVisible());
}

void TestQtOcrInputDialog::optionsClearsBeforeEmitting()
{
    drawLetter('L');
    // -1 stands for "never emitted". The slot runs during the click, so a 0 afterwards proves both
    // that the signal came and that the canvas was already empty by then.
    int strokesWhenAsked = -1;
    connect(m_layer.get(), &QtOcrInputDialog::show_options, this,
            [&] { strokesWhenAsked = m_canvas->strokes().size(); });

    QTest::mouseClick(button("button_options"), Qt::LeftButton);

    QCOMPARE(strokesWhenAsked, 0);
    QCOMPARE(m_layer->isActive(), false);
}

void TestQtOcrInputDialog::leavingHidesKeepsStrokesAndTellsShell_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("Minimize button") << "button";
    QTest::newRow("Ctrl key") << "key";
    QTest::newRow("closed by the window manager") << "close";
}

void TestQtOcrInputDialog::leavingHidesKeepsStrokesAndTellsShell()
{
    QFETCH(QString, how);
    drawLetter('H');
    // Taken before leaving, to compare the ink itself and not just the number of strokes.
    const auto strokes = m_canvas->strokes();

    if (how == QLatin1String("key"))
        QTest::keyClick(m_layer.get(), Qt::Key_Control);
    else if (how == QLatin1String("button"))
        QTest::mouseClick(button("pushButton"), Qt::LeftButton);
    else
        m_layer->windowHandle()->close();

    QVERIFY(!m_layer->isVisible());
    QCOMPARE(m_layer->isActive(), false);
    QCOMPARE(m_canvas->strokes(), strokes);
    // The signal comes back through the bus daemon and needs the event loop, so this check retries
    // while the ones above hold at once.
    QTRY_COMPARE(m_shell.received, 1);
}

void TestQtOcrInputDialog::otherKeysDoNothing_data()
{
    QTest::addColumn<Qt::Key>("key");
    QTest::newRow("Escape") << Qt::Key_Escape;
    QTest::newRow("Return") << Qt::Key_Return;
    QTest::newRow("letter") << Qt::Key_A;
    // Ctrl hides the layer, so another modifier key is included to show that not every modifier
    // does.
    QTest::newRow("Shift") << Qt::Key_Shift;
}

void TestQtOcrInputDialog::otherKeysDoNothing()
{
    QFETCH(Qt::Key, key);
    QSignalSpy entered(m_layer.get(), &QtOcrInputDialog::char_entered);
    // With a letter on the canvas, a key that acted like Done would give itself away by emitting
    // it and clearing the ink.
    drawLetter('L');
    const auto strokes = m_canvas->strokes();

    QTest::keyClick(m_layer.get(), key);

    QVERIFY(m_layer->isVisible());
    QCOMPARE(m_layer->isActive(), true);
    QCOMPARE(m_canvas->strokes(), strokes);
    QCOMPARE(entered.count(), 0);
}

void TestQtOcrInputDialog::minimizeWithoutBusIsHarmless()
{
    // Starts out empty and gets only an address at which no daemon listens, so connecting fails.
    QProcessEnvironment noBus;
    noBus.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"),
                 QStringLiteral("unix:path=") + QDir::currentPath() + QStringLiteral("/no-bus"));

    const ChildCase::Result result =
            ChildCase::run(QStringLiteral("minimize-without-bus"), QDir::currentPath(), noBus);

    QVERIFY(!result.crashed);
    QCOMPARE(result.exitCode, 0);
}

ZINTARO_TEST_MAIN_WITH_CHILDREN(TestQtOcrInputDialog, Children)
#include "tst_qtocrinputdialog.moc"
