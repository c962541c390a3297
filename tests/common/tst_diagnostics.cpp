/*
 * Checks the text that TRACE, TRACE_FUNC and ASSERT write, the size limit of the trace file and
 * the ownership kept by ManagedPointer. Cases that end the process, or whose standard output is
 * compared, run in a child: the parent names one from the children table, lets it run in its own
 * current folder and then reads the files left there. Since the trace file is appended to and
 * shared by all tests, init removes it and the assertion report before each one.
 */
#include "common/diagnostics.h"
#include "common/managedpointer.h"
#include "testfiles.h"
#include "testmain.h"

#include <QDir>
#include <QFile>

#include <string>
#include <thread>
#include <vector>

using TestFiles::readFile;
using TestFiles::writeFile;

namespace {

// Builds the line TRACE is expected to write, where text is the argument as spelled in the source.
// The file name is this one's, so it only fits traces made here.
QByteArray traceLine(const char *text, int line, const char *value)
{
    return QByteArray("TRACE '") + text + "' line " + QByteArray::number(line) + " in file '"
            + __FILE__ + "': " + value + "'\n";
}

// Each child traces or asserts on the line where its line number is taken,
// so that the parent can compare the exact text.
// clang-format off
struct Traced
{
    // The constructor and the constant must stay on one line, or the expected line number no
    // longer agrees with the traced one.
    Traced() { TRACE_FUNC; } static constexpr int ConstructorLine = __LINE__;
};

constexpr int TraceChildLine = __LINE__; void traceEveryKind() { TRACE("QWD-SA-1"); TRACE(std::string()); TRACE(42); Traced traced; (void)traced; }

// A desktop file's name or icon must not retitle or clear the terminal that
// shows the trace.
constexpr int EscapeChildLine = __LINE__; void traceControlCharacters() { TRACE(std::string("\x1b]0;owned\x07\ttab\r\n\x7f\x80\xff\\x1b end")); TRACE(-0.5); }

constexpr int AssertChildLine = __LINE__; void failAnAssertion() { const int answer = 41; ASSERT(answer == 42 && "Must be the answer"); }
// clang-format on

void makeNullPointer()
{
    ManagedPointer<std::string> pointer(nullptr);
}

// The names are the link between the two processes: each must equal the string a test passes to
// ChildCase::run.
const ChildCase::Table children = {
    { QStringLiteral("trace"), traceEveryKind },
    { QStringLiteral("escape"), traceControlCharacters },
    { QStringLiteral("assert"), failAnAssertion },
    { QStringLiteral("null-pointer"), makeNullPointer },
};

} // namespace

class TestDiagnostics : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        QFile::remove(QString::fromLatin1(Diagnostics::TraceFileName));
        QFile::remove(QString::fromLatin1(Diagnostics::AssertFileName));
    }

    void traceLinesGoToFileAndStandardOutput()
    {
        // The child gets the parent's folder, so that its trace file is the one read below.
        const ChildCase::Result child =
                ChildCase::run(QStringLiteral("trace"), QDir::currentPath());
        QCOMPARE(child.exitCode, 0);
        const QByteArray expected = traceLine("\"QWD-SA-1\"", TraceChildLine, "QWD-SA-1")
                + traceLine("std::string()", TraceChildLine, "")
                + traceLine("42", TraceChildLine, "42") + "TRACE_FUNC Traced , "
                + QByteArray::number(Traced::ConstructorLine) + " , " + __FILE__ + "\n";
        QCOMPARE(readFile(QString::fromLatin1(Diagnostics::TraceFileName)), expected);
        QCOMPARE(child.out, expected);
    }

    void controlCharactersInValuesAreEscaped()
    {
        const ChildCase::Result child =
                ChildCase::run(QStringLiteral("escape"), QDir::currentPath());
        QCOMPARE(child.exitCode, 0);
        // Control characters turn into a backslash, x and two digits, so a line feed becomes
        // \x0d's neighbour \x0a and cannot break the line. The tab, the bytes 0x80 and 0xff and a
        // backslash already in the text stay as they are.
        const QByteArray expected =
                traceLine(
                        "std::string(\"\\x1b]0;owned\\x07\\ttab\\r\\n\\x7f\\x80\\xff\\\\x1b end\")",
                        EscapeChildLine, "\\x1b]0;owned\\x07\ttab\\x0d\\x0a\\x7f\x80\xff\\x1b end")
                + traceLine("-0.5", EscapeChildLine, "-0.5");
        QCOMPARE(readFile(QString::fromLatin1(Diagnostics::TraceFileName)), expected);
        QCOMPARE(child.out, expected);
    }

    void tracesAppendToAnExistingFile()
    {
        const QString traceFile = QString::fromLatin1(Diagnostics::TraceFileName);
        QVERIFY(writeFile(traceFile, "earlier\n"));
        // clang-format off
        TRACE(7); const int line = __LINE__;
        // clang-format on
        QCOMPARE(readFile(traceFile), QByteArray("earlier\n") + traceLine("7", line, "7"));
    }

    // A launcher traces for weeks: past its limit the trace keeps its newest
    // whole lines, and nothing else is left in the folder.
    void traceKeepsABoundedTail()
    {
        const QString traceFile = QString::fromLatin1(Diagnostics::TraceFileName);
        QByteArray old;
        // Stops at the first size that reaches the limit, so the next trace finds a file that has
        // to be cut.
        for (int i = 0; old.size() < int(Diagnostics::TraceLimitBytes); ++i)
            old += "old line " + QByteArray::number(i) + "\n";
        QVERIFY(writeFile(traceFile, old));

        // clang-format off
        TRACE("newest"); const int line = __LINE__;
        // clang-format on

        const QByteArray kept = readFile(traceFile);
        // The new line counts towards the tail as well. The lower bound makes sure that old lines
        // are kept and not simply thrown away.
        QVERIFY(kept.size() <= int(Diagnostics::TraceTailBytes));
        QVERIFY(kept.size() > int(Diagnostics::TraceTailBytes) / 2);
        QVERIFY(kept.startsWith("old line "));
        // Eight characters stand before newest in its trace line, so going back ten also drops the
        // line end and the last digit of the old line before it. What remains must occur in the
        // old text right after a line end: the kept part is one unbroken piece and begins with a
        // whole line.
        QVERIFY(old.contains("\n" + kept.left(kept.indexOf("newest") - 10)));
        QVERIFY(kept.endsWith(traceLine("\"newest\"", line, "newest")));
        // A helper file left over from the cutting, hidden or not, would show up here.
        QCOMPARE(QDir().entryList(QDir::Files | QDir::Hidden), QStringList { traceFile });
    }

    // The catalogue is built on a thread of its own while the rest of the
    // program traces: lines stay whole, and none is lost while the trace is
    // cut back to its tail.
    void linesFromSeveralThreadsStayWholeAndKept()
    {
        const QString traceFile = QString::fromLatin1(Diagnostics::TraceFileName);
        // Starts 4096 bytes below the limit, so the threads soon cross it and the cut happens
        // while all of them write.
        QVERIFY(writeFile(traceFile,
                          QByteArray(int(Diagnostics::TraceLimitBytes) - 4096, 'o') + "\n"));
        constexpr int Threads = 4;
        constexpr int Lines = 300;
        std::vector<std::thread> threads;
        // The number is captured by value, since the loop changes it while earlier threads still
        // run.
        for (int t = 0; t < Threads; ++t)
            threads.emplace_back([t] {
                for (int i = 0; i < Lines; ++i)
                    TRACE(std::string(100, char('a' + t)));
            });
        for (std::thread &thread : threads)
            thread.join();

        const QList<QByteArray> lines = readFile(traceFile).split('\n');
        // 4 times 300 lines, and one empty piece after the last line end, make 1201. The long
        // filler line must be gone, while every new line has to fit into what is kept.
        QCOMPARE(lines.size(), Threads * Lines + 1);
        for (int i = 0; i < Threads * Lines; ++i) {
            const QByteArray &line = lines.at(i);
            // The last character but one is the traced letter, just before the closing quote. It
            // must occur at least 100 times, which a line mixed from two threads would miss.
            QVERIFY2(line.startsWith("TRACE '") && line.endsWith("'")
                             && line.count(line.at(line.size() - 2)) >= 100,
                     line.constData());
        }
    }

    void failedAssertionWritesReportAndEndsWith1234()
    {
        const QString reportFile = QString::fromLatin1(Diagnostics::AssertFileName);
        // Longer than the new report, so text left behind by a write without truncation would
        // show.
        QVERIFY(writeFile(reportFile,
                          "a much longer report from an earlier run that must not survive\n\n\n"));

        const ChildCase::Result child =
                ChildCase::run(QStringLiteral("assert"), QDir::currentPath());
        // An exit status keeps only the low eight bits: 1234 - 4 * 256 = 210.
        QCOMPARE(child.exitCode, 1234 % 256);
        const QByteArray expected = QByteArray("ERROR!! Assertion answer == 42 && \"Must be the "
                                               "answer\" failed\n on line ")
                + QByteArray::number(AssertChildLine) + "\n in file " + __FILE__ + "\n";
        QCOMPARE(readFile(reportFile), expected);
        // Only the end is compared, so other output on standard error may come before the report.
        QVERIFY2(child.err.endsWith(expected), child.err.constData());
    }

    void passingAssertionWritesNothing()
    {
        ASSERT(1 + 1 == 2);
        QVERIFY(!QFile::exists(QString::fromLatin1(Diagnostics::AssertFileName)));
    }

    void nullManagedPointerEndsWith1234()
    {
        const ChildCase::Result child =
                ChildCase::run(QStringLiteral("null-pointer"), QDir::currentPath());
        QCOMPARE(child.exitCode, 1234 % 256);
        // The pieces are the assertion, its line number and its file. The number belongs to the
        // header and would change with it, so it is not compared, and the path is only matched by
        // its end.
        const QList<QByteArray> report =
                readFile(QString::fromLatin1(Diagnostics::AssertFileName)).split('\n');
        QCOMPARE(report.value(0), QByteArray("ERROR!! Assertion pointee failed"));
        QVERIFY2(report.value(2).startsWith(" in file ")
                         && report.value(2).endsWith("managedpointer.h"),
                 report.value(2).constData());
    }

    void managedPointerOwnsAndDeletesItsObject()
    {
        // A QPointer turns null by itself when its object is deleted, so it can tell after the
        // inner block whether the object was freed.
        QPointer<QObject> watched;
        {
            ManagedPointer<QObject> pointer(new QObject);
            watched = pointer.get();
            QCOMPARE(pointer.operator->(), watched.data());
            QVERIFY(pointer == true);
        }
        QVERIFY(watched.isNull());
    }
};

ZINTARO_TEST_MAIN_WITH_CHILDREN(TestDiagnostics, children)

#include "tst_diagnostics.moc"
