#include "input/strokerecognizer.h"

#include <QFile>
#include <QResource>
#include <QSysInfo>
#include <QtEndian>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <numeric>

// Tuned on writers the network never learnt from, in two ways: a writer who
// confirmed five traces of each letter, and that writer's later traces; and
// a writer who confirmed two or three letters only, and the other letters'
// traces. A wider reach reads the first a little better, but draws the
// second writer's other letters to the few; at this one they read about as
// well as with no examples at all. Deciding between the two best letters
// read the first better still, and cannot change how the second writer's
// other letters read. A retraced example outweighs the network's
// surest letter with the engine's full confidence behind it (LetterVote)
// with room to spare: a trace the user said meant a letter reads as that
// letter from then on.
const StrokeRecognizer::ExampleWeight StrokeRecognizer::Examples { 2.0, 0.5, 16.0, 0.2, 2.0 };
// Tuned the same way: learnt layers read the first writer's later traces
// better again, and, reading only where the shipped layers find a letter with
// examples likeliest, leave the second writer's other letters as they were.
// Smaller steps, or fewer larger ones, read about as well; more steps cost
// more time each time an example is kept.
const StrokeRecognizer::Adaptation StrokeRecognizer::Adapting { 20, 0.3 };

namespace {

const char Magic[4] = { 'Z', 'S', 'R', '1' };
const int MaxNetworks = 16; // more would only slow every letter down
const double Floor = 1e-9; // no letter is ruled out altogether

// Reads little-endian words from the model's bytes, and says whether it ran out.
class Words
{
public:
    explicit Words(const QByteArray &bytes) : m_bytes(bytes) { }

    bool atEnd() const { return m_at >= m_bytes.size(); }

    bool magic()
    {
        if (m_bytes.mid(int(m_at), 4) != QByteArray(Magic, 4))
            return false;
        m_at += 4;
        return true;
    }

    quint32 word()
    {
        if (m_at + 4 > m_bytes.size()) {
            m_short = true;
            return 0;
        }
        const quint32 value = qFromLittleEndian<quint32>(m_bytes.constData() + m_at);
        m_at += 4;
        return value;
    }

    QVector<float> floats(int count)
    {
        QVector<float> values;
        if (count < 0 || m_at + 4 * qint64(count) > m_bytes.size()) {
            m_short = true;
            return values;
        }
        values.resize(count);
        for (float &value : values) {
            const quint32 bits = word();
            std::memcpy(&value, &bits, sizeof value);
        }
        return values;
    }

    // Passes over so many words, and gives the index of the first.
    int skip(int count)
    {
        const qint64 first = m_at / 4;
        if (count < 0 || m_at + 4 * qint64(count) > m_bytes.size())
            m_short = true;
        else
            m_at += 4 * qint64(count);
        return int(first);
    }

    bool complete() const { return !m_short; }

private:
    const QByteArray &m_bytes;
    qint64 m_at = 0;
    bool m_short = false;
};

// One layer of the network: each output the weighted sum of the inputs, a row
// of weights an output, and its bias.
QVector<float> layer(const float *weights, const QVector<float> &biases, const float *input,
                     int inputs)
{
    QVector<float> out(biases.size());
    for (int o = 0; o < out.size(); ++o) {
        const float *row = weights + o * inputs;
        float sum = biases.at(o);
        for (int i = 0; i < inputs; ++i)
            sum += row[i] * input[i];
        out[o] = sum;
    }
    return out;
}

// From 1 where the distance is none, falling off with its square over reach.
double near(double distance, double reach)
{
    return std::exp(-distance * distance / (reach * reach));
}

// How far the nearest of a letter's examples lies, or -1 where it has none.
double nearestExample(const StrokeRecognizer::Inner &here,
                      const QVector<StrokeRecognizer::Inner> &examples)
{
    double nearest = -1;
    for (const StrokeRecognizer::Inner &there : examples) {
        const double apart = StrokeRecognizer::distance(here, there);
        if (nearest < 0 || apart < nearest)
            nearest = apart;
    }
    return nearest;
}

// Of the two letters scored best, the one whose nearest example lies farther
// off loses by how much farther it lies, where both have examples.
void decideBetween(StrokeRecognizer::Scores &scores,
                   const std::array<double, StrokeRecognizer::Capitals> &nearest, double between)
{
    std::array<int, StrokeRecognizer::Capitals> order;
    std::iota(order.begin(), order.end(), 0);
    std::partial_sort(order.begin(), order.begin() + 2, order.end(),
                      [&scores](int one, int other) { return scores[one] > scores[other]; });
    const double one = nearest[order[0]];
    const double other = nearest[order[1]];
    if (one < 0 || other < 0)
        return;
    const double apart = one * one - other * other;
    scores[order[apart > 0 ? 0 : 1]] -= between * std::abs(apart);
}

// A capital's score: its probability and its small letter's, with what the
// user's examples add to them.
double score(const QVector<float> &p, int capital, double added = 0)
{
    return std::log(std::max(
            double(p.at(capital)) + p.at(capital + StrokeRecognizer::Capitals) + added, Floor));
}

int likeliest(const QVector<float> &p)
{
    int best = 0;
    for (int c = 1; c < StrokeRecognizer::Capitals; ++c) {
        if (score(p, c) > score(p, best))
            best = c;
    }
    return best;
}

QVector<float> softmax(QVector<float> values)
{
    const float top = *std::max_element(values.cbegin(), values.cend());
    float total = 0;
    for (float &value : values) {
        value = std::exp(value - top);
        total += value;
    }
    for (float &value : values)
        value /= total;
    return values;
}

// An example as a network's last layer learns it: the units of the network's
// inner layer that fire for it, about half of them, what they give, and the
// capital it was confirmed as, traced in either case.
struct Taught
{
    QVector<int> units;
    QVector<float> values;
    int capital;
};

QVector<Taught> taughtOf(const StrokeRecognizer::Hand &hand, int from, int inputs)
{
    QVector<Taught> taught;
    for (int c = 0; c < StrokeRecognizer::Capitals; ++c) {
        for (const StrokeRecognizer::Inner &example : hand.inners[c]) {
            Taught one { {}, {}, c };
            for (int i = 0; i < inputs; ++i) {
                if (example.at(from + i) > 0) {
                    one.units << i;
                    one.values << example.at(from + i);
                }
            }
            taught << one;
        }
    }
    return taught;
}

// A matrix of so many rows, one after another, as columns one after another.
QVector<float> transposed(const QVector<float> &matrix, int rows)
{
    const int columns = matrix.size() / rows;
    QVector<float> out(matrix.size());
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < columns; ++c)
            out[c * rows + r] = matrix.at(r * columns + c);
    }
    return out;
}

// One step of a network's last layer down the slope of the mean over the
// examples of how unlikely it finds each one's capital: the negative
// logarithm of the probability of its two classes together. The weights
// come a row for each unit of the inner layer, not for each class, so that
// only the rows of the units that fire are gone through.
void descend(QVector<float> &weightsByUnit, QVector<float> &biases, const QVector<Taught> &taught,
             double rate)
{
    const int classes = biases.size();
    std::vector<float> weightSlope(weightsByUnit.size(), 0.0f);
    std::vector<float> biasSlope(classes, 0.0f);
    const float *weights = weightsByUnit.constData();
    for (const Taught &example : taught) {
        QVector<float> sums = biases;
        float *sum = sums.data();
        for (int n = 0; n < example.units.size(); ++n) {
            const float value = example.values.at(n);
            const float *row = weights + example.units.at(n) * classes;
            for (int k = 0; k < classes; ++k)
                sum[k] += value * row[k];
        }
        QVector<float> slope = softmax(sums);
        float *p = slope.data();
        const int capital = example.capital;
        const float meant = std::max(p[capital] + p[capital + StrokeRecognizer::Capitals], FLT_MIN);
        p[capital] -= p[capital] / meant;
        p[capital + StrokeRecognizer::Capitals] -= p[capital + StrokeRecognizer::Capitals] / meant;
        for (int k = 0; k < classes; ++k)
            biasSlope[k] += p[k];
        for (int n = 0; n < example.units.size(); ++n) {
            const float value = example.values.at(n);
            float *row = weightSlope.data() + example.units.at(n) * classes;
            for (int k = 0; k < classes; ++k)
                row[k] += value * p[k];
        }
    }
    const float step = float(rate / taught.size());
    float *out = weightsByUnit.data();
    for (size_t i = 0; i < weightSlope.size(); ++i)
        out[i] -= step * weightSlope[i];
    for (int k = 0; k < classes; ++k)
        biases[k] -= step * biasSlope[k];
}

} // namespace

StrokeRecognizer::StrokeRecognizer(const QByteArray &model) : m_model(model)
{
    Words words(model);
    QVector<Network> networks;
    while (!words.atEnd()) {
        if (!words.magic())
            return;
        const int inputs = int(words.word());
        const int hidden = int(words.word());
        const int outputs = int(words.word());
        if (inputs != LetterFeatures::Size || outputs != Classes || hidden <= 0 || hidden > 4096)
            return;
        Network network;
        network.mean = words.floats(inputs);
        network.scale = words.floats(inputs);
        network.w1 = words.skip(hidden * inputs);
        network.b1 = words.floats(hidden);
        network.output.weights = words.floats(outputs * hidden);
        network.output.biases = words.floats(outputs);
        if (!words.complete() || networks.size() >= MaxNetworks)
            return;
        networks << network;
    }
    m_networks = networks;
    const bool inPlace = QSysInfo::ByteOrder == QSysInfo::LittleEndian
            && quintptr(m_model.constData()) % alignof(float) == 0;
    if (!inPlace) {
        m_words.resize(int(m_model.size() / 4));
        for (int i = 0; i < m_words.size(); ++i) {
            const quint32 bits = qFromLittleEndian<quint32>(m_model.constData() + 4 * i);
            std::memcpy(&m_words[i], &bits, sizeof bits);
        }
        m_model.clear();
    }
}

const float *StrokeRecognizer::words() const
{
    return m_words.isEmpty() ? reinterpret_cast<const float *>(m_model.constData())
                             : m_words.constData();
}

// The model compiled in is read where it lies, without a copy, wherever it
// was not compressed.
const StrokeRecognizer &StrokeRecognizer::builtIn()
{
    static const StrokeRecognizer recognizer([] {
        const QResource resource(QStringLiteral(":/models/letters.model"));
        if (resource.isValid() && resource.compressionAlgorithm() == QResource::NoCompression)
            return QByteArray::fromRawData(reinterpret_cast<const char *>(resource.data()),
                                           int(resource.size()));
        QFile file(resource.absoluteFilePath());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }());
    return recognizer;
}

LetterFeatures StrokeRecognizer::features(const Trace &trace)
{
    QVector<LetterFeatures::Stroke> strokes;
    for (const Stroke &stroke : trace) {
        strokes << LetterFeatures::Stroke();
        for (const QPoint &point : stroke)
            strokes.last() << point;
    }
    return LetterFeatures(strokes);
}

// The inner layers of all the networks, one after another.
StrokeRecognizer::Inner StrokeRecognizer::inner(const LetterFeatures &features) const
{
    Inner all;
    QVector<float> input(LetterFeatures::Size);
    for (const Network &network : m_networks) {
        for (int i = 0; i < input.size(); ++i)
            input[i] = (features.values().at(i) - network.mean.at(i)) * network.scale.at(i);
        QVector<float> hidden =
                layer(words() + network.w1, network.b1, input.constData(), input.size());
        for (float &value : hidden)
            value = std::max(value, 0.0f);
        all << hidden;
    }
    return all;
}

double StrokeRecognizer::distance(const Inner &one, const Inner &other)
{
    double sum = 0;
    for (int h = 0; h < one.size(); ++h)
        sum += double(one.at(h) - other.at(h)) * (one.at(h) - other.at(h));
    return std::sqrt(sum / std::max(int(one.size()), 1));
}

QVector<float> StrokeRecognizer::probabilities(const LetterFeatures &features) const
{
    if (!isValid())
        return QVector<float>(Classes, 1.0f / Classes);
    return probabilitiesOf(inner(features));
}

// Through the shipped last layers, or the learnt ones where given.
QVector<float> StrokeRecognizer::probabilitiesOf(const Inner &inner,
                                                 const QVector<Output> *learnt) const
{
    QVector<float> mean(Classes, 0.0f);
    const float *hidden = inner.constData();
    for (int n = 0; n < m_networks.size(); ++n) {
        const Output &output = learnt ? learnt->at(n) : m_networks.at(n).output;
        const QVector<float> out = softmax(layer(output.weights.constData(), output.biases, hidden,
                                                 m_networks.at(n).b1.size()));
        hidden += m_networks.at(n).b1.size();
        for (int c = 0; c < Classes; ++c)
            mean[c] += out.at(c) / m_networks.size();
    }
    return mean;
}

StrokeRecognizer::Scores StrokeRecognizer::read(const LetterFeatures &features) const
{
    const QVector<float> p = probabilities(features);
    Scores scores;
    for (int c = 0; c < Capitals; ++c)
        scores[c] = score(p, c);
    return scores;
}

StrokeRecognizer::Hand StrokeRecognizer::hand(const ExamplesOf &examples,
                                              Adaptation adaptation) const
{
    Hand hand;
    if (!isValid() || !examples)
        return hand;
    bool any = false;
    for (int c = 0; c < Capitals; ++c) {
        for (const Trace &example : examples(char('A' + c))) {
            const LetterFeatures theirs = features(example);
            if (!theirs.isEmpty())
                hand.inners[c] << inner(theirs);
        }
        any = any || !hand.inners[c].isEmpty();
    }
    if (!any)
        return hand;
    int from = 0;
    for (const Network &network : m_networks) {
        const int inputs = network.b1.size();
        const QVector<Taught> taught = taughtOf(hand, from, inputs);
        QVector<float> weightsByUnit = transposed(network.output.weights, Classes);
        QVector<float> biases = network.output.biases;
        for (int step = 0; step < adaptation.steps; ++step)
            descend(weightsByUnit, biases, taught, adaptation.rate);
        hand.outputs << Output { transposed(weightsByUnit, inputs), biases };
        from += inputs;
    }
    return hand;
}

StrokeRecognizer::Scores StrokeRecognizer::read(const LetterFeatures &features,
                                                const ExamplesOf &examples,
                                                ExampleWeight weight) const
{
    return read(features, hand(examples), weight);
}

// The nearest example of each letter counts for it as a second reader would,
// the nearer the more: an example traced just so makes its letter likely
// however unlikely the model found it, and examples far off change nothing.
StrokeRecognizer::Scores StrokeRecognizer::read(const LetterFeatures &features, const Hand &hand,
                                                ExampleWeight weight) const
{
    if (!isValid() || features.isEmpty())
        return read(features);
    const Inner here = inner(features);
    QVector<float> p = probabilitiesOf(here);
    if (hand.outputs.size() == m_networks.size() && !hand.inners[likeliest(p)].isEmpty())
        p = probabilitiesOf(here, &hand.outputs);
    Scores scores;
    std::array<double, Capitals> nearest;
    for (int c = 0; c < Capitals; ++c) {
        nearest[c] = nearestExample(here, hand.inners[c]);
        const double likeness = nearest[c] < 0 ? 0
                                               : weight.weight * near(nearest[c], weight.reach)
                        + weight.retraced * near(nearest[c], weight.retracedReach);
        scores[c] = score(p, c, likeness);
    }
    decideBetween(scores, nearest, weight.between);
    return scores;
}
