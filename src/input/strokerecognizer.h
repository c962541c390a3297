#ifndef STROKERECOGNIZER_H
#define STROKERECOGNIZER_H

#include "input/letterfeatures.h"

#include <QByteArray>
#include <QPoint>
#include <QVector>

#include <array>
#include <functional>

// Reads a traced letter from its strokes with a few small networks trained
// on people's handwriting, each from its own start, whose mean is surer than
// any one of them: capitals and small letters apart, each small letter then
// counted for its capital. Where the user's own traces of letters are
// given, a trace close to one of them counts for that letter as well, and
// the networks' last layers learn them, so that the recognizer comes to read
// its user's hand.
class StrokeRecognizer
{
public:
    using Stroke = QVector<QPoint>;
    using Trace = QVector<Stroke>;
    using ExamplesOf = std::function<const QVector<Trace> &(char letter)>;
    static constexpr int Capitals = 26;
    static constexpr int Classes = 2 * Capitals; // 'A'..'Z', then 'a'..'z'
    // For each capital, how likely it is, as a logarithm.
    using Scores = std::array<double, Capitals>;

    // How far the user's examples weigh in: an example like the trace adds
    // weight to its letter's probability, one further off less, falling off
    // with the square of the distance over reach; an example the trace
    // retraces, give or take a few pixels, adds retraced more, falling off
    // within retracedReach. Where the two likeliest letters then both have
    // examples, the one whose nearest example lies farther off loses between
    // times the difference of the squared distances, as a logarithm: the
    // user's own hand decides between two letters the model finds alike.
    struct ExampleWeight
    {
        double weight;
        double reach;
        double retraced;
        double retracedReach;
        double between;
    };
    static const ExampleWeight Examples;

    // A model as the trainer writes it, one network or several one after
    // another; a model that is not one leaves the recognizer invalid, and an
    // invalid recognizer finds every letter equally likely.
    explicit StrokeRecognizer(const QByteArray &model);
    // The model the program ships.
    static const StrokeRecognizer &builtIn();

    bool isValid() const { return !m_networks.isEmpty(); }

    Scores read(const LetterFeatures &features) const;
    Scores read(const LetterFeatures &features, const ExamplesOf &examples,
                ExampleWeight weight = Examples) const;

    // A network's last layer: a row of weights for each class, and its bias.
    struct Output
    {
        QVector<float> weights;
        QVector<float> biases;
    };
    // How the networks' last layers learn the user's hand: so many steps
    // down the slope of how unlikely they find the examples' letters, each
    // of rate times the slope, from the shipped weights.
    struct Adaptation
    {
        int steps;
        double rate;
    };
    static const Adaptation Adapting;

    // What the user's examples teach, made once for every letter read until
    // they change: where each example lies in the networks' inner layers
    // (see inner()), and the networks' last layers as they learnt the
    // examples. The learnt layers read a trace only where the shipped ones
    // find it likeliest to be a letter that has examples: of a letter the
    // user never confirmed, the examples know nothing.
    using Inner = QVector<float>;
    struct Hand
    {
        std::array<QVector<Inner>, Capitals> inners;
        QVector<Output> outputs; // one a network; none without examples
    };
    Hand hand(const ExamplesOf &examples, Adaptation adaptation = Adapting) const;
    Scores read(const LetterFeatures &features, const Hand &hand,
                ExampleWeight weight = Examples) const;
    static LetterFeatures features(const Trace &trace);

    // The probability of each of the classes.
    QVector<float> probabilities(const LetterFeatures &features) const;
    // What the networks' inner layers make of the letter, one after another:
    // letters alike lie close together there.
    Inner inner(const LetterFeatures &features) const;
    // How far apart two letters lie there, on average over the units.
    static double distance(const Inner &one, const Inner &other);

private:
    QVector<float> probabilitiesOf(const Inner &inner,
                                   const QVector<Output> *learnt = nullptr) const;

    struct Network
    {
        QVector<float> mean;
        QVector<float> scale;
        int w1 = 0; // the first word of them in words()
        QVector<float> b1;
        Output output;
    };
    // The model's words as floats: where they lie in the bytes, or, where
    // this machine cannot read them there, a copy.
    const float *words() const;

    QVector<Network> m_networks;
    QByteArray m_model;
    QVector<float> m_words;
};

#endif // STROKERECOGNIZER_H
