#include "input/letterfeatures.h"

#include <QLineF>
#include <QRectF>
#include <QtMath>

#include <algorithm>
#include <array>
#include <cmath>

namespace {

using Stroke = LetterFeatures::Stroke;

const double MinExtent = 1e-6;
const double DotExtent = 0.08; // of the letter's larger side
// Of the letter's larger side: points closer than this to the last one kept
// are a finger's tremble or a dense pen, not a turn of the letter.
const double MinStep = 0.03;

QRectF boundsOf(const Stroke &points)
{
    QRectF box;
    for (const QPointF &point : points)
        box |= QRectF(point, QSizeF(MinExtent, MinExtent));
    return box;
}

// The strokes, without repeated points, and the dots, moved and scaled so
// that the letter's larger side spans one unit around the origin. The aspect
// stays: an l and an o differ by it.
struct Ink
{
    QVector<Stroke> strokes;
    QVector<QPointF> dots;
};

Ink normalised(const QVector<Stroke> &strokes)
{
    QVector<Stroke> kept;
    QRectF box;
    for (const Stroke &stroke : strokes) {
        Stroke points;
        for (const QPointF &point : stroke) {
            if (points.isEmpty() || points.last() != point)
                points << point;
        }
        if (points.isEmpty())
            continue;
        box |= boundsOf(points);
        kept << points;
    }
    const double extent = std::max({ box.width(), box.height(), MinExtent });
    const QPointF centre = box.center();
    Ink ink;
    for (Stroke &stroke : kept) {
        Stroke steady;
        for (int i = 0; i < stroke.size(); ++i) {
            const QPointF point = (stroke.at(i) - centre) / extent;
            const bool last = i == stroke.size() - 1;
            if (steady.isEmpty() || QLineF(steady.last(), point).length() >= MinStep)
                steady << point;
            else if (last && steady.size() > 1)
                steady.last() = point;
            else if (last)
                steady << point;
        }
        stroke = steady;
        const QRectF own = boundsOf(stroke);
        if (std::max(own.width(), own.height()) < DotExtent)
            ink.dots << own.center();
        else
            ink.strokes << stroke;
    }
    return ink;
}

double length(const Stroke &stroke)
{
    double total = 0;
    for (int i = 1; i < stroke.size(); ++i)
        total += QLineF(stroke.at(i - 1), stroke.at(i)).length();
    return total;
}

// Points at even steps along the ink, the strokes one after another as they
// were traced; the jump between two strokes is not ink and takes no step.
// Each point carries the direction the pen went there.
struct PathPoint
{
    QPointF at;
    QPointF heading;
};

QVector<PathPoint> resampled(const QVector<Stroke> &strokes, double total, int count)
{
    QVector<PathPoint> path;
    const double step = total / (count - 1);
    double travelled = 0;
    int next = 0;
    for (const Stroke &stroke : strokes) {
        for (int i = 1; i < stroke.size(); ++i) {
            const QLineF segment(stroke.at(i - 1), stroke.at(i));
            const double span = segment.length();
            const QPointF heading = (segment.p2() - segment.p1()) / span;
            while (next < count && next * step <= travelled + span + 1e-9) {
                const double along = std::clamp((next * step - travelled) / span, 0.0, 1.0);
                path << PathPoint { segment.pointAt(along), heading };
                ++next;
            }
            travelled += span;
        }
    }
    while (path.size() < count)
        path << path.last();
    return path;
}

// Ink of each direction (as a line, not an arrow: across, one diagonal,
// upright, the other diagonal) in each cell of the letter's box, spread over
// the four nearest cells so that a stroke on a cell's edge counts for both.
using DirectionMap =
        std::array<double,
                   LetterFeatures::Grid * LetterFeatures::Grid * LetterFeatures::Directions>;

void deposit(DirectionMap &map, QPointF at, QPointF heading, double amount)
{
    const int grid = LetterFeatures::Grid;
    const double angle = std::atan2(heading.y(), heading.x());
    const double gx = (at.x() + 0.5) * grid - 0.5;
    const double gy = (at.y() + 0.5) * grid - 0.5;
    const int x0 = int(std::floor(gx));
    const int y0 = int(std::floor(gy));
    for (int d = 0; d < LetterFeatures::Directions; ++d) {
        const double weight =
                std::max(0.0, std::cos(2 * (angle - d * M_PI / LetterFeatures::Directions)));
        if (weight <= 0)
            continue;
        for (int dy = 0; dy < 2; ++dy) {
            for (int dx = 0; dx < 2; ++dx) {
                const int x = x0 + dx;
                const int y = y0 + dy;
                if (x < 0 || y < 0 || x >= grid || y >= grid)
                    continue;
                const double share = (1 - std::abs(gx - x)) * (1 - std::abs(gy - y));
                map[(d * grid + y) * grid + x] += amount * weight * share;
            }
        }
    }
}

DirectionMap directionMap(const QVector<Stroke> &strokes, double total)
{
    DirectionMap map {};
    const double step = 1.0 / (4 * LetterFeatures::Grid);
    for (const Stroke &stroke : strokes) {
        for (int i = 1; i < stroke.size(); ++i) {
            const QLineF segment(stroke.at(i - 1), stroke.at(i));
            const int pieces = std::max(1, int(std::ceil(segment.length() / step)));
            const QPointF heading = (segment.p2() - segment.p1()) / segment.length();
            for (int k = 0; k < pieces; ++k)
                deposit(map, segment.pointAt((k + 0.5) / pieces), heading,
                        segment.length() / pieces / total);
        }
    }
    return map;
}

} // namespace

LetterFeatures::LetterFeatures(const QVector<Stroke> &strokes) : m_values(Size, 0.0f)
{
    const Ink all = normalised(strokes);
    const QVector<Stroke> &ink = all.strokes;
    double total = 0;
    QRectF box;
    for (const Stroke &stroke : ink) {
        total += length(stroke);
        box |= boundsOf(stroke);
    }
    if (ink.isEmpty() || total <= MinExtent)
        return;
    m_empty = false;
    float *out = m_values.data();
    for (const PathPoint &point : resampled(ink, total, PathPoints)) {
        *out++ = float(point.at.x());
        *out++ = float(point.at.y());
        *out++ = float(point.heading.x());
        *out++ = float(point.heading.y());
    }
    for (const double cell : directionMap(ink, total))
        *out++ = float(cell * Grid);
    // The shape of the box, how many strokes, and where the pen began and
    // ended, which the even steps blur for a short last stroke.
    *out++ = float(std::log(std::max(box.width(), 0.01) / std::max(box.height(), 0.01)));
    *out++ = float(std::min(ink.size(), 5) / 5.0);
    *out++ = float(ink.first().first().x());
    *out++ = float(ink.first().first().y());
    *out++ = float(ink.last().last().x());
    *out++ = float(ink.last().last().y());
    *out++ = float(std::min(all.dots.size(), 2) / 2.0);
    *out++ = all.dots.isEmpty() ? 0.0f : float(all.dots.first().x());
    *out++ = all.dots.isEmpty() ? 0.0f : float(all.dots.first().y());
}
