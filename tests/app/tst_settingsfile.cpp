#include "launchersettings.h"
#include "plantedfile.h"
#include "residentlauncher.h"
#include "testfiles.h"
#include "testmain.h"

#include <memory>

#include <sys/stat.h>

// The settings file as the real program meets it at its first start:
// whatever stands at its path, the program answers at once, records the
// introduction in a file of its own and writes into nobody else's file; and
// where the settings cannot be kept, it says so once.

namespace {

// How the two messages begin, in the trace and after "Zintaro: " on
// standard error.
const QByteArray NotRead = "the settings file";
const QByteArray CannotKeep = "the settings cannot be kept";
const QByteArray IntroductionSeen = "[General]\nnew=1\n";

bool isCharacterDevice(const QString &path)
{
    struct stat status = {};
    return ::stat(QFile::encodeName(path).constData(), &status) == 0 && S_ISCHR(status.st_mode);
}

bool isRegularFile(const QString &path)
{
    struct stat status = {};
    return ::lstat(QFile::encodeName(path).constData(), &status) == 0 && S_ISREG(status.st_mode);
}

} // namespace

class TestSettingsFile : public QObject
{
    Q_OBJECT

private slots:
    void plantedSettings_data();
    void plantedSettings();
    void unwritableFolder_data();
    void unwritableFolder();

private:
    QString none() const { return m_work.filePath(QStringLiteral("none")); }

    QTemporaryDir m_work;
};

void TestSettingsFile::plantedSettings_data()
{
    QTest::addColumn<PlantedFile::Kind>("kind");
    QTest::addColumn<bool>("toDevice");
    QTest::addColumn<bool>("read");

    QTest::newRow("link to a file") << PlantedFile::Link << false << false;
    QTest::newRow("link to an endless device") << PlantedFile::Link << true << false;
    QTest::newRow("FIFO") << PlantedFile::Fifo << false << false;
    QTest::newRow("FIFO with a reader") << PlantedFile::FifoWithReader << false << false;
    QTest::newRow("hard link") << PlantedFile::HardLink << false << true;
    if (PlantedFile::canPlantOtherOwner())
        QTest::newRow("other owner") << PlantedFile::OtherOwner << false << true;
}

// A hard link or a file of another owner is read as the file it is; the
// rest are not read at all. Either way the first write replaces the name.
void TestSettingsFile::plantedSettings()
{
    QFETCH(PlantedFile::Kind, kind);
    QFETCH(bool, toDevice);
    QFETCH(bool, read);
    ResidentLauncher launcher(none(), none(), none());
    const QDir folder(LauncherSettings::folder(launcher.settingsFolder()));
    const QString path = LauncherSettings::file(launcher.settingsFolder());
    QVERIFY(folder.mkpath(QStringLiteral(".")));
    const QString device = toDevice
            ? HostileFiles::makeEndlessDevice(folder.filePath(QStringLiteral("zero")))
            : QString();
    std::unique_ptr<PlantedFile> file;
    if (toDevice)
        QVERIFY(!device.isEmpty() && HostileFiles::makeLink(device, path));
    else
        file = std::make_unique<PlantedFile>(folder, QFileInfo(path).fileName(), kind);
    QVERIFY(toDevice || file->isPlanted());

    QVERIFY(launcher.start());
    QVERIFY2(launcher.waitUntilResident(), qPrintable(launcher.lastWords()));

    QTRY_VERIFY(isRegularFile(path));
    QCOMPARE(TestFiles::readFile(path), IntroductionSeen);
    if (toDevice)
        QVERIFY(isCharacterDevice(device));
    else if (kind != PlantedFile::Fifo && kind != PlantedFile::FifoWithReader)
        file->verifyLeftAlone();
    const QString trace = TestFiles::traceFile(launcher.folder());
    QCOMPARE(TestFiles::readFile(trace).count(NotRead), read ? 0 : 1);
    QCOMPARE(launcher.output().count("Zintaro: " + NotRead), read ? 0 : 1);
}

void TestSettingsFile::unwritableFolder_data()
{
    QTest::addColumn<bool>("permissionOnly");

    // Root writes into a folder without write permission all the same.
    if (::geteuid() != 0)
        QTest::newRow("folder without write permission") << true;
    QTest::newRow("folder the system lets nobody write into") << false;
}

void TestSettingsFile::unwritableFolder()
{
    QFETCH(bool, permissionOnly);
    ResidentLauncher launcher(none(), none(), none());
    const QString folder = LauncherSettings::folder(launcher.settingsFolder());
    QVERIFY(QDir().mkpath(launcher.settingsFolder()));
    if (permissionOnly)
        QVERIFY(QDir().mkpath(folder)
                && QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner));
    else
        QVERIFY(HostileFiles::makeLink(QStringLiteral("/sys/fs"), folder));

    QVERIFY(launcher.start());
    QVERIFY2(launcher.waitUntilResident(), qPrintable(launcher.lastWords()));

    const QString trace = TestFiles::traceFile(launcher.folder());
    QTRY_COMPARE(TestFiles::readFile(trace).count(CannotKeep), 1);
    QCOMPARE(launcher.output().count("Zintaro: " + CannotKeep), 1);
}

ZINTARO_TEST_MAIN(TestSettingsFile)

#include "tst_settingsfile.moc"
