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
// given, a trace close to one of them counts for that letter as well, so
// that the recognizer comes to read its user's hand.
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
    // The same with the examples as inner() made them, for each capital.
    using Inner = QVector<float>;
    using ExampleInners = std::array<QVector<Inner>, Capitals>;
    Scores read(const LetterFeatures &features, const ExampleInners &examples,
                ExampleWeight weight = Examples) const;
    ExampleInners inners(const ExamplesOf &examples) const;
    static LetterFeatures features(const Trace &trace);

    // The probability of each of the classes.
    QVector<float> probabilities(const LetterFeatures &features) const;
    // What the networks' inner layers make of the letter, one after another:
    // letters alike lie close together there.
    Inner inner(const LetterFeatures &features) const;
    // How far apart two letters lie there, on average over the units.
    static double distance(const Inner &one, const Inner &other);

private:
    QVector<float> probabilitiesOf(const Inner &inner) const;

    struct Network
    {
        QVector<float> mean;
        QVector<float> scale;
        QVector<float> w1;
        QVector<float> b1;
        QVector<float> w2;
        QVector<float> b2;
    };
    QVector<Network> m_networks;
};

#endif // STROKERECOGNIZER_H
