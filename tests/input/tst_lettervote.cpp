/*
 * Checks how the recognizer's scores and the engine's letter are combined into a best letter and,
 * when the result is close, a second one. Each row gives the scores, the engine's letter and its
 * confidence, and decides() compares both answers. A space stands for no letter.
 */
#include "testmain.h"

#include "input/lettervote.h"

Q_DECLARE_METATYPE(StrokeRecognizer::Scores)

namespace {

// The engine's letter worth 2 at full confidence; the second shown within 1.5.
const LetterVote::Weights Weights { 2.0, 1.5 };

// The recognizer's scores with every letter far behind but the named ones.
StrokeRecognizer::Scores scores(std::initializer_list<std::pair<char, double>> letters)
{
    // Letters are indexed from 'A', so only capitals may be named. At -20 the others stay out of
    // reach even with the full weight of 2 added.
    StrokeRecognizer::Scores scores;
    scores.fill(-20);
    for (const auto &[letter, score] : letters)
        scores[letter - 'A'] = score;
    return scores;
}

} // namespace

class TestLetterVote : public QObject
{
    Q_OBJECT

private slots:
    void decides_data();
    void decides();
};

void TestLetterVote::decides_data()
{
    QTest::addColumn<StrokeRecognizer::Scores>("scores");
    QTest::addColumn<char>("engine");
    QTest::addColumn<int>("confidence");
    QTest::addColumn<char>("best");
    QTest::addColumn<char>("second");
    // F is 1.6 behind, just over the limit of 1.5, so no second is shown; in the next row U is 1.4
    // behind and is.
    QTest::newRow("sure, no engine letter")
            << scores({ { 'T', 0 }, { 'F', -1.6 } }) << ' ' << 0 << 'T' << ' ';
    QTest::newRow("unsure, second shown")
            << scores({ { 'O', -0.5 }, { 'U', -1.9 } }) << ' ' << 0 << 'O' << 'U';
    QTest::newRow("the engine agrees and makes it sure")
            << scores({ { 'O', -0.5 }, { 'U', -1.0 } }) << 'O' << 100 << 'O' << ' ';
    // U gets 2 and rises from -1.5 to 0.5, which leaves O 1.0 behind and still shown.
    QTest::newRow("the engine tips an unsure pair")
            << scores({ { 'O', -0.5 }, { 'U', -1.5 } }) << 'U' << 100 << 'U' << 'O';
    // Half of 2 lifts U from -1.0 to 0, ahead of O at -0.5.
    QTest::newRow("half the confidence, half the weight")
            << scores({ { 'O', -0.5 }, { 'U', -1.0 } }) << 'U' << 50 << 'U' << 'O';
    QTest::newRow("an engine without confidence counts for nothing")
            << scores({ { 'O', -0.5 }, { 'U', -1.5 } }) << 'U' << 0 << 'O' << 'U';
    // Capped, U reaches 0 and O is 0.5 behind. At 250 percent U would gain 5 and reach 3, and O
    // would no longer be shown.
    QTest::newRow("confidence beyond 100 counts as 100")
            << scores({ { 'O', -0.5 }, { 'U', -2.0 } }) << 'U' << 250 << 'U' << 'O';
    QTest::newRow("a line break from the engine is no letter")
            << scores({ { 'H', 0 }, { 'A', -0.1 } }) << '\n'
            << 90 << 'H' << 'A';
    // Taken as a capital A, it would gain 1.8 and beat H.
    QTest::newRow("a small letter from the engine is no capital")
            << scores({ { 'H', 0 }, { 'A', -0.1 } }) << 'a' << 90 << 'H' << 'A';
}

void TestLetterVote::decides()
{
    QFETCH(StrokeRecognizer::Scores, scores);
    QFETCH(char, engine);
    QFETCH(int, confidence);
    QFETCH(char, best);
    QFETCH(char, second);
    const LetterVote vote(scores, engine, confidence, Weights);
    QCOMPARE(vote.best(), best);
    QCOMPARE(vote.runnerUp(), second);
}

ZINTARO_TEST_MAIN(TestLetterVote)
#include "tst_lettervote.moc"
