/*
 * Checks that SafeFile writes under a name without writing through whatever already stands there.
 * Each test starts in a fresh temporary folder that is also the working folder, so the one
 * relative name meets only what the test put there. Rows with links expect a new file at the name
 * and the planted thing untouched, while FIFOs and folders expect a refusal. Messages are counted
 * from a child process that runs the write-twice case in the same folder.
 */
#include "common/safefile.h"

#include "hostilefiles.h"
#include "plantedfile.h"
#include "testfiles.h"
#include "testmain.h"

#include <QImage>

#include <memory>

#include <sys/stat.h>

Q_DECLARE_METATYPE(SafeFile::Mode)

using TestFiles::readFile;
using TestFiles::writeFile;

namespace {

constexpr const char *Name = "report.txt";

// Uses lstat, so a link left at the name would show its own mode and not that of the file it leads
// to. A failed lstat gives 0, which matches neither the 0600 nor the 0640 the tests expect.
mode_t permissions(const char *name)
{
    struct stat status = {};
    return ::lstat(name, &status) == 0 ? status.st_mode & 0777 : 0;
}

// Two writes to one planted name: the writer says why once, not per line.
const ChildCase::Table children = {
    { QStringLiteral("write-twice"),
      [] {
          // With a FIFO the name stands after the first refusal and the second write meets it
          // again, so there a message has to be held back. A link should already be replaced by a
          // file after the first write.
          SafeFile::write(Name, SafeFile::Mode::Append, "one\n");
          SafeFile::write(Name, SafeFile::Mode::Append, "two\n");
      } },
};

} // namespace

class TestSafeFile : public QObject
{
    Q_OBJECT

private slots:
    // QTest calls this before each data row too. The new folder is made before the old one is
    // dropped and removed, and the working folder moves last.
    void init()
    {
        m_folder = std::make_unique<QTemporaryDir>();
        QVERIFY(QDir::setCurrent(m_folder->path()));
    }

    void writesRegularFiles_data()
    {
        QTest::addColumn<QByteArray>("before");
        QTest::addColumn<SafeFile::Mode>("mode");
        QTest::addColumn<QByteArray>("after");
        QTest::newRow("new, appended")
                << QByteArray() << SafeFile::Mode::Append << QByteArray("line\n");
        QTest::newRow("appended") << QByteArray("first\n") << SafeFile::Mode::Append
                                  << QByteArray("first\nline\n");
        // The old content has 20 bytes and the new 5, so overwriting without truncating would
        // leave 15 old bytes behind and fail the comparison.
        QTest::newRow("truncated") << QByteArray("a longer first line\n")
                                   << SafeFile::Mode::Truncate << QByteArray("line\n");
    }

    void writesRegularFiles()
    {
        QFETCH(QByteArray, before);
        QFETCH(SafeFile::Mode, mode);
        QFETCH(QByteArray, after);
        if (!before.isEmpty())
            QVERIFY(writeFile(QString::fromLatin1(Name), before));
        QVERIFY(SafeFile::write(Name, mode, "line\n"));
        QCOMPARE(readFile(QString::fromLatin1(Name)), after);
    }

    void plantedNamesAreNotFollowed_data()
    {
        QTest::addColumn<PlantedFile::Kind>("kind");
        QTest::addColumn<SafeFile::Mode>("mode");
        QTest::addColumn<bool>("written");
        QTest::newRow("link, appended") << PlantedFile::Link << SafeFile::Mode::Append << true;
        QTest::newRow("link, truncated") << PlantedFile::Link << SafeFile::Mode::Truncate << true;
        QTest::newRow("hard link, appended")
                << PlantedFile::HardLink << SafeFile::Mode::Append << true;
        QTest::newRow("hard link, truncated")
                << PlantedFile::HardLink << SafeFile::Mode::Truncate << true;
        if (PlantedFile::canPlantOtherOwner()) {
            QTest::newRow("other owner, appended")
                    << PlantedFile::OtherOwner << SafeFile::Mode::Append << true;
            QTest::newRow("other owner, truncated")
                    << PlantedFile::OtherOwner << SafeFile::Mode::Truncate << true;
        }
        // Opening a FIFO for writing normally waits until a reader comes, so a plain open would
        // hang in this row. With a reader the open succeeds, and the refusal has to rest on the
        // kind of file.
        QTest::newRow("FIFO without reader")
                << PlantedFile::Fifo << SafeFile::Mode::Append << false;
        QTest::newRow("FIFO with reader, appended")
                << PlantedFile::FifoWithReader << SafeFile::Mode::Append << false;
        QTest::newRow("FIFO with reader, truncated")
                << PlantedFile::FifoWithReader << SafeFile::Mode::Truncate << false;
    }

    void plantedNamesAreNotFollowed()
    {
        QFETCH(PlantedFile::Kind, kind);
        QFETCH(SafeFile::Mode, mode);
        QFETCH(bool, written);
        const PlantedFile planted(QDir::current(), QString::fromLatin1(Name), kind);
        QVERIFY(planted.isPlanted());

        QCOMPARE(SafeFile::write(Name, mode, "line\n"), written);
        planted.verifyLeftAlone();
        // In the refused rows the name is still a FIFO, and reading it could wait forever. The
        // exact text also shows that Append took over nothing from the planted file.
        if (written)
            QCOMPARE(readFile(QString::fromLatin1(Name)), QByteArray("line\n"));
    }

    void linkToAFolderOrNowhereIsReplaced_data()
    {
        QTest::addColumn<QString>("target");
        QTest::newRow("folder") << QDir::tempPath();
        // The relative target counts from the link's own folder. A write that followed the link
        // would create missing-target there, which the last check of the test rules out.
        QTest::newRow("dangling") << QStringLiteral("missing-target");
    }

    void linkToAFolderOrNowhereIsReplaced()
    {
        QFETCH(QString, target);
        QVERIFY(HostileFiles::makeLink(target, QString::fromLatin1(Name)));
        QVERIFY(SafeFile::write(Name, SafeFile::Mode::Append, "line\n"));
        QCOMPARE(QFileInfo(QString::fromLatin1(Name)).isSymLink(), false);
        QCOMPARE(readFile(QString::fromLatin1(Name)), QByteArray("line\n"));
        QVERIFY(!QFile::exists(QStringLiteral("missing-target")));
    }

    void folderIsLeftAlone()
    {
        QVERIFY(QDir().mkdir(QString::fromLatin1(Name)));
        QCOMPARE(SafeFile::write(Name, SafeFile::Mode::Truncate, "line\n"), false);
        QVERIFY(QFileInfo(QString::fromLatin1(Name)).isDir());
    }

    void refusalIsSaidOnceOnStandardError_data()
    {
        QTest::addColumn<PlantedFile::Kind>("kind");
        QTest::newRow("link") << PlantedFile::Link;
        QTest::newRow("hard link") << PlantedFile::HardLink;
        QTest::newRow("FIFO") << PlantedFile::Fifo;
    }

    void refusalIsSaidOnceOnStandardError()
    {
        QFETCH(PlantedFile::Kind, kind);
        const PlantedFile planted(QDir::current(), QString::fromLatin1(Name), kind);
        QVERIFY(planted.isPlanted());
        const ChildCase::Result child =
                ChildCase::run(QStringLiteral("write-twice"), QDir::currentPath());
        QCOMPARE(child.exitCode, 0);
        QCOMPARE(child.err.count(planted.message()), 1);
        planted.verifyLeftAlone();
    }

    // The picture of the screen may show anything the user had open.
    void ownerOnlyFileIsNarrowed_data()
    {
        QTest::addColumn<int>("before");
        QTest::newRow("new") << 0;
        QTest::newRow("readable by all") << 0644;
        QTest::newRow("writable by all") << 0666;
        QTest::newRow("owner only") << 0600;
    }

    void ownerOnlyFileIsNarrowed()
    {
        QFETCH(int, before);
        if (before != 0) {
            QVERIFY(writeFile(QString::fromLatin1(Name),
                              "an older picture, longer than the new one"));
            // Set by chmod because the umask cuts the mode of a newly made file: with 022, asking
            // for 0666 gives 0644.
            QCOMPARE(::chmod(Name, mode_t(before)), 0);
        }
        QImage picture(4, 3, QImage::Format_RGB32);
        picture.fill(Qt::darkCyan);
        QVERIFY(SafeFile::save(picture, Name, SafeFile::Access::OwnerOnly));
        QCOMPARE(permissions(Name), mode_t(0600));
        QCOMPARE(QImage(QString::fromLatin1(Name), "PNG"), picture);
    }

    void sharedFileKeepsItsPermissions()
    {
        QVERIFY(writeFile(QString::fromLatin1(Name), "earlier"));
        // 0640 is neither the owner-only 0600 nor the 0644 a new file gets under a umask of 022,
        // so narrowing the file or remaking it with default permissions would show.
        QCOMPARE(::chmod(Name, 0640), 0);
        QVERIFY(SafeFile::write(Name, SafeFile::Mode::Truncate, "line\n"));
        QCOMPARE(permissions(Name), mode_t(0640));
    }

private:
    std::unique_ptr<QTemporaryDir> m_folder;
};

ZINTARO_TEST_MAIN_WITH_CHILDREN(TestSafeFile, children)

#include "tst_safefile.moc"
