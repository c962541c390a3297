/*
 * Checks how an acceleration reading is worked out from a folder of small text files laid out like
 * the kernel's IIO devices. Helpers build such a folder from a map of file names to contents, and
 * the data rows state the thousandths of g expected from it, or that the read must fail. A second
 * data-driven test checks which device folder is picked among several. The last test goes through
 * MotionSensor and Accelerometer, with environment variables set before those objects are built to
 * choose the source.
 */
#include "testfiles.h"
#include "testmain.h"

#include "activation/accelerometer.h"
#include "platform/iioaccelerometer.h"
#include "platform/motionsensor.h"

#include <QMap>

using Files = QMap<QString, QByteArray>;
using Tree = QMap<QString, Files>;

namespace {

// Raw counts in thousandths of g, so that a reading shows what was written.
const QByteArray MilliGScale = "0.009806650\n";

bool writeTree(const QString &folder, const Files &files)
{
    // Rows reuse the same folder, so what the row before left must go first: a leftover
    // in_accel_scale would give the "no scale" row a scale.
    QDir(folder).removeRecursively();
    // The folder is made even when the map is empty, so a device without files can be told from a
    // missing device.
    if (!QDir().mkpath(folder))
        return false;
    for (auto file = files.cbegin(); file != files.cend(); ++file) {
        if (!TestFiles::writeFile(folder + QLatin1Char('/') + file.key(), file.value()))
            return false;
    }
    return true;
}

// Builds a device's files from its three raw values and whatever else the row needs. Passing a map
// for the last argument replaces the shared scale instead of adding to it, so a row that wants
// that scale as well must name it again, and {} leaves the device with no scale.
Files device(const QByteArray &x, const QByteArray &y, const QByteArray &z,
             const Files &more = { { QStringLiteral("in_accel_scale"), MilliGScale } })
{
    Files files = more;
    files.insert(QStringLiteral("in_accel_x_raw"), x);
    files.insert(QStringLiteral("in_accel_y_raw"), y);
    files.insert(QStringLiteral("in_accel_z_raw"), z);
    return files;
}

// Keeps the plain scale beside the matrix, so that a changed result comes from the matrix alone.
Files withMatrix(const QString &name, const QByteArray &matrix)
{
    return { { QStringLiteral("in_accel_scale"), MilliGScale }, { name, matrix } };
}

QString folder(const QString &name)
{
    return QDir::current().absoluteFilePath(name);
}

} // namespace

class TestIioAccelerometer : public QObject
{
    Q_OBJECT

private slots:
    void readings_data();
    void readings();
    void findsFirstAccelerometer_data();
    void findsFirstAccelerometer();
    void takenWhereThePhoneFileIsMissing();
};

void TestIioAccelerometer::readings_data()
{
    // The aliases matter here: QFETCH is a macro, and the comma in QMap<QString, QByteArray> would
    // split its argument in two.
    QTest::addColumn<Files>("files");
    QTest::addColumn<bool>("read");
    QTest::addColumn<QVector<int>>("reading");

    // Fills the column for rows whose read fails; readings() does not look at it there.
    const QVector<int> none;
    QTest::newRow("shared scale") << device("1000\n", "-1400\n", "12\n") << true
                                  << QVector<int> { 1000, -1400, 12 };
    // Raw times scale gives m/s2, which is divided by 9.80665 and multiplied by 1000: 100 * 0.019
    // = 1.9 m/s2, or 193.7, rounded to 194. Likewise 5000 gives 9687.3 and so 9687.
    QTest::newRow("scale to m/s2, rounded")
            << device("100\n", "-100\n", "5000\n", { { "in_accel_scale", "0.019\n" } }) << true
            << QVector<int> { 194, -194, 9687 };
    // Equal raw values with the plain scale, its double and its half must give 100, 200 and 50,
    // which shows that no axis borrows another's scale.
    QTest::newRow("per-axis scales") << device("100\n", "100\n", "100\n",
                                               { { "in_accel_x_scale", "0.00980665\n" },
                                                 { "in_accel_y_scale", "0.0196133\n" },
                                                 { "in_accel_z_scale", "0.004903325\n" } })
                                     << true << QVector<int> { 100, 200, 50 };
    // Only y has its own scale, twice the shared one, so y doubles to 200 while x and z fall back
    // to the shared scale and stay at 100.
    QTest::newRow("an axis's own scale before the shared one")
            << device("100\n", "100\n", "100\n",
                      { { "in_accel_scale", MilliGScale }, { "in_accel_y_scale", "0.0196133\n" } })
            << true << QVector<int> { 100, 200, 100 };
    // Each matrix row gives one output axis as a sum over the inputs: the first row takes y, so x
    // becomes 200, and the second takes minus x, so y becomes -100. A transposed matrix would give
    // -200 and 100 instead.
    QTest::newRow("in_accel_mount_matrix")
            << device("100\n", "200\n", "300\n",
                      withMatrix("in_accel_mount_matrix", "0, 1, 0; -1, 0, 0; 0, 0, 1\n"))
            << true << QVector<int> { 200, -100, 300 };
    QTest::newRow("mount_matrix") << device(
            "100\n", "200\n", "300\n", withMatrix("mount_matrix", "-1, 0, 0; 0, 1, 0; 0, 0, -1\n"))
                                  << true << QVector<int> { -100, 200, -300 };
    // Fractions and sums count too: 0.5 * 100 + 0.5 * 200 = 150 for x, then z and x move to the
    // second and third places.
    QTest::newRow("in_mount_matrix, mixed")
            << device("100\n", "200\n", "300\n",
                      withMatrix("in_mount_matrix", "0.5, 0.5, 0; 0, 0, 1; 1, 0, 0\n"))
            << true << QVector<int> { 150, 300, 100 };

    // The z value is absent here; two good axes are not enough for a reading.
    QTest::newRow("no raw value") << Files {
        { "in_accel_x_raw", "1\n" }, { "in_accel_y_raw", "2\n" }, { "in_accel_scale", MilliGScale }
    } << false << none;
    // Without a scale the raw counts have no unit, so the read fails rather than passing them on
    // as they are.
    QTest::newRow("no scale") << device("1\n", "2\n", "3\n", {}) << false << none;
    QTest::newRow("one axis without a scale")
            << device("1\n", "2\n", "3\n",
                      { { "in_accel_x_scale", MilliGScale }, { "in_accel_y_scale", MilliGScale } })
            << false << none;
    QTest::newRow("raw not a number") << device("12\n", "abc\n", "3\n") << false << none;
    QTest::newRow("raw not whole") << device("12.5\n", "2\n", "3\n") << false << none;
    QTest::newRow("raw empty") << device("", "2\n", "3\n") << false << none;
    QTest::newRow("raw too long") << device(QByteArray(200, '1'), "2\n", "3\n") << false << none;
    QTest::newRow("scale not a number")
            << device("1\n", "2\n", "3\n", { { "in_accel_scale", "fast\n" } }) << false << none;
    // Number parsers commonly accept "inf", so a scale that parses must still be checked for being
    // finite.
    QTest::newRow("scale not finite")
            << device("1\n", "2\n", "3\n", { { "in_accel_scale", "inf\n" } }) << false << none;
    // The raw value itself fits an int. Scaled it becomes 2147483647 * 1000, which does not, so
    // the range has to be checked after the conversion.
    QTest::newRow("beyond an int")
            << device("2147483647\n", "2\n", "3\n", { { "in_accel_scale", "9.80665\n" } }) << false
            << none;
    // A malformed matrix fails the whole read; the values are not handed out unturned, as they are
    // when there is no matrix file.
    QTest::newRow("matrix of two rows")
            << device("1\n", "2\n", "3\n", withMatrix("mount_matrix", "1, 0, 0; 0, 1, 0\n"))
            << false << none;
    QTest::newRow("matrix row of two") << device(
            "1\n", "2\n", "3\n", withMatrix("in_accel_mount_matrix", "1, 0; 0, 1, 0; 0, 0, 1\n"))
                                       << false << none;
    QTest::newRow("matrix of words") << device(
            "1\n", "2\n", "3\n", withMatrix("in_mount_matrix", "a, b, c; d, e, f; g, h, i\n"))
                                     << false << none;
    // An empty matrix file counts as malformed, not as absent.
    QTest::newRow("matrix empty") << device("1\n", "2\n", "3\n", withMatrix("mount_matrix", ""))
                                  << false << none;
}

void TestIioAccelerometer::readings()
{
    QFETCH(Files, files);
    QFETCH(bool, read);
    QFETCH(QVector<int>, reading);
    const QString device = folder(QStringLiteral("iio:device0"));
    QVERIFY(writeTree(device, files));

    const IioAccelerometer accelerometer(device);
    // Three different starting values show whether a failed read leaves its outputs alone, and
    // also whether it wrote some axes before it failed.
    int x = 7;
    int y = 8;
    int z = 9;
    QCOMPARE(accelerometer.read(&x, &y, &z), read);
    QCOMPARE(QVector<int>({ x, y, z }), read ? reading : QVector<int>({ 7, 8, 9 }));
}

void TestIioAccelerometer::findsFirstAccelerometer_data()
{
    QTest::addColumn<Tree>("devices");
    QTest::addColumn<QString>("found");

    const Files accelerometer = device("0\n", "0\n", "0\n");
    const Files light = { { "in_illuminance_raw", "12\n" } };
    QTest::newRow("beside a light sensor")
            << Tree { { "iio:device0", light }, { "iio:device1", accelerometer } }
            << QStringLiteral("iio:device1");
    // Compared as text, "iio:device10" comes before "iio:device2"; the numbers have to be compared
    // as 10 and 2.
    QTest::newRow("kernel's numbering, not the name's")
            << Tree { { "iio:device10", accelerometer }, { "iio:device2", accelerometer } }
            << QStringLiteral("iio:device2");
    // The first device lacks z, so it must be passed over although its number is lower.
    QTest::newRow("two axes only") << Tree {
        { "iio:device0", { { "in_accel_x_raw", "0\n" }, { "in_accel_y_raw", "0\n" } } },
        { "iio:device1", accelerometer }
    } << QStringLiteral("iio:device1");
    QTest::newRow("none") << Tree { { "iio:device0", light } } << QString();
    // With no entries the loop in the test creates nothing, so the folder searched does not exist
    // at all.
    QTest::newRow("no devices") << Tree() << QString();
}

void TestIioAccelerometer::findsFirstAccelerometer()
{
    QFETCH(Tree, devices);
    QFETCH(QString, found);
    const QString tree = folder(QStringLiteral("devices"));
    // Devices of the row before would otherwise still be found; writeTree() clears just the one
    // device folder it is given.
    QDir(tree).removeRecursively();
    for (auto entry = devices.cbegin(); entry != devices.cend(); ++entry)
        QVERIFY(writeTree(tree + QLatin1Char('/') + entry.key(), entry.value()));

    QCOMPARE(IioAccelerometer::findDevice(tree),
             found.isEmpty() ? QString() : tree + QLatin1Char('/') + found);
}

// The phone's own file is not on this machine; a file named by the user
// comes before any other source.
void TestIioAccelerometer::takenWhereThePhoneFileIsMissing()
{
    const QString tree = folder(QStringLiteral("sysfs"));
    QVERIFY(writeTree(tree + QStringLiteral("/iio:device0"), device("1400\n", "-20\n", "981\n")));
    qputenv("ZINTARO_IIO_DIR", tree.toLocal8Bit());
    qunsetenv("ZINTARO_ACCELEROMETER_FILE");
    const MotionSensor iioSensor;
    Accelerometer fromIio(iioSensor);
    // The spy counts from here on, so the measurement must arrive from the event loop that wait()
    // runs.
    QSignalSpy iio(&fromIio, &Accelerometer::forces_measured);
    QVERIFY(iio.wait());
    QCOMPARE(iio.at(0), QVariantList({ 1400, -20, 981 }));

    // ZINTARO_IIO_DIR stays set and its device still holds 1400, -20 and 981, so 1, 2 and 3 can
    // only come from the file winning over a working device.
    QVERIFY(TestFiles::writeFile(folder(QStringLiteral("coord")), "1 2 3\n"));
    qputenv("ZINTARO_ACCELEROMETER_FILE", folder(QStringLiteral("coord")).toLocal8Bit());
    const MotionSensor fileSensor;
    Accelerometer fromFile(fileSensor);
    QSignalSpy file(&fromFile, &Accelerometer::forces_measured);
    QVERIFY(file.wait());
    QCOMPARE(file.at(0), QVariantList({ 1, 2, 3 }));
}

ZINTARO_TEST_MAIN(TestIioAccelerometer)

#include "tst_iioaccelerometer.moc"
