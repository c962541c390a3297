#include "testmain.h"
#include "cataloguefixtures.h"

#include "contrastratio.h"

#include "app/lookandfeel.h"
#include "catalogue/catalogue.h"
#include "catalogue/qtselectapplicationdialog.h"
#include "input/qtocrinputdialog.h"
#include "platform/desktopshell.h"
#include "platform/screencapture.h"
#include "strokes.h"
#include "privatebus.h"
#include "testfiles.h"
#include "waylandsession.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QFileInfo>
#include <QImage>
#include <QListWidget>
#include <QPainter>

#include <memory>

Q_DECLARE_METATYPE(WaylandSession::Compositor)

namespace {

using Compositor = WaylandSession::Compositor;

const QSize Screen(800, 480);
// The application underneath, light and dark.
const QVector<QPair<const char *, QColor>> Applications = { { "light", QColor(0xf2, 0xe8, 0xc9) },
                                                            { "dark", QColor(0x14, 0x24, 0x5a) } };

// The application alone on screen.
QImage plain(const QColor &colour)
{
    QImage picture(Screen, QImage::Format_RGB32);
    picture.fill(colour);
    return picture;
}

// Between the brightest and the darkest pixel of an area: text and the
// plate behind it.
double contrastWithin(const QImage &shot, const QRect &area)
{
    QRgb lightest = shot.pixel(area.topLeft());
    QRgb darkest = lightest;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) {
            const QRgb pixel = shot.pixel(x, y);
            if (ContrastRatio::luminance(pixel) > ContrastRatio::luminance(lightest))
                lightest = pixel;
            if (ContrastRatio::luminance(pixel) < ContrastRatio::luminance(darkest))
                darkest = pixel;
        }
    return ContrastRatio::between(lightest, darkest);
}

// The window as the program draws it (the same forms, look and fonts),
// over what the compositor shows beneath it.
QImage composed(QWidget *mirror, const QColor &beneath)
{
    mirror->resize(Screen);
    mirror->show();
    QCoreApplication::processEvents();
    QImage picture(Screen, QImage::Format_RGB32);
    picture.fill(beneath);
    QPainter painter(&picture);
    painter.drawImage(0, 0, mirror->grab().toImage());
    return picture;
}

// The share of pixels that differ by at most a little in every channel:
// text may be antialiased a little differently.
double likeness(const QImage &shot, const QImage &expected)
{
    if (shot.size() != expected.size())
        return 0.0;
    qint64 alike = 0;
    for (int y = 0; y < shot.height(); ++y)
        for (int x = 0; x < shot.width(); ++x) {
            const QRgb a = shot.pixel(x, y);
            const QRgb b = expected.pixel(x, y);
            alike += qAbs(qRed(a) - qRed(b)) <= 6 && qAbs(qGreen(a) - qGreen(b)) <= 6
                    && qAbs(qBlue(a) - qBlue(b)) <= 6;
        }
    return double(alike) / (qint64(shot.width()) * shot.height());
}

QByteArray application(const QByteArray &name, const QByteArray &command)
{
    return "[Desktop Entry]\nName=" + name + "\nExec=" + command + "\nType=Application\n";
}

void addApplicationRows()
{
    QTest::addColumn<Compositor>("compositor");
    QTest::addColumn<QColor>("colour");
    for (Compositor compositor : { Compositor::Weston, Compositor::Sway }) {
        for (const auto &[name, colour] : Applications)
            QTest::addRow("%s, %s application",
                          compositor == Compositor::Weston ? "weston" : "sway", name)
                    << compositor << colour;
    }
}

// A letter of Strokes, as tall as the canvas allows, in its middle.
QVector<Strokes::Polyline> letterOn(const QRect &canvas, char letter)
{
    const double size = canvas.height() / 250.0;
    const QPointF topLeft = QPointF(canvas.center()) - QPointF(200, 125) * size;
    return Strokes::scaled(Strokes::letter(letter), size, topLeft.toPoint());
}

// The steps of the virtual pointer.
QByteArray moveTo(const QPoint &point)
{
    return "move " + QByteArray::number(point.x()) + ' ' + QByteArray::number(point.y()) + '\n';
}

QByteArray tapped(const QPoint &point)
{
    return moveTo(point) + "press\nrelease\n";
}

// Every few pixels a move with the button held, as a finger would trace.
QByteArray traced(const QVector<Strokes::Polyline> &strokes)
{
    QByteArray steps;
    for (const Strokes::Polyline &stroke : strokes) {
        const Strokes::Polyline points = Strokes::stepped(stroke, 6);
        steps += moveTo(points.first()) + "press\n";
        for (int i = 1; i < points.size(); ++i)
            steps += moveTo(points.at(i));
        steps += "release\n";
    }
    return steps;
}

QPoint centreOf(QWidget *mirror, const char *child)
{
    const QWidget *widget = mirror->findChild<QWidget *>(QString::fromLatin1(child));
    return widget->mapTo(mirror, widget->rect().center());
}

} // namespace

// The real program on a headless compositor, over a full-screen application
// of the test's own, seen in the compositor's own screenshots.
class TestWayland : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void shakeOpensLayerOverTheApplication_data();
    void shakeOpensLayerOverTheApplication();
    void doneOpensChooserOverTheApplication_data();
    void doneOpensChooserOverTheApplication();

private:
    void startSession(Compositor compositor, const QColor &colour);
    void startLauncher();
    void shake();
    QImage openLayer(Compositor compositor, const QColor &colour, QtOcrInputDialog *mirror);
    QImage waitForScreen(const QImage &expected, const QString &name);
    QByteArray launcherOutput() const;
    QString folder(const QString &name) const { return QDir::current().filePath(name); }

    std::unique_ptr<WaylandSession> m_session;
    std::unique_ptr<PrivateBus> m_bus;
    QProcess m_application;
    QProcess m_launcher;
    qint64 m_output_start = 0;
};

void TestWayland::initTestCase()
{
    for (const char *tool : { "runuser", "grim", "weston-screenshooter", "dbus-daemon" })
        if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty())
            QFAIL(qPrintable(QStringLiteral("missing tool: ") + QString::fromLatin1(tool)));
    QVERIFY(TestFiles::writeFile(folder("applications/anchor.desktop"),
                                 application("Anchor", "touch launched-anchor")));
    QVERIFY(TestFiles::writeFile(folder("applications/lighthouse.desktop"),
                                 application("Lighthouse", "touch launched-lighthouse")));
    QVERIFY(TestFiles::writeFile(folder("settings/Morvane/Zintaro.conf"), "[General]\nnew=1\n"));
    QDir().mkpath(folder("contacts"));
    // The launcher lists these, and no folder of the machine's.
    qputenv("ZINTARO_APPLICATIONS_DIR", QFile::encodeName(folder("applications")));
    qputenv("ZINTARO_CONTACTS_DIR", QFile::encodeName(folder("contacts")));
    installLookAndFeel(*qApp);
}

void TestWayland::cleanup()
{
    for (QProcess *process : { &m_launcher, &m_application }) {
        process->terminate();
        if (!process->waitForFinished(5000))
            process->kill();
        process->waitForFinished();
    }
    m_session.reset();
    if (m_bus)
        QDBusConnection::disconnectFromBus(QString::fromLatin1(m_bus->address()));
    m_bus.reset();
}

void TestWayland::startSession(Compositor compositor, const QColor &colour)
{
    const QString name =
            compositor == Compositor::Weston ? QStringLiteral("weston") : QStringLiteral("sway");
    QDir(folder(name)).removeRecursively();
    m_session = std::make_unique<WaylandSession>(compositor, folder(name), Screen);
    QVERIFY2(m_session->isReady(), "the compositor did not start");
    m_application.setProcessEnvironment(m_session->clientEnvironment());
    m_application.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_application.start(QStringLiteral(SOLID_WINDOW), { colour.name() });
    QVERIFY(m_application.waitForStarted(WaylandSession::Deadline));
    waitForScreen(plain(colour), QStringLiteral("application"));
}

void TestWayland::startLauncher()
{
    m_bus = std::make_unique<PrivateBus>();
    QVERIFY(m_bus->isRunning());
    QProcessEnvironment environment = m_session->clientEnvironment();
    environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"),
                       QString::fromLatin1(m_bus->address()));
    environment.insert(QStringLiteral("ZINTARO_ACCELEROMETER_FILE"), folder("coord"));
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), folder("settings"));
    QVERIFY(TestFiles::writeFile(folder("coord"), "0 0 0\n"));
    const QString work = folder("work");
    QDir(work).removeRecursively();
    QDir().mkpath(work);
    m_launcher.setProcessEnvironment(environment);
    m_launcher.setWorkingDirectory(work);
    m_launcher.setProcessChannelMode(QProcess::MergedChannels);
    m_launcher.setStandardOutputFile(folder("launcher.log"), QIODevice::Append);
    m_output_start = QFileInfo(folder("launcher.log")).size();
    m_launcher.start(qEnvironmentVariable("ZINTARO_BINARY"), QStringList());
    QVERIFY(m_launcher.waitForStarted(WaylandSession::Deadline));
    // A connection of its own to each test's bus: the name picks the bus.
    const QString address = QString::fromLatin1(m_bus->address());
    QDBusConnection bus = QDBusConnection::connectToBus(address, address);
    // It answers on its object once every window is built and its loop runs.
    const auto answers = [&bus] {
        return bus.call(QDBusMessage::createMethodCall(
                                QStringLiteral("org.zintaro.Zintaro"), QStringLiteral("/Zintaro"),
                                QStringLiteral("org.freedesktop.DBus.Introspectable"),
                                QStringLiteral("Introspect")))
                       .type()
                == QDBusMessage::ReplyMessage;
    };
    QVERIFY2(QTest::qWaitFor(answers, WaylandSession::Deadline),
             "the launcher does not answer on its bus");
}

void TestWayland::shake()
{
    for (const QByteArray &reading :
         { QByteArray("-1400 0 0\n"), QByteArray("1400 0 0\n"), QByteArray("0 0 0\n") })
        QVERIFY(TestFiles::writeAndAwaitRead(folder("coord"), reading, WaylandSession::Deadline));
}

// Waits until the compositor shows the expected picture. ZINTARO_SCREENSHOTS
// names a folder that keeps the last screenshot of each wait and the picture
// expected, to look at.
QImage TestWayland::waitForScreen(const QImage &expected, const QString &name)
{
    QImage shot;
    double best = 0.0;
    const bool shown = QTest::qWaitFor(
            [&] {
                shot = m_session->screenshot();
                best = likeness(shot, expected);
                return best >= 0.97;
            },
            WaylandSession::Deadline);
    const QString keep = qEnvironmentVariable("ZINTARO_SCREENSHOTS");
    const QString tag = QString::fromLatin1(QTest::currentDataTag())
                                .replace(QLatin1String(", "), QLatin1String("-"))
                                .replace(QLatin1Char(' '), QLatin1Char('-'));
    if (!keep.isEmpty()) {
        QDir().mkpath(keep);
        const QString path = keep + QLatin1Char('/') + tag + QLatin1Char('-')
                + QString(name).replace(QLatin1Char(' '), QLatin1Char('-'));
        shot.save(path + QStringLiteral(".png"));
        expected.save(path + QStringLiteral("-expected.png"));
    }
    if (!shown)
        QTest::qFail(qPrintable(QStringLiteral("the screen is not the %1 (%2 % alike)")
                                        .arg(name)
                                        .arg(best * 100, 0, 'f', 1)),
                     __FILE__, __LINE__);
    return shot;
}

QByteArray TestWayland::launcherOutput() const
{
    return TestFiles::readFile(folder("launcher.log")).mid(m_output_start);
}

// Starts the compositor, the application and the launcher, and shakes the
// layer open over the application. Weston's desktop shell puts a black
// backdrop under every full-screen window, so there the layer shows black
// where sway shows the application.
QImage TestWayland::openLayer(Compositor compositor, const QColor &colour, QtOcrInputDialog *mirror)
{
    startSession(compositor, colour);
    if (QTest::currentTestFailed())
        return QImage();
    startLauncher();
    if (QTest::currentTestFailed())
        return QImage();
    shake();
    return waitForScreen(composed(mirror, compositor == Compositor::Sway ? colour : Qt::black),
                         QStringLiteral("layer"));
}

void TestWayland::shakeOpensLayerOverTheApplication_data()
{
    addApplicationRows();
}

// Nothing of the screen is kept, and the captions stand out of their plates.
void TestWayland::shakeOpensLayerOverTheApplication()
{
    QFETCH(Compositor, compositor);
    QFETCH(QColor, colour);
    if (WaylandSession::program(compositor).isEmpty())
        QSKIP("the compositor is not installed");
    ScreenCapture capture;
    DesktopShell shell;
    QtOcrInputDialog mirror(capture, shell);
    const QImage shot = openLayer(compositor, colour, &mirror);
    if (QTest::currentTestFailed())
        return;
    QVERIFY(!QFile::exists(folder("work/QtOcrInputDialogBackground.png")));
    QVERIFY(TestFiles::readFile(TestFiles::traceFile(folder("work")))
                    .contains("No picture of the screen to keep"));
    for (const char *caption :
         { "label", "button_done", "button_clear", "pushButton", "button_options" }) {
        const QRect area = mirror.findChild<QWidget *>(QString::fromLatin1(caption))->geometry();
        const double contrast = contrastWithin(shot, area);
        QVERIFY2(contrast >= 4.5,
                 qPrintable(QStringLiteral("%1: %2:1").arg(caption).arg(contrast)));
    }
}

void TestWayland::doneOpensChooserOverTheApplication_data()
{
    addApplicationRows();
}

// A letter traced on the layer and "Done!" pressed with a pointer, as a
// hand would: the letter is read and the chooser of its names comes over
// the application, as the program draws it.
void TestWayland::doneOpensChooserOverTheApplication()
{
    QFETCH(Compositor, compositor);
    QFETCH(QColor, colour);
    if (compositor == Compositor::Weston)
        QSKIP("Weston's headless backend has no input device and no virtual pointer");
    if (WaylandSession::program(compositor).isEmpty())
        QSKIP("the compositor is not installed");
    ScreenCapture capture;
    DesktopShell shell;
    QtOcrInputDialog layer(capture, shell);
    openLayer(compositor, colour, &layer);
    if (QTest::currentTestFailed())
        return;
    // The same moves on the mirror's canvas draw the ink the screen shows.
    QWidget *canvas = layer.findChild<QWidget *>(QStringLiteral("ocr_widget"));
    const QVector<Strokes::Polyline> letter = letterOn(canvas->rect(), 'L');
    QVERIFY(m_session->point(
            traced(Strokes::scaled(letter, 1, canvas->mapTo(&layer, QPoint(0, 0))))));
    for (const Strokes::Polyline &stroke : letter)
        Strokes::draw(canvas, Strokes::stepped(stroke, 6));
    waitForScreen(composed(&layer, colour), QStringLiteral("letter"));
    if (QTest::currentTestFailed())
        return;
    QVERIFY(m_session->point(tapped(centreOf(&layer, "button_done"))));
    // The headless seat has no keyboard, so the chooser is never the active
    // window there and no focus marks its first row: nor in its mirror.
    Catalogue catalogue;
    QVERIFY(CatalogueFixtures::firstBuilt(catalogue));
    QtSelectApplicationDialog chooser(catalogue);
    chooser.setOverLiveScreen(true);
    chooser.filter_by_letter('L');
    chooser.show();
    QVERIFY(QTest::qWaitForWindowActive(&chooser));
    QApplication::setActiveWindow(nullptr);
    waitForScreen(composed(&chooser, colour), QStringLiteral("chooser"));
    if (QTest::currentTestFailed())
        return;
    QVERIFY2(launcherOutput().contains("Char:  'L'"), launcherOutput().constData());

    // Its row starts it, and the launcher leaves the screen to the
    // application beneath.
    auto *list = chooser.findChild<QListWidget *>(QStringLiteral("listWidget"));
    const QList<QListWidgetItem *> rows =
            list->findItems(QStringLiteral("Lighthouse"), Qt::MatchExactly);
    QCOMPARE(rows.size(), 1);
    QVERIFY(m_session->point(tapped(
            list->viewport()->mapTo(&chooser, list->visualItemRect(rows.first()).center()))));
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(folder("work/launched-lighthouse")),
                             WaylandSession::Deadline);
    waitForScreen(plain(colour), QStringLiteral("launched application"));
    QVERIFY(!QFile::exists(folder("work/launched-anchor")));
}

ZINTARO_TEST_MAIN(TestWayland)

#include "tst_wayland.moc"
