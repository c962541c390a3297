/*
 * Starts small shell programs through ProcessLauncher and judges it by what they leave behind: a
 * marker file with their arguments, a file with their process id, the trace file and their entries
 * in /proc. The programs run on their own, so results are polled for. The files have fixed names
 * in the current folder, so init() removes them before each row. One test repeats its start in a
 * child process, because the locale has to differ from the start of the process on.
 */
#include "app/processlauncher.h"
#include "processstat.h"
#include "testfiles.h"
#include "testmain.h"

#include <QStandardPaths>

#include <csignal>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

using TestFiles::readFile;

namespace {

// A program whose folder and arguments may hold any bytes: it writes each
// argument on a line of the marker file.
const QByteArray DumpScript =
        "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > marker.tmp\n"
        "mv marker.tmp marker\n";

// Written through the bytes of its path: Qt's file classes would take the
// path as text in the locale's encoding.
void writeProgram(const QByteArray &folder)
{
    // The result is ignored: a folder that already exists is used as it is.
    mkdir(folder.constData(), 0700);
    const QByteArray path = folder + "/dump";
    // The stream is a temporary and closes at the end of the statement. Linux refuses to execute a
    // file that is still open for writing, so it must be closed before the start.
    std::ofstream(path.constData()) << DumpScript.constData();
    chmod(path.constData(), 0700);
}

// Goes through the numbered folders of /proc; other names give 0 from toInt() and are passed over.
// A child that has ended stays in state Z under our process id until it is waited for.
QList<pid_t> zombieChildren()
{
    QList<pid_t> zombies;
    for (const QString &entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        const ProcessStat status = ProcessStat::of(entry.toInt());
        if (entry.toInt() > 0 && status.parent == getpid() && status.state == 'Z')
            zombies << entry.toInt();
    }
    return zombies;
}

// Waits for the line end that echo writes last, so a half-written number is not taken for the
// whole. Gives -1 when nothing complete appears within 20 seconds.
pid_t writtenPid(const QString &file)
{
    QByteArray content;
    if (!QTest::qWaitFor([&] { return (content = readFile(file)).endsWith('\n'); }, 20000))
        return -1;
    return pid_t(content.trimmed().toInt());
}

// The command comes percent-encoded in the environment. The child ignores the result of the start,
// and the parent judges by the marker file.
const ChildCase::Table Children = {
    { "start-command",
      [] {
          ProcessLauncher::start(QByteArray::fromPercentEncoding(qgetenv("COMMAND")).toStdString());
      } },
};

} // namespace

class TestProcessLauncher : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        // A file left by an earlier row would satisfy the next wait at once, before the new
        // program has written anything.
        QFile::remove(QStringLiteral("marker"));
        QFile::remove(QStringLiteral("pid"));
        QFile::remove(TestFiles::traceFile());
    }

    void cleanup()
    {
        // The check matters: kill() takes -1 as every process we may signal and 0 as our own
        // process group.
        if (m_started > 0)
            kill(m_started, SIGKILL);
        m_started = -1;
    }

    void findsProgramsOnTheSearchPath_data()
    {
        QTest::addColumn<QString>("program");
        QTest::addColumn<QString>("found");
        const QString later = QDir::current().filePath(QStringLiteral("later"));
        QTest::newRow("executable in a later folder") << "tool" << later + QStringLiteral("/tool");
        QTest::newRow("folder of that name skipped")
                << "folder" << later + QStringLiteral("/folder");
        QTest::newRow("nowhere") << "no-such-program" << QString();
        // A name with a slash is returned as given, without a look at whether the file exists.
        QTest::newRow("path kept") << "/no/such/tool"
                                   << "/no/such/tool";
        QTest::newRow("relative path kept") << "./tool"
                                            << "./tool";
    }

    // The first folder holds a file that cannot run and a folder of the same
    // names; an empty entry of the path is skipped, as QStandardPaths does.
    void findsProgramsOnTheSearchPath()
    {
        QFETCH(QString, program);
        QFETCH(QString, found);
        QDir().mkpath(QStringLiteral("earlier/folder"));
        QVERIFY(TestFiles::writeFile(QStringLiteral("earlier/tool"), "#!/bin/sh\n"));
        // Despite its name, later/folder is an executable file here, to be found after the folder
        // earlier/folder has been passed over.
        for (const char *name : { "later/tool", "later/folder" }) {
            QVERIFY(TestFiles::writeFile(QString::fromLatin1(name), "#!/bin/sh\n"));
            QFile::setPermissions(QString::fromLatin1(name),
                                  QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                          | QFileDevice::ExeOwner);
        }
        const QByteArray path = qgetenv("PATH");
        // The double colon makes the empty entry between the two folders.
        qputenv("PATH",
                (QDir::currentPath() + QStringLiteral("/earlier::") + QDir::currentPath()
                 + QStringLiteral("/later"))
                        .toLocal8Bit());
        const std::string result = ProcessLauncher::findProgram(program.toStdString());
        // Restored before the comparison, which leaves the function on failure and would hand the
        // changed path to the tests that follow.
        qputenv("PATH", path);
        QCOMPARE(QString::fromStdString(result), found);
    }

    void bytesReachTheProgramUnchanged_data()
    {
        QTest::addColumn<QByteArray>("folder");
        QTest::addColumn<QByteArray>("arguments");
        QTest::addColumn<QByteArray>("received");
        QTest::newRow("UTF-8 folder") << QByteArray("Caf\xc3\xa9") << QByteArray("\"two words\" %U")
                                      << QByteArray("two words\n%U\n");
        // Three quotes at each end give an argument that holds the quotes itself:
        // \"\"\"quoted\"\"\" arrives as \"quoted\".
        QTest::newRow("Latin-1 folder")
                << QByteArray("Caf\xe9") << QByteArray("\"\"\"quoted\"\"\" plain")
                << QByteArray("\"quoted\"\nplain\n");
        QTest::newRow("bytes that are no UTF-8")
                << QByteArray("bytes") << QByteArray("\xff\xfe \"\x80 \xc3\"")
                << QByteArray("\xff\xfe\n\x80 \xc3\n");
        // Both letters end in the byte a0, which is a no-break space in Latin-1; splitting at it
        // would cut the word in two. The b stands in a literal of its own because a hex escape
        // takes in all hex digits after it.
        QTest::newRow("à and Р unquoted")
                << QByteArray("voil\xc3\xa0")
                << QByteArray("voil\xc3\xa0 \xd0\xa0im a\xc3\xa0\xd0\xa0"
                              "b")
                << QByteArray("voil\xc3\xa0\n\xd0\xa0im\na\xc3\xa0\xd0\xa0"
                              "b\n");
        QTest::newRow("à and Р quoted")
                << QByteArray("\xd0\xa0") << QByteArray("\"voil\xc3\xa0 \xd0\xa0\" \"\xc3\xa0\"")
                << QByteArray("voil\xc3\xa0 \xd0\xa0\n\xc3\xa0\n");
    }

    // Also where the locale knows no character beyond ASCII.
    void bytesReachTheProgramUnchanged()
    {
        QFETCH(QByteArray, folder);
        QFETCH(QByteArray, arguments);
        QFETCH(QByteArray, received);
        writeProgram(folder);
        // The path is not quoted, so the current folder must not contain a space.
        const QByteArray command =
                QDir::currentPath().toLocal8Bit() + '/' + folder + "/dump " + arguments;

        QVERIFY(ProcessLauncher::start(command.toStdString()) > 0);
        // The script renames its finished file to marker, so the name appears with the full
        // content.
        QTRY_COMPARE(readFile(QStringLiteral("marker")), received);

        // Otherwise the marker of the first start would pass for that of the second.
        QFile::remove(QStringLiteral("marker"));
        QProcessEnvironment cLocale;
        cLocale.insert(QStringLiteral("LC_ALL"), QStringLiteral("C"));
        // Encoded, the command is plain ASCII and no locale can change it on its way: the byte e9
        // travels as %E9.
        cLocale.insert(QStringLiteral("COMMAND"),
                       QString::fromLocal8Bit(command.toPercentEncoding()));
        QCOMPARE(ChildCase::run(QStringLiteral("start-command"), QDir::currentPath(), cLocale)
                         .exitCode,
                 0);
        QTRY_COMPARE(readFile(QStringLiteral("marker")), received);
    }

    // The program runs in a session of its own, adopted by the system: it
    // is no child of ours, running or ended.
    void startedProgramIsNeitherOurChildNorOurZombie()
    {
        // exec keeps the process id, so the number written by the shell is also that of sleep, and
        // cleanup() can end it whichever check fails.
        m_started = ProcessLauncher::start("sh -c \"echo $$ > pid; exec sleep 30\"");
        QVERIFY(m_started > 0);
        // The id returned must be that of the program itself, not of a process in between.
        QCOMPARE(writtenPid(QStringLiteral("pid")), m_started);
        const ProcessStat status = ProcessStat::of(m_started);
        QVERIFY(status.state != 'Z');
        QVERIFY(status.parent != getpid());
        QVERIFY(status.session != getsid(0));
        QCOMPARE(zombieChildren(), QList<pid_t>());

        // Removed so that the next wait cannot read the number of the first program.
        QFile::remove(QStringLiteral("pid"));
        // This one ends at once, which is when a child nobody waits for would turn into a zombie.
        const pid_t brief = ProcessLauncher::start("sh -c \"echo $$ > pid\"");
        QCOMPARE(writtenPid(QStringLiteral("pid")), brief);
        QTRY_VERIFY(ProcessStat::of(brief).parent != getpid());
        QCOMPARE(zombieChildren(), QList<pid_t>());
    }

    void programThatCannotStartIsTraced_data()
    {
        QTest::addColumn<QByteArray>("command");
        QTest::addColumn<QByteArray>("failure");
        QTest::newRow("empty") << QByteArray() << QByteArray("no program named");
        QTest::newRow("not on the path")
                << QByteArray("no-such-program --help")
                << QByteArray("no-such-program: no such program on the search path");
        QTest::newRow("no such file") << QByteArray("/no/such/program")
                                      << QByteArray("/no/such/program: No such file or directory");
        QTest::newRow("not executable")
                << QByteArray("/etc/passwd") << QByteArray("/etc/passwd: Permission denied");
        // One argument beyond what the system takes.
        QTest::newRow("argument too long") << QByteArray("/bin/true ") + QByteArray(256 * 1024, 'a')
                                           << QByteArray("/bin/true: Argument list too long");
    }

    void programThatCannotStartIsTraced()
    {
        QFETCH(QByteArray, command);
        QFETCH(QByteArray, failure);
        std::string reason;
        // Failures that show up only when the program is executed, such as a denied permission,
        // must still reach the caller as -1 and a reason.
        QCOMPARE(ProcessLauncher::start(command.toStdString(), &reason), pid_t(-1));
        QCOMPARE(QByteArray::fromStdString(reason), failure);
        QVERIFY(readFile(TestFiles::traceFile()).contains("\"PL-1\""));
        // A failed start must not leave a process behind to be waited for either.
        QCOMPARE(zombieChildren(), QList<pid_t>());
    }

private:
    // -1 means that there is nothing for cleanup() to end.
    pid_t m_started = -1;
};

ZINTARO_TEST_MAIN_WITH_CHILDREN(TestProcessLauncher, Children)

#include "tst_processlauncher.moc"
