#ifndef LETTERFEATURES_H
#define LETTERFEATURES_H

#include <QPointF>
#include <QVector>

// What a traced letter looks like to the stroke recognizer, whatever the
// canvas, the pen or the rate it was sampled at: the path of the pen at even
// steps along its length, and how much ink runs in each direction in each
// part of the letter's box. The path keeps the order and direction of the
// strokes; the picture of directions does not, so a letter traced in another
// order still looks alike. A dot (a tap, or a stroke too small to have a
// direction) is no ink to follow, but where it sits tells an i from an l.
class LetterFeatures
{
public:
    using Stroke = QVector<QPointF>;

    static constexpr int PathPoints = 24;
    static constexpr int Grid = 8;
    static constexpr int Directions = 4;
    static constexpr int Size = PathPoints * 4 + Grid * Grid * Directions + 9;

    // With no stroke but dots, the features are all zero.
    explicit LetterFeatures(const QVector<Stroke> &strokes);

    const QVector<float> &values() const { return m_values; }
    bool isEmpty() const { return m_empty; }

private:
    QVector<float> m_values;
    bool m_empty = true;
};

#endif // LETTERFEATURES_H
