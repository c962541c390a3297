#ifndef STROKERECOGNIZER_H
#define STROKERECOGNIZER_H

#include "input/letterfeatures.h"

#include <QByteArray>
#include <QPoint>
#include <QVector>

#include <array>
#include <functional>

// Reads a traced letter from its strokes with a small network trained on
// people's handwriting: capitals and small letters apart, each small letter
// then counted for its capital. Where the user's own traces of letters are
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
    // within retracedReach.
    struct ExampleWeight
    {
        double weight;
        double reach;
        double retraced;
        double retracedReach;
    };
    static const ExampleWeight Examples;

    // A model as the trainer writes it; a model that is not one leaves the
    // recognizer invalid, and an invalid recognizer finds every letter
    // equally likely.
    explicit StrokeRecognizer(const QByteArray &model);
    // The model the program ships.
    static const StrokeRecognizer &builtIn();

    bool isValid() const { return !m_w2.isEmpty(); }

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
    // What the network's inner layer makes of the letter: letters alike lie
    // close together there.
    Inner inner(const LetterFeatures &features) const;
    // How far apart two letters lie there, on average over the units.
    static double distance(const Inner &one, const Inner &other);

private:
    QVector<float> probabilitiesOf(const Inner &inner) const;

    int m_inputs = 0;
    QVector<float> m_mean;
    QVector<float> m_scale;
    QVector<float> m_w1;
    QVector<float> m_b1;
    QVector<float> m_w2;
    QVector<float> m_b2;
};

#endif // STROKERECOGNIZER_H
