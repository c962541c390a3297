/*
 * Checks the store of letters the user has traced: what add() accepts, how many traces it keeps,
 * and how it treats bad lines, links and a folder it can't write to. The tests use a real file,
 * learnt/letters below the working folder, and init() removes that folder so that none of them
 * sees another's letters. A second LetterExamples object on the same path shows what really
 * reached the disk, while the first one shows what is held in memory.
 */
#include "testfiles.h"
#include "testmain.h"
#include "unprivileged.h"

#include "input/letterexamples.h"

#include <sys/stat.h>

namespace {

using Trace = LetterExamples::Trace;

// Gives a different trace for each offset, so that order and mix-ups show. trace(1) is the stroke
// (1, 10), (6, 40), (10, -3) and the single point (0, 1); the -3 checks that a minus sign survives
// the file.
Trace trace(int offset)
{
    return { { QPoint(offset, 10), QPoint(offset + 5, 40), QPoint(offset + 9, -3) },
             { QPoint(0, offset) } };
}

QString fileName()
{
    return QDir::current().filePath(QStringLiteral("learnt/letters"));
}

} // namespace

// Lets QTest::addColumn() and QFETCH carry a Trace. It has to stand outside the unnamed namespace
// and before the first use.
Q_DECLARE_METATYPE(LetterExamples::Trace)

class TestLetterExamples : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this before each test function and each data row. The folder is then missing,
    // so add() has to create it as well as the file.
    void init() { QDir(QStringLiteral("learnt")).removeRecursively(); }

    void keptAcrossRuns()
    {
        {
            // The inner block destroys the writing object before the file is read. A and Z are
            // added in turn to show that each letter keeps its own traces, in the order they were
            // added.
            LetterExamples examples(fileName());
            examples.add('A', trace(1));
            examples.add('Z', trace(2));
            examples.add('A', trace(3));
        }
        const LetterExamples read(fileName());
        QCOMPARE(read.of('A'), QVector<Trace>({ trace(1), trace(3) }));
        QCOMPARE(read.of('Z'), QVector<Trace>({ trace(2) }));
        QVERIFY(read.of('B').isEmpty());
    }

    // The file holds a hand: its owner's alone.
    void fileIsTheOwnersOnly()
    {
        LetterExamples(fileName()).add('Q', trace(1));
        struct stat status = {};
        QCOMPARE(::stat(QFile::encodeName(fileName()).constData(), &status), 0);
        // The mask drops the file type bits that stat() puts in the same field.
        QCOMPARE(status.st_mode & 0777, mode_t(0600));
    }

    void latestAreKept()
    {
        LetterExamples examples(fileName());
        // Adds three more than fit, so traces 0, 1 and 2 must go and the rest stay, oldest first.
        for (int i = 0; i < LetterExamples::PerLetter + 3; ++i)
            examples.add('K', trace(i));
        QVector<Trace> latest;
        for (int i = 3; i < LetterExamples::PerLetter + 3; ++i)
            latest.append(trace(i));
        QCOMPARE(examples.of('K'), latest);
        // The first object still exists here, so add() itself must have written the file.
        QCOMPARE(LetterExamples(fileName()).of('K'), latest);
    }

    void notLetters_data()
    {
        QTest::addColumn<char>("letter");
        QTest::addColumn<Trace>("trace");

        QTest::newRow("small letter") << 'a' << trace(1);
        QTest::newRow("space") << ' ' << trace(1);
        QTest::newRow("no ink") << 'A' << Trace();
        QTest::newRow("empty stroke") << 'A' << Trace({ {} });
        QTest::newRow("too many strokes")
                << 'A' << Trace(LetterExamples::MaxStrokes + 1, { QPoint(1, 1) });
        QTest::newRow("too many points")
                << 'A' << Trace({ LetterExamples::Stroke(LetterExamples::MaxPoints + 1) });
    }

    void notLetters()
    {
        QFETCH(char, letter);
        QFETCH(Trace, trace);
        LetterExamples examples(fileName());
        examples.add(letter, trace);
        QVERIFY(examples.isEmpty());
        // A refused trace must not even create the file.
        QVERIFY(!QFileInfo::exists(fileName()));
    }

    // Every line that is not one the launcher writes is skipped; the lines
    // around it are kept.
    void badLinesAreSkipped_data()
    {
        QTest::addColumn<QByteArray>("line");

        QTest::newRow("empty") << QByteArray("");
        QTest::newRow("small letter") << QByteArray("b 1,2 3,4");
        QTest::newRow("no space") << QByteArray("B1,2 3,4");
        QTest::newRow("no strokes") << QByteArray("B ");
        QTest::newRow("empty stroke") << QByteArray("B 1,2;;3,4");
        QTest::newRow("three numbers") << QByteArray("B 1,2,3");
        QTest::newRow("one number") << QByteArray("B 1");
        QTest::newRow("word") << QByteArray("B 1,two");
        QTest::newRow("far off") << QByteArray("B 1,2000000");
        QTest::newRow("beyond int") << QByteArray("B 1,99999999999999999999");
        QTest::newRow("two spaces") << QByteArray("B 1,2  3,4");
        QTest::newRow("carriage return") << QByteArray("B 1,2\r");
        // The length is given because the bytes hold a zero, at which QByteArray would otherwise
        // stop.
        QTest::newRow("binary") << QByteArray("B \x00\xff\x01,\x80", 7);
        // One stroke over the limit: MaxStrokes times "1,1;" and a last "1,1".
        QTest::newRow("too many strokes")
                << "B " + QByteArray("1,1;").repeated(LetterExamples::MaxStrokes) + "1,1";
    }

    void badLinesAreSkipped()
    {
        QFETCH(QByteArray, line);
        // A line is a letter, a space and its strokes: points are split by spaces, strokes by
        // semicolons. "C 5,6;7,8" is thus two strokes of one point each. The tested line stands
        // between two good ones to show that reading goes on after it.
        QVERIFY(TestFiles::writeFile(fileName(), "C 1,2 3,4\n" + line + "\nC 5,6;7,8\n"));
        const LetterExamples examples(fileName());
        const QVector<Trace> expected = { { { QPoint(1, 2), QPoint(3, 4) } },
                                          { { QPoint(5, 6) }, { QPoint(7, 8) } } };
        QCOMPARE(examples.of('C'), expected);
        QVERIFY(examples.of('B').isEmpty());
    }

    // A link planted at the path would read, then overwrite, another file.
    void plantedLinkIsNeitherReadNorWrittenThrough()
    {
        QVERIFY(TestFiles::writeFile(QStringLiteral("elsewhere"), "D 1,2\n"));
        QDir().mkpath(QStringLiteral("learnt"));
        // The link's target is absolute, since a relative one would be looked up from learnt/ and
        // not from the working folder.
        QVERIFY(QFile::link(QDir::current().filePath(QStringLiteral("elsewhere")), fileName()));
        LetterExamples examples(fileName());
        QVERIFY(examples.isEmpty());
        examples.add('E', trace(1));
        QCOMPARE(TestFiles::readFile(QStringLiteral("elsewhere")), QByteArray("D 1,2\n"));
        // Links are not read, as checked above, so getting E back means that a file of its own has
        // taken the link's place.
        QCOMPARE(LetterExamples(fileName()).of('E'), QVector<Trace>({ trace(1) }));
    }

    void forgottenForGood()
    {
        LetterExamples examples(fileName());
        examples.add('F', trace(1));
        examples.forget();
        QVERIFY(examples.isEmpty());
        QVERIFY(!QFileInfo::exists(fileName()));
        // A new object would bring back whatever was left on disk.
        QVERIFY(LetterExamples(fileName()).isEmpty());
    }

    void withoutFileNothingIsStored()
    {
        LetterExamples examples;
        examples.add('G', trace(1));
        QCOMPARE(examples.of('G'), QVector<Trace>({ trace(1) }));
        QVERIFY(QDir::current().entryList({ QStringLiteral("*letters*") }).isEmpty());
    }

    // The trace says what failed, never what the user traced.
    void unwritableFolderIsSaid()
    {
        // Root may write to a folder whatever its permission bits say, so the test means something
        // only without that privilege. The object is named so that it lasts until the end of the
        // test.
        const Unprivileged unprivileged;
        QVERIFY(QDir().mkpath(QStringLiteral("learnt")));
        QVERIFY(QFile::setPermissions(QStringLiteral("learnt"),
                                      QFileDevice::ReadOwner | QFileDevice::ExeOwner));
        LetterExamples examples(fileName());
        // The coordinates are unusual numbers, so finding 4321 in the trace could only mean that
        // the ink was written there.
        examples.add('H', { { QPoint(4321, 8765) } });
        const QByteArray traced = TestFiles::readFile(TestFiles::traceFile());
        QVERIFY2(traced.contains("\"LE-1\""), traced.constData());
        QVERIFY2(!traced.contains("4321"), traced.constData());
        // A failed write doesn't lose the trace for the current run.
        QCOMPARE(examples.of('H').size(), 1);
    }
};

ZINTARO_TEST_MAIN(TestLetterExamples)

#include "tst_letterexamples.moc"
