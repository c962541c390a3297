/*
 * Pins down which plain capital, if there is one, stands for the start of a text. firstLetter()
 * runs once for each row that firstLetter_data() adds and compares BaseLetter's answer with the
 * row's char. A '\0' in that column means that no letter from A to Z is expected, so other
 * scripts, digits, spaces and empty text share one result. The rows hold no state between them,
 * and a new one needs only a name, a text and a letter.
 */
#include "catalogue/baseletter.h"

#include "testmain.h"

class TestBaseLetter : public QObject
{
    Q_OBJECT

private slots:
    void firstLetter_data();
    void firstLetter();
};

void TestBaseLetter::firstLetter_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<char>("letter");

    QTest::newRow("capital") << QStringLiteral("Gimp") << 'G';
    QTest::newRow("small") << QStringLiteral("gitk") << 'G';
    QTest::newRow("acute, composed") << QStringLiteral("\u00c9mile") << 'E';
    QTest::newRow("acute, small") << QStringLiteral("\u00e9mile") << 'E';
    // A plain E with a combining acute after it, so the text starts with the letter itself. It has
    // to give the same answer as the composed form two rows up.
    QTest::newRow("acute, decomposed") << QStringLiteral("E\u0301mile") << 'E';
    QTest::newRow("ring") << QStringLiteral("\u00c5sa") << 'A';
    QTest::newRow("cedilla") << QStringLiteral("\u00e7a") << 'C';
    QTest::newRow("two marks") << QStringLiteral("\u1ec6") << 'E';
    // Unicode gives the dotless i no decomposition, so taking marks off cannot turn it into I. The
    // same holds for the stroked letters, ae, oe, eth, thorn and eng below.
    QTest::newRow("dotless i") << QStringLiteral("\u0131rmak") << 'I';
    QTest::newRow("long s") << QStringLiteral("\u017fun") << 'S';
    QTest::newRow("o with stroke") << QStringLiteral("\u00d8lberg") << 'O';
    // Needs two steps: U+01FF decomposes into U+00F8 and an acute, and U+00F8 must then still be
    // mapped to O.
    QTest::newRow("o with stroke, small, acute") << QStringLiteral("\u01ffre") << 'O';
    QTest::newRow("ae") << QStringLiteral("\u00c6r\u00f8") << 'A';
    QTest::newRow("ae, small, acute") << QStringLiteral("\u01fd") << 'A';
    QTest::newRow("oe") << QStringLiteral("\u0153uvre") << 'O';
    QTest::newRow("sharp s") << QStringLiteral("\u00df") << 'S';
    QTest::newRow("capital sharp s") << QStringLiteral("\u1e9e") << 'S';
    QTest::newRow("l with stroke") << QStringLiteral("\u0141\u00f3d\u017a") << 'L';
    QTest::newRow("d with stroke") << QStringLiteral("\u0111or\u0111e") << 'D';
    QTest::newRow("eth") << QStringLiteral("\u00d0") << 'D';
    QTest::newRow("thorn") << QStringLiteral("\u00de\u00f3r") << 'T';
    QTest::newRow("h with stroke") << QStringLiteral("\u0127") << 'H';
    QTest::newRow("t with stroke") << QStringLiteral("\u0166") << 'T';
    QTest::newRow("eng") << QStringLiteral("\u014b") << 'N';
    QTest::newRow("ij") << QStringLiteral("\u0132sselmeer") << 'I';
    QTest::newRow("Cyrillic") << QStringLiteral("\u0418\u0432\u0430\u043d") << '\0';
    QTest::newRow("Cyrillic lookalike of A") << QStringLiteral("\u0410\u043d\u043d\u0430") << '\0';
    QTest::newRow("Greek") << QStringLiteral("\u03a9mega") << '\0';
    QTest::newRow("Greek with accent") << QStringLiteral("\u038f") << '\0';
    QTest::newRow("CJK") << QStringLiteral("\u6771\u4eac") << '\0';
    // \U takes exactly eight digits, so "bc" is ordinary text after the character. In a QString
    // the character is a surrogate pair, and its first unit alone is no letter.
    QTest::newRow("beyond the basic plane") << QStringLiteral("\U0001d400bc") << '\0';
    QTest::newRow("digit") << QStringLiteral("1Password") << '\0';
    QTest::newRow("space first") << QStringLiteral(" Anchor") << '\0';
    QTest::newRow("mark alone") << QStringLiteral("\u0301") << '\0';
    QTest::newRow("empty") << QString() << '\0';
}

void TestBaseLetter::firstLetter()
{
    QFETCH(QString, text);
    QFETCH(char, letter);

    QCOMPARE(BaseLetter::of(text), letter);
}

ZINTARO_TEST_MAIN(TestBaseLetter)

#include "tst_baseletter.moc"
