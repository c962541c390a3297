#include "input/inknormalizer.h"

#include <QLineF>
#include <QPainter>
#include <QtMath>

#include <algorithm>

namespace {

const double MaxAspect = 4; // width over height, so that a flat trace stays readable
const int Margin = 20;
const double PenWidth = 3;
const double MaxLeanDegrees = 25; // slanted handwriting still stands upright
const double MaxBendFraction = 0.15; // of the line's length: a shaky finger, not a corner
const double MaxGapFraction = 0.1; // of the ink's height: strokes that meet, not a dot above

double distanceFromLine(const QLineF &line, QPointF point)
{
    const QPointF direction = line.p2() - line.p1();
    const QPointF offset = point - line.p1();
    return qAbs(direction.x() * offset.y() - direction.y() * offset.x()) / line.length();
}

bool higher(QPoint a, QPoint b)
{
    return a.y() < b.y();
}

} // namespace

InkNormalizer::InkNormalizer(const QVector<Stroke> &strokes)
{
    // A tap leaves no mark on the canvas, so the engine must not see one either.
    for (const Stroke &stroke : strokes) {
        if (stroke.size() < 2)
            continue;
        m_strokes << stroke;
        for (const QPoint &point : stroke)
            m_bounds |= QRectF(point, QSizeF(1, 1));
    }
}

QVector<double> InkNormalizer::printHeights()
{
    // A small letter, alone, is drawn as large as a capital: the small print
    // sizes, tried last, give the engine the size it knows small letters at.
    return { 40, 30, 56, 24, 16 };
}

bool InkNormalizer::isBlank() const
{
    return m_strokes.isEmpty();
}

// One line, even when the finger went over it twice, from its highest point
// to its lowest.
bool InkNormalizer::isSingleVerticalLine() const
{
    QVector<QPoint> points;
    for (const Stroke &stroke : m_strokes)
        points << stroke;
    const auto [top, bottom] = std::minmax_element(points.cbegin(), points.cend(), higher);
    if (top == points.cend() || bottom->y() - top->y() < 1)
        return false;
    const QLineF line(*top, *bottom);
    const double lean = qRadiansToDegrees(qAtan2(qAbs(line.dx()), line.dy()));
    return lean <= MaxLeanDegrees && std::all_of(points.cbegin(), points.cend(), [&](QPoint point) {
               return distanceFromLine(line, point) <= MaxBendFraction * line.length();
           });
}

// Strokes gone over one another or meeting end to end, from top to bottom,
// as against the dot above an i or a j.
bool InkNormalizer::isUnbroken() const
{
    QVector<QPair<int, int>> spans; // of each stroke, top to bottom
    for (const Stroke &stroke : m_strokes) {
        const auto [top, bottom] = std::minmax_element(stroke.cbegin(), stroke.cend(), higher);
        spans << qMakePair(top->y(), bottom->y());
    }
    std::sort(spans.begin(), spans.end());
    const double maxGap = MaxGapFraction * m_bounds.height();
    int reached = spans.isEmpty() ? 0 : spans.first().second;
    for (const auto &span : spans) {
        if (span.first - reached > maxGap)
            return false;
        reached = std::max(reached, span.second);
    }
    return true;
}

double InkNormalizer::scale(double letterHeight) const
{
    return letterHeight / std::max({ m_bounds.height(), m_bounds.width() / MaxAspect, 1.0 });
}

QImage InkNormalizer::picture(double letterHeight) const
{
    const double factor = scale(letterHeight);
    QImage image(qCeil(m_bounds.width() * factor) + 2 * Margin,
                 qCeil(m_bounds.height() * factor) + 2 * Margin, QImage::Format_Grayscale8);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    // The pen keeps its width whatever the letter's size, as print does.
    QPen pen(Qt::black, PenWidth, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    pen.setCosmetic(true);
    painter.setPen(pen);
    painter.translate(Margin, Margin);
    painter.scale(factor, factor);
    painter.translate(-m_bounds.topLeft());
    for (const Stroke &stroke : m_strokes)
        painter.drawPolyline(stroke.constData(), stroke.size());
    return image;
}
