// Trains the stroke recognizer's networks on the UNIPEN writers set aside for
// learning, and measures them on those set aside for tuning.
//
//   lettertrainer train UNIPEN_FOLDER MODEL_FILE
//       writes the model, five networks one after another; the same data
//       always gives the same bytes: each network from a fixed seed of its
//       own, and no arithmetic whose order may change.
//   lettertrainer tune UNIPEN_FOLDER MODEL_FILE
//       prints, for the tuning writers, how often the best letter is right,
//       how often the meant letter is the best or the close second at each
//       margin, and how the user's examples weigh in at each weight, with
//       examples of every letter and of a few only. With
//       ZINTARO_TRAIN_ENGINE_CACHE=FILE, also the engine's letter at each
//       weight, its readings of every eighth tuning letter kept in FILE;
//       with ZINTARO_TRAIN_NEAREST=1, a nearest-template matcher on the same
//       features; with ZINTARO_TRAIN_EXAMPLES_ONLY=1, only the examples.

#include "input/inknormalizer.h"
#include "input/letterfeatures.h"
#include "input/lettervote.h"
#include "input/ocr.h"
#include "input/strokerecognizer.h"
#include "lettertraces.h"
#include "unipenletters.h"

#include <QCoreApplication>
#include <QFile>
#include <QImage>
#include <QRandomGenerator>
#include <QMap>
#include <QSaveFile>
#include <QThread>
#include <QtEndian>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <memory>
#include <random>

namespace {

const quint32 Seed = 20260301;
const int Networks = 5; // whose probabilities the recognizer averages
const int Hidden = 256;
const int Epochs = 20;
const int Batch = 32;
const double Rate = 0.02;
const double Momentum = 0.9;
const double Decay = 1e-4;
const QStringList FontFiles { QStringLiteral("/usr/share/hershey-fonts/futural.jhf"),
                              QStringLiteral("/usr/share/hershey-fonts/futuram.jhf"),
                              QStringLiteral("/usr/share/hershey-fonts/timesr.jhf") };
const int FontTraces = 30; // of each letter of each font

using Random = std::mt19937;

// Portable across standard libraries, unlike std::uniform_real_distribution.
double uniform(Random &random, double low, double high)
{
    return low + (random() >> 8) * (1.0 / 16777216.0) * (high - low);
}

int classOf(char label)
{
    return label >= 'a' ? StrokeRecognizer::Capitals + (label - 'a') : label - 'A';
}

// A letter as another hand of the same writer might have traced it: slanted,
// turned a little, wider or narrower.
QVector<LetterFeatures::Stroke> varied(const UnipenLetters::Letter &letter, Random &random)
{
    const double shear = uniform(random, -0.3, 0.3);
    const double turn = uniform(random, -0.12, 0.12);
    const double wide = std::exp(uniform(random, -0.2, 0.2));
    const double c = std::cos(turn);
    const double s = std::sin(turn);
    QVector<LetterFeatures::Stroke> strokes = letter.strokes;
    for (auto &stroke : strokes) {
        for (QPointF &point : stroke) {
            const double x = (point.x() + shear * point.y()) * wide;
            const double y = point.y();
            point = QPointF(c * x - s * y, s * x + c * y);
        }
    }
    return strokes;
}

struct Network
{
    int inputs = LetterFeatures::Size;
    int hidden = Hidden;
    int outputs = StrokeRecognizer::Classes;
    std::vector<float> mean, scale, w1, b1, w2, b2;

    QByteArray bytes() const
    {
        QByteArray out("ZSR1");
        const auto word = [&out](quint32 value) {
            char le[4];
            qToLittleEndian(value, le);
            out.append(le, 4);
        };
        word(quint32(inputs));
        word(quint32(hidden));
        word(quint32(outputs));
        for (const std::vector<float> *part : { &mean, &scale, &w1, &b1, &w2, &b2 }) {
            for (const float value : *part) {
                quint32 bits;
                std::memcpy(&bits, &value, sizeof bits);
                word(bits);
            }
        }
        return out;
    }
};

// Per feature, its mean and the inverse of its spread over the learning set,
// so that every input starts on the same footing.
void standardise(Network &net, const QVector<QVector<float>> &samples)
{
    net.mean.assign(net.inputs, 0);
    net.scale.assign(net.inputs, 0);
    std::vector<double> sum(net.inputs), squares(net.inputs);
    for (const auto &x : samples) {
        for (int i = 0; i < net.inputs; ++i) {
            sum[i] += x.at(i);
            squares[i] += double(x.at(i)) * x.at(i);
        }
    }
    for (int i = 0; i < net.inputs; ++i) {
        const double mean = sum[i] / samples.size();
        const double spread = std::sqrt(std::max(squares[i] / samples.size() - mean * mean, 0.0));
        net.mean[i] = float(mean);
        net.scale[i] = float(1.0 / std::max(spread, 1e-3));
    }
}

void initialise(Network &net, Random &random)
{
    const auto fill = [&random](std::vector<float> &weights, int count, int fanIn, int fanOut) {
        const double bound = std::sqrt(6.0 / (fanIn + fanOut));
        weights.resize(count);
        for (float &w : weights)
            w = float(uniform(random, -bound, bound));
    };
    fill(net.w1, net.hidden * net.inputs, net.inputs, net.hidden);
    fill(net.w2, net.outputs * net.hidden, net.hidden, net.outputs);
    net.b1.assign(net.hidden, 0);
    net.b2.assign(net.outputs, 0);
}

struct Gradient
{
    std::vector<float> w1, b1, w2, b2;
    explicit Gradient(const Network &net)
        : w1(net.w1.size()), b1(net.b1.size()), w2(net.w2.size()), b2(net.b2.size())
    {
    }
};

// One letter through the network and back: adds its share of the gradient
// of the cross-entropy.
void backpropagate(const Network &net, const QVector<float> &features, int target,
                   Gradient &gradient)
{
    std::vector<float> x(net.inputs), h(net.hidden), o(net.outputs);
    for (int i = 0; i < net.inputs; ++i)
        x[i] = (features.at(i) - net.mean[i]) * net.scale[i];
    for (int j = 0; j < net.hidden; ++j) {
        float sum = net.b1[j];
        const float *row = &net.w1[size_t(j) * net.inputs];
        for (int i = 0; i < net.inputs; ++i)
            sum += row[i] * x[i];
        h[j] = std::max(sum, 0.0f);
    }
    for (int k = 0; k < net.outputs; ++k) {
        float sum = net.b2[k];
        const float *row = &net.w2[size_t(k) * net.hidden];
        for (int j = 0; j < net.hidden; ++j)
            sum += row[j] * h[j];
        o[k] = sum;
    }
    const float top = *std::max_element(o.begin(), o.end());
    float total = 0;
    for (float &v : o) {
        v = std::exp(v - top);
        total += v;
    }
    std::vector<float> dh(net.hidden, 0.0f);
    for (int k = 0; k < net.outputs; ++k) {
        const float d = o[k] / total - (k == target ? 1.0f : 0.0f);
        gradient.b2[k] += d;
        float *grow = &gradient.w2[size_t(k) * net.hidden];
        const float *row = &net.w2[size_t(k) * net.hidden];
        for (int j = 0; j < net.hidden; ++j) {
            grow[j] += d * h[j];
            dh[j] += d * row[j];
        }
    }
    for (int j = 0; j < net.hidden; ++j) {
        if (h[j] <= 0)
            continue;
        gradient.b1[j] += dh[j];
        float *grow = &gradient.w1[size_t(j) * net.inputs];
        for (int i = 0; i < net.inputs; ++i)
            grow[i] += dh[j] * x[i];
    }
}

void step(std::vector<float> &weights, std::vector<float> &velocity, std::vector<float> &gradient,
          double rate, bool decay)
{
    for (size_t i = 0; i < weights.size(); ++i) {
        const double g = gradient[i] / Batch + (decay ? Decay * weights[i] : 0.0);
        velocity[i] = float(Momentum * velocity[i] - rate * g);
        weights[i] += velocity[i];
        gradient[i] = 0;
    }
}

// One network of the model, from its own seed: the first epoch sees the
// letters as written, the others varied.
Network trainNetwork(const QVector<UnipenLetters::Letter> &letters,
                     const QVector<QVector<float>> &plain, quint32 seed)
{
    Random random(seed);
    Network net;
    standardise(net, plain);
    initialise(net, random);
    Gradient gradient(net);
    Gradient velocity(net);
    std::vector<int> order(letters.size());
    for (int i = 0; i < letters.size(); ++i)
        order[i] = i;
    for (int epoch = 0; epoch < Epochs; ++epoch) {
        for (int i = int(order.size()) - 1; i > 0; --i)
            std::swap(order[i], order[random() % (i + 1)]);
        const double rate = Rate * 0.5 * (1 + std::cos(M_PI * epoch / Epochs));
        for (size_t n = 0; n < order.size(); ++n) {
            const auto &letter = letters.at(order[n]);
            const QVector<float> features = epoch == 0
                    ? plain.at(order[n])
                    : LetterFeatures(varied(letter, random)).values();
            backpropagate(net, features, classOf(letter.label), gradient);
            if ((n + 1) % Batch == 0 || n + 1 == order.size()) {
                step(net.w1, velocity.w1, gradient.w1, rate, true);
                step(net.b1, velocity.b1, gradient.b1, rate, false);
                step(net.w2, velocity.w2, gradient.w2, rate, true);
                step(net.b2, velocity.b2, gradient.b2, rate, false);
            }
        }
    }
    return net;
}

int train(const QString &folder, const QString &modelFile)
{
    const UnipenLetters data(folder);
    if (data.isEmpty()) {
        std::cerr << "lettertrainer: no UNIPEN letters under " << qPrintable(folder) << '\n';
        return 1;
    }
    QVector<UnipenLetters::Letter> letters = data.of(UnipenLetters::Split::Train);
    // The stroke fonts the letter set is drawn from, at other sizes, places
    // and slants than the bench's: printed letters as cleanly as they come.
    const LetterTraces fonts(FontFiles);
    for (const LetterTraces::Trace &trace : fonts.generate(QSize(778, 297), FontTraces, Seed)) {
        UnipenLetters::Letter letter;
        letter.label = trace.small ? char(trace.letter - 'A' + 'a') : trace.letter;
        for (const auto &stroke : trace.strokes) {
            letter.strokes << QVector<QPointF>();
            for (const QPoint &point : stroke)
                letter.strokes.last() << point;
        }
        letters << letter;
    }
    std::cerr << "lettertrainer: " << letters.size() << " letters to learn from, " << Networks
              << " networks\n";
    QVector<QVector<float>> plain;
    for (const auto &letter : letters)
        plain << LetterFeatures(letter.strokes).values();
    // Each network learns on a thread of its own from nothing but its seed,
    // so the bytes do not depend on how the threads run.
    std::vector<Network> networks(Networks);
    std::vector<std::unique_ptr<QThread>> threads;
    for (int k = 0; k < Networks; ++k) {
        threads.emplace_back(QThread::create(
                [&, k] { networks[k] = trainNetwork(letters, plain, Seed + quint32(k)); }));
        threads.back()->start();
    }
    QByteArray model;
    for (int k = 0; k < Networks; ++k) {
        threads[k]->wait();
        model += networks[k].bytes();
    }
    QSaveFile file(modelFile);
    if (!file.open(QIODevice::WriteOnly) || file.write(model) < 0 || !file.commit()) {
        std::cerr << "lettertrainer: cannot write " << qPrintable(modelFile) << '\n';
        return 1;
    }
    return 0;
}

// --- Tuning on the writers set aside for it ---------------------------------

struct Judged
{
    char meant = ' '; // the capital
    bool small = false;
    StrokeRecognizer::Scores scores {};
    QString collection;
};

// The best capital of a set of scores, and the second within the margin.
std::pair<int, int> decided(const StrokeRecognizer::Scores &scores, char engine = ' ',
                            int confidence = 0, LetterVote::Weights weights = { 0, 0 })
{
    const LetterVote vote(scores, engine, confidence, weights);
    return { vote.best() - 'A', vote.runnerUp() == ' ' ? -1 : vote.runnerUp() - 'A' };
}

void reportRight(const char *what, const QVector<Judged> &judged)
{
    int total[2] = {};
    int right[2] = {};
    QMap<QString, QPair<int, int>> perLetter;
    QMap<QString, int> confusions;
    for (const Judged &j : judged) {
        const int best = decided(j.scores).first;
        total[j.small] += 1;
        right[j.small] += best == j.meant - 'A';
        const QString traced(QChar(j.small ? j.meant - 'A' + 'a' : j.meant));
        perLetter[traced].first += best == j.meant - 'A';
        perLetter[traced].second += 1;
        if (best != j.meant - 'A')
            ++confusions[traced + QStringLiteral(" as ") + QChar('A' + best)];
    }
    std::printf("%s: capitals %.2f %% (%d), small %.2f %% (%d)\n", what,
                100.0 * right[0] / std::max(total[0], 1), total[0],
                100.0 * right[1] / std::max(total[1], 1), total[1]);
    QString worst;
    for (auto it = perLetter.cbegin(); it != perLetter.cend(); ++it) {
        if (it.value().first < 0.9 * it.value().second)
            worst += QStringLiteral(" %1 %2/%3")
                             .arg(it.key())
                             .arg(it.value().first)
                             .arg(it.value().second);
    }
    std::printf("  under 90 %%:%s\n", qPrintable(worst));
    QMap<QString, QPair<int, int>> perCollection;
    for (const Judged &j : judged) {
        perCollection[j.collection].first += decided(j.scores).first == j.meant - 'A';
        perCollection[j.collection].second += 1;
    }
    std::printf("  by collection:");
    for (auto it = perCollection.cbegin(); it != perCollection.cend(); ++it)
        std::printf(" %s %d/%d,", qPrintable(it.key()), it.value().first, it.value().second);
    std::printf("\n");
    QVector<QPair<int, QString>> sorted;
    for (auto it = confusions.cbegin(); it != confusions.cend(); ++it)
        sorted << qMakePair(-it.value(), it.key());
    std::sort(sorted.begin(), sorted.end());
    std::printf("  top confusions:");
    for (int i = 0; i < std::min(12, int(sorted.size())); ++i)
        std::printf(" %s %d,", qPrintable(sorted.at(i).second), -sorted.at(i).first);
    std::printf("\n");
}

// How often the meant letter is listed, and a second letter shown, when the
// second is shown wherever it comes within the margin of the best.
void reportMargins(const QVector<Judged> &judged)
{
    for (const double margin : { 0.0, 0.5, 1.0, 1.5, 2.0, 2.5, 3.0, 4.0, 5.0 }) {
        int listed = 0;
        int shown = 0;
        for (const Judged &j : judged) {
            const auto [first, second] = decided(j.scores, ' ', 0, { 0, margin });
            shown += second >= 0;
            listed += first == j.meant - 'A' || second == j.meant - 'A';
        }
        std::printf("  margin %.1f: listed %.2f %%, second shown %.2f %%\n", margin,
                    100.0 * listed / judged.size(), 100.0 * shown / judged.size());
    }
}

QVector<Judged> judge(const StrokeRecognizer &recognizer,
                      const QVector<UnipenLetters::Letter> &letters)
{
    QVector<Judged> judged;
    for (const auto &letter : letters)
        judged << Judged { char(std::toupper(letter.label)), letter.label >= 'a',
                           recognizer.read(LetterFeatures(letter.strokes)),
                           letter.writer.section(QLatin1Char(':'), 0, 0) };
    return judged;
}

// The template matcher the network is measured against: the nearest of a
// sample of the learning letters, in the same features.
void reportNearest(const UnipenLetters &data, const QVector<UnipenLetters::Letter> &tune)
{
    const QVector<UnipenLetters::Letter> train = data.of(UnipenLetters::Split::Train);
    QVector<QVector<float>> templates;
    QVector<char> labels;
    for (int i = 0; i < train.size(); i += 4) {
        templates << LetterFeatures(train.at(i).strokes).values();
        labels << char(std::toupper(train.at(i).label));
    }
    QVector<Judged> judged;
    for (int n = 0; n < tune.size(); n += 4) {
        const QVector<float> x = LetterFeatures(tune.at(n).strokes).values();
        double best = 1e300;
        char label = ' ';
        for (int t = 0; t < templates.size(); ++t) {
            double d = 0;
            for (int i = 0; i < x.size(); ++i)
                d += double(x.at(i) - templates.at(t).at(i)) * (x.at(i) - templates.at(t).at(i));
            if (d < best) {
                best = d;
                label = labels.at(t);
            }
        }
        Judged j { char(std::toupper(tune.at(n).label)), tune.at(n).label >= 'a', {}, {} };
        j.scores.fill(-1);
        j.scores[label - 'A'] = 0;
        judged << j;
    }
    std::printf("(nearest of %d templates, every fourth tuning letter)\n", int(templates.size()));
    reportRight("nearest template", judged);
}

// Five traces of each letter by one writer given as that writer's examples,
// and that writer's later traces.
struct Trial
{
    std::array<QVector<StrokeRecognizer::Trace>, StrokeRecognizer::Capitals> examples;
    QVector<LetterFeatures> later;
    QVector<char> meant;

    // What the recognizer learns of the examples, of all the letters or,
    // given few, of two or three letters only, not the same in every hand.
    StrokeRecognizer::Hand hand(const StrokeRecognizer &recognizer,
                                StrokeRecognizer::Adaptation adaptation, int few = -1) const
    {
        static const QVector<StrokeRecognizer::Trace> none;
        return recognizer.hand(
                [&](char c) -> const auto & {
                    return few < 0 || (c - 'A') % 9 == few % 9 ? examples[c - 'A'] : none;
                },
                adaptation);
    }
};

StrokeRecognizer::Trace asTrace(const UnipenLetters::Letter &letter)
{
    StrokeRecognizer::Trace trace;
    for (const auto &stroke : letter.strokes) {
        trace << StrokeRecognizer::Stroke();
        for (const QPointF &point : stroke)
            trace.last() << point.toPoint();
    }
    return trace;
}

// One trial a writer's hand in one case, the letters in the order traced;
// hands with too few later traces are left out.
QVector<Trial> trialsOf(const QVector<UnipenLetters::Letter> &tune)
{
    QMap<QString, QVector<const UnipenLetters::Letter *>> hands;
    for (const auto &letter : tune)
        hands[letter.writer + (letter.label >= 'a' ? QStringLiteral("/small") : QString())]
                << &letter;
    QVector<Trial> trials;
    for (const auto &hand : qAsConst(hands)) {
        Trial trial;
        std::array<int, StrokeRecognizer::Capitals> seen {};
        for (const UnipenLetters::Letter *letter : hand) {
            const int c = std::toupper(letter->label) - 'A';
            if (seen[c]++ < 5) {
                trial.examples[c] << asTrace(*letter);
            } else {
                trial.later << StrokeRecognizer::features(asTrace(*letter));
                trial.meant << char('A' + c);
            }
        }
        if (trial.later.size() >= 26)
            trials << trial;
    }
    return trials;
}

// How near the nearest example of the meant letter is, against that of any
// other letter.
void reportNearness(const StrokeRecognizer &recognizer, const QVector<Trial> &trials)
{
    QVector<double> same;
    QVector<double> other;
    for (const Trial &trial : trials) {
        const StrokeRecognizer::Hand hand = trial.hand(recognizer, { 0, 0 });
        for (int i = 0; i < trial.later.size(); i += 7) {
            const StrokeRecognizer::Inner here = recognizer.inner(trial.later.at(i));
            double nearestSame = 1e9;
            double nearestOther = 1e9;
            for (int c = 0; c < StrokeRecognizer::Capitals; ++c) {
                for (const auto &there : hand.inners[c]) {
                    double &nearest = c == trial.meant.at(i) - 'A' ? nearestSame : nearestOther;
                    nearest = std::min(nearest, StrokeRecognizer::distance(here, there));
                }
            }
            same << nearestSame;
            other << nearestOther;
        }
    }
    std::sort(same.begin(), same.end());
    std::sort(other.begin(), other.end());
    if (!same.isEmpty())
        std::printf("  nearest example, quartiles: of the letter %.2f %.2f %.2f, of another "
                    "%.2f %.2f %.2f\n",
                    same.at(same.size() / 4), same.at(same.size() / 2),
                    same.at(same.size() * 3 / 4), other.at(other.size() / 4),
                    other.at(other.size() / 2), other.at(other.size() * 3 / 4));
}

struct Tally
{
    int right = 0;
    int total = 0;
    double percent() const { return 100.0 * right / std::max(total, 1); }
};

// The later traces read with what the recognizer learnt of each trial's
// examples; where the examples were of a few letters only, only the traces
// of the other letters count.
Tally readLater(const StrokeRecognizer &recognizer, const QVector<Trial> &trials,
                const QVector<StrokeRecognizer::Hand> &hands,
                const StrokeRecognizer::ExampleWeight &weight, bool few)
{
    Tally tally;
    for (int t = 0; t < trials.size(); ++t) {
        const Trial &trial = trials.at(t);
        for (int i = 0; i < trial.later.size(); ++i) {
            const int meant = trial.meant.at(i) - 'A';
            if (few && !hands.at(t).inners[meant].isEmpty())
                continue;
            const auto scores = recognizer.read(trial.later.at(i), hands.at(t), weight);
            tally.right += decided(scores).first == meant;
            ++tally.total;
        }
    }
    return tally;
}

// How the later traces read at each weight of the examples and each way of
// learning them, and how a user who has confirmed a few letters only finds
// the other letters read: examples reaching too far, or learnt too eagerly,
// draw them to their own letters.
void reportWeights(const StrokeRecognizer &recognizer, const QVector<Trial> &trials,
                   StrokeRecognizer::Adaptation adaptation, bool everyWeight)
{
    QVector<StrokeRecognizer::Hand> all;
    QVector<StrokeRecognizer::Hand> few;
    for (int t = 0; t < trials.size(); ++t) {
        all << trials.at(t).hand(recognizer, adaptation);
        few << trials.at(t).hand(recognizer, adaptation, t);
    }
    std::printf(" learning in %d steps of %.2f:\n", adaptation.steps, adaptation.rate);
    const auto report = [&](const QByteArray &what, const StrokeRecognizer::ExampleWeight &with) {
        const Tally later = readLater(recognizer, trials, all, with, false);
        const Tally others = readLater(recognizer, trials, few, with, true);
        std::printf("  %s: %.2f %% of %d later traces, %d hands; with a few letters' examples,"
                    " the others %.2f %% of %d\n",
                    what.constData(), later.percent(), later.total, int(trials.size()),
                    others.percent(), others.total);
    };
    report("the shipped weight", StrokeRecognizer::Examples);
    StrokeRecognizer::ExampleWeight learntOnly = StrokeRecognizer::Examples;
    learntOnly.weight = 0;
    learntOnly.between = 0;
    report("the learnt layers and retraced examples only", learntOnly);
    if (!everyWeight)
        return;
    for (const double weight : { 0.0, 0.25, 0.5, 1.0, 2.0, 4.0 }) {
        for (const double reach : { 0.25, 0.5, 0.75, 1.0 }) {
            StrokeRecognizer::ExampleWeight with = StrokeRecognizer::Examples;
            with.weight = weight;
            with.reach = reach;
            report(QByteArray("examples weight ") + QByteArray::number(weight, 'f', 2) + " reach "
                           + QByteArray::number(reach, 'f', 2),
                   with);
            if (weight == 0)
                break;
        }
    }
    for (const double between : { 0.0, 1.0, 2.0, 4.0 }) {
        StrokeRecognizer::ExampleWeight with = StrokeRecognizer::Examples;
        with.between = between;
        report("the shipped weight, deciding between the two best at "
                       + QByteArray::number(between, 'f', 2),
               with);
    }
}

void reportExamples(const StrokeRecognizer &recognizer, const QVector<UnipenLetters::Letter> &tune)
{
    const QVector<Trial> trials = trialsOf(tune);
    reportNearness(recognizer, trials);
    reportWeights(recognizer, trials, StrokeRecognizer::Adapting, true);
    for (const StrokeRecognizer::Adaptation adaptation :
         { StrokeRecognizer::Adaptation { 0, 0 }, StrokeRecognizer::Adaptation { 20, 0.1 },
           StrokeRecognizer::Adaptation { 10, 1.0 }, StrokeRecognizer::Adaptation { 40, 0.3 } })
        reportWeights(recognizer, trials, adaptation, false);
}

// What the engine reads, once, in the picture getChar makes of a letter
// fitted onto the phone's canvas: kept in a file, since the engine takes a
// tenth of a second a letter and the weights are tried many times over.
struct EngineReading
{
    int index = 0; // among the tuning letters
    char letter = ' ';
    int confidence = 0;
};

QVector<EngineReading> engineReadings(const QVector<UnipenLetters::Letter> &letters,
                                      const QString &cacheFile, int every)
{
    QVector<EngineReading> readings;
    QFile cache(cacheFile);
    if (cache.open(QIODevice::ReadOnly)) {
        for (const QByteArray &line : cache.readAll().split('\n')) {
            const QList<QByteArray> fields = line.split(' ');
            if (fields.size() == 3)
                readings << EngineReading { fields.at(0).toInt(), char(fields.at(1).toInt()),
                                            fields.at(2).toInt() };
        }
        return readings;
    }
    QRandomGenerator random(Seed);
    const QSize phone(778, 297);
    QByteArray lines;
    for (int i = 0; i < letters.size(); i += every) {
        const InkNormalizer ink(UnipenLetters::fitted(letters.at(i), phone, random));
        const QImage picture = ink.picture();
        Ocr ocr;
        ocr.Analyze(picture.constBits(), picture.depth() / 8, picture.bytesPerLine(), 0, 0,
                    picture.width(), picture.height());
        readings << EngineReading { i, ocr.FirstChar(), ocr.confidence() };
        lines += QByteArray::number(i) + ' ' + QByteArray::number(int(ocr.FirstChar())) + ' '
                + QByteArray::number(ocr.confidence()) + '\n';
    }
    QSaveFile out(cacheFile);
    if (out.open(QIODevice::WriteOnly) && out.write(lines) >= 0)
        out.commit();
    return readings;
}

// The engine's letter against the network's, at each weight and margin.
void reportEngine(const QVector<Judged> &judged, const QVector<EngineReading> &readings)
{
    int engineRight = 0;
    for (const EngineReading &reading : readings)
        engineRight += reading.letter == judged.at(reading.index).meant;
    std::printf("engine alone, one reading: %.2f %% of %d\n",
                100.0 * engineRight / std::max(1, int(readings.size())), int(readings.size()));
    for (const double weight : { 0.0, 0.5, 1.0, 1.5, 2.0, 3.0, 4.0 }) {
        for (const double margin : { 1.0, 1.5, 2.0, 2.5, 3.0 }) {
            int right[2] = {};
            int total[2] = {};
            int listed = 0;
            int shown = 0;
            for (const EngineReading &reading : readings) {
                const Judged &j = judged.at(reading.index);
                const auto [first, second] =
                        decided(j.scores, reading.letter, reading.confidence, { weight, margin });
                right[j.small] += first == j.meant - 'A';
                ++total[j.small];
                listed += first == j.meant - 'A' || second == j.meant - 'A';
                shown += second >= 0;
            }
            std::printf("  engine %.1f margin %.1f: capitals %.2f %%, small %.2f %%, listed "
                        "%.2f %%, second shown %.2f %%\n",
                        weight, margin, 100.0 * right[0] / std::max(total[0], 1),
                        100.0 * right[1] / std::max(total[1], 1),
                        100.0 * listed / std::max(1, int(readings.size())),
                        100.0 * shown / std::max(1, int(readings.size())));
        }
    }
}

int tune(const QString &folder, const QString &modelFile)
{
    QFile file(modelFile);
    if (!file.open(QIODevice::ReadOnly))
        return 1;
    const StrokeRecognizer recognizer(file.readAll());
    if (!recognizer.isValid()) {
        std::cerr << "lettertrainer: " << qPrintable(modelFile) << " is no model\n";
        return 1;
    }
    const UnipenLetters data(folder);
    const QVector<UnipenLetters::Letter> tuning =
            UnipenLetters::isolated(data.of(UnipenLetters::Split::Tune));
    if (qEnvironmentVariableIsSet("ZINTARO_TRAIN_EXAMPLES_ONLY")) {
        reportExamples(recognizer, tuning);
        return 0;
    }
    const QVector<Judged> judged = judge(recognizer, tuning);
    reportRight("network", judged);
    reportMargins(judged);
    reportExamples(recognizer, tuning);
    if (qEnvironmentVariableIsSet("ZINTARO_TRAIN_NEAREST"))
        reportNearest(data, tuning);
    const QString cache = qEnvironmentVariable("ZINTARO_TRAIN_ENGINE_CACHE");
    if (!cache.isEmpty()) {
        Ocr::m_data_path = QCoreApplication::applicationFilePath().toStdString();
        reportEngine(judged, engineReadings(tuning, cache, 8));
    }
    return 0;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication application(argc, argv);
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    const QByteArray mode = argc == 4 ? argv[1] : "";
    if (mode == "train")
        return train(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]));
    if (mode == "tune")
        return tune(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]));
    std::fprintf(stderr, "usage: lettertrainer train|tune UNIPEN_FOLDER MODEL_FILE\n");
    return 2;
}
