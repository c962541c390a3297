/*
 * Writes sample readings to a file in the working directory, points the accelerometer at it
 * through ZINTARO_ACCELEROMETER_FILE and counts the forces_measured signals that come out. init
 * clears the path and sets the variable before a test makes its own Accelerometer. Polls are
 * mostly called by hand, with no event loop running, so a count can be exact; the last test leaves
 * polling to the object itself.
 */
#include "hostilefiles.h"
#include "testmain.h"

#include "activation/accelerometer.h"
#include "platform/motionsensor.h"

#include <QSaveFile>

#include <climits>

namespace {

const QString DeviceFile = QStringLiteral("coord");

// Replaced in one step, as the driver does, so that no poll sees half a file.
bool writeDeviceFile(const QByteArray &content)
{
    QSaveFile file(DeviceFile);
    return file.open(QIODevice::WriteOnly) && file.write(content) == content.size()
            && file.commit();
}

using Setup = bool (*)();

// The slot is called by name through the meta-object, so its access does not matter. Object and
// caller share a thread, so the call is direct and its signals are in the spy on return; false
// means the call could not be made.
bool poll(Accelerometer &accelerometer)
{
    return QMetaObject::invokeMethod(&accelerometer, "check");
}

} // namespace

// QFETCH carries values in QVariant, which needs the function pointer type declared; lambdas that
// capture nothing convert to it.
Q_DECLARE_METATYPE(Setup)

class TestAccelerometer : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void readings_data();
    void readings();
    void notAReading_data();
    void notAReading();
    void rereadsFileOnEveryPoll();
    void pollsOnItsOwn();
};

void TestAccelerometer::init()
{
    QFile::remove(DeviceFile);
    // The folder row can leave a directory at this path if it fails, and QFile::remove does not
    // take directories.
    QDir().rmdir(DeviceFile);
    qputenv("ZINTARO_ACCELEROMETER_FILE",
            QDir::current().absoluteFilePath(DeviceFile).toLocal8Bit());
}

void TestAccelerometer::readings_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<bool>("emitted");
    QTest::addColumn<int>("x");
    QTest::addColumn<int>("y");
    QTest::addColumn<int>("z");

    QTest::newRow("three numbers") << QByteArray("12 -34 1050\n") << true << 12 << -34 << 1050;
    QTest::newRow("fourth number ignored") << QByteArray("1 2 3 4\n") << true << 1 << 2 << 3;
    QTest::newRow("trailing space") << QByteArray("12 -34 1050 \n") << true << 12 << -34 << 1050;
    QTest::newRow("no line end") << QByteArray("-7 0 981") << true << -7 << 0 << 981;
    QTest::newRow("CRLF line end") << QByteArray("12 -34 1050\r\n") << true << 12 << -34 << 1050;
    QTest::newRow("fourth number, CRLF") << QByteArray("1 2 3 4\r\n") << true << 1 << 2 << 3;
    // Three numbers of 11 characters with a space after each make 36 bytes, and 27 more spaces
    // make 63: still a reading.
    QTest::newRow("longest reading")
            << QByteArray("-2147483648 -2147483648 -2147483648 ") + QByteArray(27, ' ') << true
            << int(INT_MIN) << int(INT_MIN) << int(INT_MIN);

    // The rows from here on must emit nothing; their zeros only fill the columns, as readings()
    // fetches x, y and z just for rows that emit.
    QTest::newRow("empty file") << QByteArray() << false << 0 << 0 << 0;
    QTest::newRow("only a line end") << QByteArray("\n") << false << 0 << 0 << 0;
    QTest::newRow("two spaces in a row") << QByteArray("12  -34 1050\n") << false << 0 << 0 << 0;
    QTest::newRow("leading space") << QByteArray(" 12 -34 1050\n") << false << 0 << 0 << 0;
    QTest::newRow("letters") << QByteArray("12 abc 1050\n") << false << 0 << 0 << 0;
    QTest::newRow("letters after digits") << QByteArray("12 -34 10x\n") << false << 0 << 0 << 0;
    QTest::newRow("cut after two numbers") << QByteArray("12 -34") << false << 0 << 0 << 0;
    QTest::newRow("cut after second space") << QByteArray("12 -34 ") << false << 0 << 0 << 0;
    QTest::newRow("one number") << QByteArray("12\n") << false << 0 << 0 << 0;
    QTest::newRow("out of range") << QByteArray("99999999999 0 0\n") << false << 0 << 0 << 0;
    QTest::newRow("tabs") << QByteArray("12\t-34\t1050\n") << false << 0 << 0 << 0;
}

void TestAccelerometer::readings()
{
    QFETCH(QByteArray, content);
    QFETCH(bool, emitted);
    QVERIFY(writeDeviceFile(content));
    const MotionSensor sensor;
    Accelerometer accelerometer(sensor);
    QSignalSpy spy(&accelerometer, &Accelerometer::forces_measured);

    QVERIFY(poll(accelerometer));

    QCOMPARE(spy.count(), emitted ? 1 : 0);
    if (emitted) {
        QFETCH(int, x);
        QFETCH(int, y);
        QFETCH(int, z);
        QCOMPARE(spy.at(0), QVariantList({ x, y, z }));
    }
}

void TestAccelerometer::notAReading_data()
{
    QTest::addColumn<Setup>("setup");

    QTest::newRow("missing") << Setup([] { return true; });
    QTest::newRow("pipe") << Setup([] { return HostileFiles::makePipe(DeviceFile); });
    QTest::newRow("link to a pipe")
            << Setup([] { return HostileFiles::makeLinkToPipe(DeviceFile); });
    QTest::newRow("endless device")
            << Setup([] { return HostileFiles::makeLinkToEndlessDevice(DeviceFile); });
    QTest::newRow("sparse terabyte")
            << Setup([] { return HostileFiles::makeSparseTerabyte(DeviceFile, "1 2 3\n"); });
    // These 107 bytes begin like a valid reading with a fourth number, so it is their length that
    // must rule them out.
    QTest::newRow("longer than any reading")
            << Setup([] { return writeDeviceFile("1 2 3 " + QByteArray(100, '4') + "\n"); });
    QTest::newRow("folder") << Setup([] { return QDir().mkdir(DeviceFile); });
}

// Whatever stands at the path, if anything, a poll ends at once, holds no more than a
// reading and passes nothing on.
void TestAccelerometer::notAReading()
{
    QFETCH(Setup, setup);
    // init clears the device path but not this neighbour, so it goes before the setup runs.
    QFile::remove(DeviceFile + ".pipe");
    QVERIFY(setup());
    const MotionSensor sensor;
    Accelerometer accelerometer(sensor);
    QSignalSpy spy(&accelerometer, &Accelerometer::forces_measured);

    QVERIFY(poll(accelerometer));
    QVERIFY(poll(accelerometer));

    QCOMPARE(spy.count(), 0);
    QFile::remove(DeviceFile);
    QDir().rmdir(DeviceFile);
}

void TestAccelerometer::rereadsFileOnEveryPoll()
{
    const MotionSensor sensor;
    Accelerometer accelerometer(sensor);
    QSignalSpy spy(&accelerometer, &Accelerometer::forces_measured);

    // This poll finds no file and the last one finds it removed: neither may emit, and the last
    // may not repeat the old values. Four polls thus give two signals.
    QVERIFY(poll(accelerometer));
    QVERIFY(writeDeviceFile("1 2 3\n"));
    QVERIFY(poll(accelerometer));
    QVERIFY(writeDeviceFile("-1500 20 30\n"));
    QVERIFY(poll(accelerometer));
    QVERIFY(QFile::remove(DeviceFile));
    QVERIFY(poll(accelerometer));

    QCOMPARE(spy.count(), 2);
    QCOMPARE(spy.at(0), QVariantList({ 1, 2, 3 }));
    QCOMPARE(spy.at(1), QVariantList({ -1500, 20, 30 }));
}

void TestAccelerometer::pollsOnItsOwn()
{
    QVERIFY(writeDeviceFile("4 5 6\n"));
    const MotionSensor sensor;
    Accelerometer accelerometer(sensor);
    QSignalSpy spy(&accelerometer, &Accelerometer::forces_measured);

    // QTRY_VERIFY runs the event loop while it waits. The second signal is needed to show that
    // polling repeats, and that an unchanged file is reported again.
    QTRY_VERIFY(spy.count() >= 2);
    QCOMPARE(spy.at(1), QVariantList({ 4, 5, 6 }));
}

ZINTARO_TEST_MAIN(TestAccelerometer)

#include "tst_accelerometer.moc"
