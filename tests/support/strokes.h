#ifndef STROKES_H
#define STROKES_H

#include <QApplication>
#include <QMouseEvent>
#include <QVector>
#include <QWidget>

// Drawing with real mouse events. Moves are sent by hand because the
// offscreen platform does not report a held button on QTest::mouseMove.
namespace Strokes {

using Polyline = QVector<QPoint>;

inline void send(QWidget *widget, QEvent::Type type, QPoint pos, Qt::MouseButton button,
                 Qt::MouseButtons buttons)
{
    QMouseEvent event(type, pos, button, buttons, Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
}

inline void draw(QWidget *canvas, const Polyline &points)
{
    send(canvas, QEvent::MouseButtonPress, points.first(), Qt::LeftButton, Qt::LeftButton);
    for (int k = 1; k < points.size(); ++k)
        send(canvas, QEvent::MouseMove, points.at(k), Qt::NoButton, Qt::LeftButton);
    send(canvas, QEvent::MouseButtonRelease, points.last(), Qt::LeftButton, Qt::NoButton);
}

inline void draw(QWidget *canvas, const QVector<Polyline> &strokes)
{
    for (const Polyline &stroke : strokes)
        draw(canvas, stroke);
}

// The points a finger passes through along a stroke, every few pixels, for
// a pointer that only jumps from point to point.
inline Polyline stepped(const Polyline &stroke, int pixels)
{
    Polyline points { stroke.first() };
    for (int i = 1; i < stroke.size(); ++i) {
        const QPoint from = stroke.at(i - 1);
        const QPoint to = stroke.at(i);
        const int steps = qMax(1, (to - from).manhattanLength() / pixels);
        for (int step = 1; step <= steps; ++step)
            points << from + (to - from) * step / steps;
    }
    return points;
}

// Capital letters sized for a 400 x 250 canvas, as a finger would trace them.
inline QVector<Polyline> letter(char c)
{
    switch (c) {
    case 'L':
        return { { { 150, 40 }, { 150, 210 }, { 250, 210 } } };
    case 'T':
        return { { { 130, 40 }, { 270, 40 } }, { { 200, 40 }, { 200, 210 } } };
    case 'H':
        return { { { 140, 40 }, { 140, 210 } },
                 { { 260, 40 }, { 260, 210 } },
                 { { 140, 125 }, { 260, 125 } } };
    case 'E':
        return { { { 250, 40 }, { 150, 40 }, { 150, 210 }, { 250, 210 } },
                 { { 150, 125 }, { 230, 125 } } };
    case 'F':
        return { { { 250, 40 }, { 150, 40 }, { 150, 210 } }, { { 150, 125 }, { 230, 125 } } };
    case 'I':
        return { { { 200, 40 }, { 200, 210 } } };
    case 'V':
        return { { { 140, 40 }, { 200, 210 }, { 260, 40 } } };
    case 'X':
        return { { { 140, 40 }, { 260, 210 } }, { { 260, 40 }, { 140, 210 } } };
    case 'N':
        return { { { 140, 210 }, { 140, 40 }, { 260, 210 }, { 260, 40 } } };
    case 'Z':
        return { { { 140, 40 }, { 260, 40 }, { 140, 210 }, { 260, 210 } } };
    case 'A':
        return { { { 140, 210 }, { 200, 40 }, { 260, 210 } }, { { 165, 140 }, { 235, 140 } } };
    case 'K':
        return { { { 150, 40 }, { 150, 210 } }, { { 250, 40 }, { 150, 130 }, { 250, 210 } } };
    case 'W':
        return { { { 120, 40 }, { 160, 210 }, { 200, 90 }, { 240, 210 }, { 280, 40 } } };
    case 'M':
        return { { { 130, 210 }, { 150, 40 }, { 200, 150 }, { 250, 40 }, { 270, 210 } } };
    case 'Y':
        return { { { 140, 40 }, { 200, 125 }, { 260, 40 } }, { { 200, 125 }, { 200, 210 } } };
    case 'U':
        return {
            { { 150, 40 }, { 150, 190 }, { 170, 210 }, { 230, 210 }, { 250, 190 }, { 250, 40 } }
        };
    default:
        return {};
    }
}

// A letter of letter() drawn larger or smaller, its top left corner moved;
// its width may be stretched further by widthFactor.
inline QVector<Polyline> scaled(const QVector<Polyline> &strokes, double factor, QPoint offset,
                                double widthFactor = 1)
{
    QVector<Polyline> result;
    for (const Polyline &stroke : strokes) {
        result << Polyline();
        for (const QPoint &point : stroke)
            result.last() << (QPointF(point.x() * widthFactor, point.y()) * factor).toPoint()
                            + offset;
    }
    return result;
}

} // namespace Strokes

#endif // STROKES_H
