#include "input/qtsketchwidget.h"

#include "common/diagnostics.h"

#include <QLine>
#include <QMouseEvent>
#include <QPainter>

QtSketchWidget::QtSketchWidget(QWidget *parent) : QWidget(parent)
{
    setMouseTracking(true);
}

void QtSketchWidget::clear()
{
    TRACE_FUNC;
    TRACE("QSWA-1");
    m_strokes.clear();
    TRACE("QSWA-2");
    repaint();
    TRACE("QSWA-3");
}

void QtSketchWidget::mousePressEvent(QMouseEvent *event)
{
    if (!(event->buttons() & Qt::LeftButton))
        return;
    m_strokes.append(Stroke { event->pos() });
}

void QtSketchWidget::mouseMoveEvent(QMouseEvent *event)
{
    if (!(event->buttons() & Qt::LeftButton))
        return;
    // The canvas may be cleared while the finger is still down, or the press
    // may have landed elsewhere: such a move begins a stroke of its own.
    if (m_strokes.isEmpty())
        m_strokes.append(Stroke());
    m_strokes.last().append(event->pos());
    repaint();
}

void QtSketchWidget::paintEvent(QPaintEvent *)
{
    TRACE_FUNC;
    QPainter painter(this);
    QPen pen = painter.pen();
    pen.setCapStyle(Qt::RoundCap);
    pen.setColor(Qt::gray);
    pen.setWidth(10);
    painter.setPen(pen);

    for (const Stroke &stroke : m_strokes) {
        for (int k = 1; k < stroke.size(); ++k) {
            const QLine segment(stroke.at(k - 1), stroke.at(k));
            painter.drawLines(&segment, 1);
        }
    }
}
