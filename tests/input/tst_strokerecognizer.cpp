#include "testmain.h"
#include "lettertraces.h"
#include "unipenletters.h"

#include "input/strokerecognizer.h"

#include <QMap>
#include <QtEndian>

#include <cstring>

namespace {

using Trace = StrokeRecognizer::Trace;

const QSize PhoneCanvas(778, 297);

char best(const StrokeRecognizer::Scores &scores)
{
    return char('A' + (std::max_element(scores.cbegin(), scores.cend()) - scores.cbegin()));
}

char read(const Trace &trace)
{
    return best(StrokeRecognizer::builtIn().read(StrokeRecognizer::features(trace)));
}

std::pair<char, char> twoBest(StrokeRecognizer::Scores scores)
{
    const char first = best(scores);
    scores[first - 'A'] = -1e9;
    return { first, best(scores) };
}

// The best two, for letters one hand writes as another writes a second one.
bool listed(const StrokeRecognizer::Scores &scores, char letter)
{
    const auto [first, second] = twoBest(scores);
    return first == letter || second == letter;
}

QByteArray shippedModel()
{
    QFile file(QStringLiteral(":/models/letters.model"));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The model's networks, each as a model of its own, cut where its header
// says it ends.
QByteArrayList networksOf(const QByteArray &model)
{
    QByteArrayList networks;
    for (int at = 0; at + 16 <= model.size();) {
        const auto word = [&](int k) {
            return qFromLittleEndian<quint32>(model.constData() + at + 4 * k);
        };
        const qint64 inputs = word(1);
        const qint64 hidden = word(2);
        const qint64 outputs = word(3);
        const qint64 size =
                16 + 4 * (2 * inputs + hidden * inputs + hidden + outputs * hidden + outputs);
        networks << model.mid(at, int(size));
        at += int(size);
    }
    return networks;
}

QString traced(char letter, bool small)
{
    return QString(QChar(small ? letter - 'A' + 'a' : letter));
}

// Traces of the single-stroke sans font, as a finger traces it on the phone.
const QVector<LetterTraces::Trace> &fontTraces()
{
    static const QVector<LetterTraces::Trace> traces =
            LetterTraces({ QStringLiteral("/usr/share/hershey-fonts/futural.jhf") })
                    .generate(PhoneCanvas, 6, 20261215);
    return traces;
}

// A few traces of each letter by writers the model was never trained on.
const QMap<QString, QVector<Trace>> &realTraces()
{
    static const QMap<QString, QVector<Trace>> traces = [] {
        QMap<QString, QVector<Trace>> byLetter;
        const UnipenLetters data(UnipenLetters::localCopy());
        QRandomGenerator random(20261215);
        for (const UnipenLetters::Letter &letter :
             UnipenLetters::isolated(data.of(UnipenLetters::Split::Test))) {
            QVector<Trace> &mine = byLetter[QString(QChar(letter.label))];
            if (mine.size() < 6 && random.bounded(8) == 0)
                mine << UnipenLetters::fitted(letter, PhoneCanvas, random);
        }
        return byLetter;
    }();
    return traces;
}

// A hand that writes its A upside down, as the sign for all: nothing like
// the capitals and small letters learnt.
Trace turnedA(QPoint at, double size)
{
    const auto point = [at, size](double x, double y) {
        return at + QPointF(x * size, y * size).toPoint();
    };
    return { { point(-0.35, -0.5), point(0, 0.5), point(0.35, -0.5) },
             { point(-0.2, -0.1), point(0.2, -0.1) } };
}

Trace upright(QPoint top, int height)
{
    return { { top, top + QPoint(0, height) } };
}

// Nothing like a lone upright stroke: a right angle with a long foot.
Trace corner(QPoint top, int height)
{
    return { { top, top + QPoint(0, height), top + QPoint(height, height) } };
}

} // namespace

Q_DECLARE_METATYPE(Trace)

class TestStrokeRecognizer : public QObject
{
    Q_OBJECT

private slots:
    void readsGeneratedLetters_data();
    void readsGeneratedLetters();
    void readsRealHands_data();
    void readsRealHands();
    void invalidModelKnowsNoLetter_data();
    void invalidModelKnowsNoLetter();
    void networksReadTogether();
    void readsTheModelWhereverItLies();
    void userExamplesWeighIn();
    void examplesDecideBetweenTheTwoBest_data();
    void examplesDecideBetweenTheTwoBest();
};

namespace {

// The two ways a hand's examples of both letters decide between them: by
// which letter's nearest example lies nearer, and by the last layers that
// learnt them. Each acts alone here, the others left out.
enum class Deciding { ByNearness, ByLearning };

} // namespace

Q_DECLARE_METATYPE(Deciding)

void TestStrokeRecognizer::readsGeneratedLetters_data()
{
    QTest::addColumn<char>("letter");
    QTest::addColumn<QVector<Trace>>("traces");
    // An I and an l are one upright stroke: either may come first.
    QTest::addColumn<bool>("eitherFirst");
    QMap<QString, QVector<Trace>> byLetter;
    for (const LetterTraces::Trace &trace : fontTraces())
        byLetter[traced(trace.letter, trace.small)] << trace.strokes;
    QVERIFY2(!byLetter.isEmpty(), "cannot read /usr/share/hershey-fonts/futural.jhf");
    for (auto it = byLetter.cbegin(); it != byLetter.cend(); ++it)
        QTest::newRow(qPrintable(it.key()))
                << it.key().toUpper().at(0).toLatin1() << it.value()
                << (it.key() == QLatin1String("I") || it.key() == QLatin1String("l"));
}

// Most of a letter's traces read right, the others at least come second.
void TestStrokeRecognizer::readsGeneratedLetters()
{
    QFETCH(char, letter);
    QFETCH(QVector<Trace>, traces);
    QFETCH(bool, eitherFirst);
    int right = 0;
    for (const Trace &trace : traces) {
        const auto scores = StrokeRecognizer::builtIn().read(StrokeRecognizer::features(trace));
        right += best(scores) == letter;
        QVERIFY(listed(scores, letter));
    }
    if (!eitherFirst)
        QVERIFY2(right * 2 > traces.size(), qPrintable(QString::number(right)));
}

// Each letter listed for some of its traces, so that no letter is out of
// reach, and most traces listed over all: real hands vary more than a font.
void TestStrokeRecognizer::readsRealHands_data()
{
    QTest::addColumn<QVector<Trace>>("traces");
    QTest::addColumn<QByteArray>("meant");
    QTest::addColumn<double>("atLeast");
    if (realTraces().isEmpty())
        QSKIP("ZINTARO_UNIPEN_DIR names no local copy of UNIPEN train_r01_v07 (see the README)");
    QVector<Trace> all;
    QByteArray allMeant;
    for (auto it = realTraces().cbegin(); it != realTraces().cend(); ++it) {
        const QByteArray meant(it.value().size(), it.key().toUpper().at(0).toLatin1());
        QTest::newRow(qPrintable(it.key())) << it.value() << meant << 1.0 / 3;
        all << it.value();
        allMeant += meant;
    }
    QTest::newRow("every letter") << all << allMeant << 0.88;
}

void TestStrokeRecognizer::readsRealHands()
{
    QFETCH(QVector<Trace>, traces);
    QFETCH(QByteArray, meant);
    QFETCH(double, atLeast);
    int listedCount = 0;
    for (int i = 0; i < traces.size(); ++i)
        listedCount +=
                listed(StrokeRecognizer::builtIn().read(StrokeRecognizer::features(traces.at(i))),
                       meant.at(i));
    QVERIFY2(listedCount >= atLeast * traces.size(),
             qPrintable(QStringLiteral("%1 of %2").arg(listedCount).arg(traces.size())));
}

void TestStrokeRecognizer::invalidModelKnowsNoLetter_data()
{
    const QByteArray model = shippedModel();
    QVERIFY(!model.isEmpty());
    QTest::addColumn<QByteArray>("model");
    QTest::newRow("nothing") << QByteArray();
    QTest::newRow("another file") << QByteArray("\x89PNG\r\n\x1a\n", 8) + model.mid(8);
    QTest::newRow("cut short") << model.left(model.size() - 4);
    QTest::newRow("with bytes after it") << model + "more";
    QTest::newRow("a network cut short after it") << model + model.left(64);
    QTest::newRow("another size of features") << [&model] {
        QByteArray other = model;
        other[4] = char(other.at(4) + 1);
        return other;
    }();
}

void TestStrokeRecognizer::invalidModelKnowsNoLetter()
{
    QFETCH(QByteArray, model);
    const StrokeRecognizer recognizer(model);
    QVERIFY(!recognizer.isValid());
    const auto scores = recognizer.read(StrokeRecognizer::features(fontTraces().first().strokes));
    QCOMPARE(*std::min_element(scores.cbegin(), scores.cend()),
             *std::max_element(scores.cbegin(), scores.cend()));
}

// Bytes a float cannot be read from in place, one past a word's start, give
// the same model as the one compiled in.
void TestStrokeRecognizer::readsTheModelWhereverItLies()
{
    const QByteArray model = shippedModel();
    QByteArray room(model.size() + 1, '\0');
    std::memcpy(room.data() + 1, model.constData(), size_t(model.size()));
    const StrokeRecognizer shifted(QByteArray::fromRawData(room.constData() + 1, model.size()));
    QVERIFY(shifted.isValid());
    for (const LetterTraces::Trace &trace : fontTraces().mid(0, 5)) {
        const LetterFeatures features = StrokeRecognizer::features(trace.strokes);
        QCOMPARE(shifted.probabilities(features),
                 StrokeRecognizer::builtIn().probabilities(features));
    }
}

// Several networks find each letter as likely as they do on average.
void TestStrokeRecognizer::networksReadTogether()
{
    const QByteArrayList networks = networksOf(shippedModel());
    QVERIFY(networks.size() > 1);
    QCOMPARE(networks.join(), shippedModel());
    const LetterFeatures features = StrokeRecognizer::features(fontTraces().first().strokes);
    QVector<double> mean(StrokeRecognizer::Classes);
    for (const QByteArray &network : networks) {
        const StrokeRecognizer alone(network);
        QVERIFY(alone.isValid());
        const QVector<float> p = alone.probabilities(features);
        for (int c = 0; c < mean.size(); ++c)
            mean[c] += p.at(c) / networks.size();
    }
    const QVector<float> together = StrokeRecognizer::builtIn().probabilities(features);
    for (int c = 0; c < mean.size(); ++c)
        QVERIFY2(std::abs(together.at(c) - mean.at(c)) < 1e-5, qPrintable(QString::number(c)));
    const StrokeRecognizer first(networks.first());
    QVERIFY(first.probabilities(features) != together);
}

// A letter the model misreads in this hand reads right once the hand's own
// traces of it are given, and a letter it reads right stays right.
void TestStrokeRecognizer::userExamplesWeighIn()
{
    QVERIFY(StrokeRecognizer::builtIn().isValid());
    const Trace later = turnedA({ 380, 150 }, 160);
    QVERIFY2(read(later) != 'A', "the model reads this hand's A already");
    std::array<QVector<Trace>, StrokeRecognizer::Capitals> examples;
    examples['A' - 'A'] = { turnedA({ 200, 120 }, 120), turnedA({ 500, 160 }, 200),
                            turnedA({ 300, 140 }, 90) };
    const StrokeRecognizer::ExamplesOf mine = [&examples](char letter) -> const QVector<Trace> & {
        return examples[letter - 'A'];
    };
    const auto &recognizer = StrokeRecognizer::builtIn();
    QCOMPARE(best(recognizer.read(StrokeRecognizer::features(later), mine)), 'A');
    for (const LetterTraces::Trace &trace : fontTraces()) {
        if (read(trace.strokes) != trace.letter)
            continue;
        QCOMPARE(best(recognizer.read(StrokeRecognizer::features(trace.strokes), mine)),
                 trace.letter);
    }
}

void TestStrokeRecognizer::examplesDecideBetweenTheTwoBest_data()
{
    QTest::addColumn<Trace>("ofFirst");
    QTest::addColumn<Trace>("ofSecond");
    QTest::addColumn<bool>("secondWins");
    QTest::addColumn<Deciding>("deciding");
    const Trace like = upright({ 150, 40 }, 220);
    const Trace unlike = corner({ 500, 60 }, 120);
    for (const auto &[how, deciding] : { std::pair("by nearness", Deciding::ByNearness),
                                         std::pair("by learning", Deciding::ByLearning) }) {
        const auto row = [how = how](const char *name) -> QTestData & {
            return QTest::addRow("%s, %s", name, how);
        };
        row("the second's example is like it") << unlike << like << true << deciding;
        row("the first's example is like it") << like << unlike << false << deciding;
        row("only the second has an example") << Trace() << like << false << deciding;
    }
}

// Of the two letters the model finds a lone upright stroke likeliest to be,
// I and L, the hand's own examples of both decide which it reads; with an
// example of one of them only, nothing is decided.
void TestStrokeRecognizer::examplesDecideBetweenTheTwoBest()
{
    QFETCH(Trace, ofFirst);
    QFETCH(Trace, ofSecond);
    QFETCH(bool, secondWins);
    QFETCH(Deciding, deciding);
    const Trace trace = upright({ 400, 80 }, 150);
    const auto &recognizer = StrokeRecognizer::builtIn();
    const auto [first, second] = twoBest(recognizer.read(StrokeRecognizer::features(trace)));
    QCOMPARE(QSet<char>({ first, second }), QSet<char>({ 'I', 'L' }));
    std::array<QVector<Trace>, StrokeRecognizer::Capitals> examples;
    if (!ofFirst.isEmpty())
        examples[first - 'A'] << ofFirst;
    examples[second - 'A'] << ofSecond;
    const bool learning = deciding == Deciding::ByLearning;
    const auto hand = recognizer.hand(
            [&examples](char letter) -> const QVector<Trace> & { return examples[letter - 'A']; },
            learning ? StrokeRecognizer::Adapting : StrokeRecognizer::Adaptation { 0, 0 });
    StrokeRecognizer::ExampleWeight decidingOnly = StrokeRecognizer::Examples;
    decidingOnly.weight = 0;
    decidingOnly.retraced = 0;
    if (learning)
        decidingOnly.between = 0;
    const auto scores = recognizer.read(StrokeRecognizer::features(trace), hand, decidingOnly);
    QCOMPARE(best(scores), secondWins ? second : first);
}

ZINTARO_TEST_MAIN(TestStrokeRecognizer)
#include "tst_strokerecognizer.moc"
