#ifndef INKNORMALIZER_H
#define INKNORMALIZER_H

#include <QImage>
#include <QPoint>
#include <QRectF>
#include <QVector>

// The ink of one traced letter as the recognizer's engine reads it best. The
// engine expects print-sized text, while the canvas holds a finger's trace
// of any size, drawn with a pen far too thick for a small letter: the
// picture is cropped to the strokes, scaled to print size and drawn again
// with a thin black pen on white.
class InkNormalizer
{
public:
    using Stroke = QVector<QPoint>;

    explicit InkNormalizer(const QVector<Stroke> &strokes);

    // Letter heights in pixels, the one the engine reads best first. In some
    // clean letters it finds nothing at one print size, or is unsure of what
    // it finds, yet reads them surely at another.
    static QVector<double> printHeights();

    bool isBlank() const;
    bool isSingleVerticalLine() const;
    bool isUnbroken() const;
    QImage picture(double letterHeight = printHeights().first()) const;

private:
    double scale(double letterHeight) const;

    QVector<Stroke> m_strokes; // only those that leave a mark
    QRectF m_bounds;
};

#endif // INKNORMALIZER_H
