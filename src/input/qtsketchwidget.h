/*
 * Gathers left-button drags into strokes and paints them: a press opens a stroke, moves extend the
 * last one.
 */
#ifndef QTSKETCHWIDGET_H
#define QTSKETCHWIDGET_H

#include <QPoint>
#include <QVector>
#include <QWidget>

class QtSketchWidget : public QWidget
{
    Q_OBJECT

public:
    using Stroke = QVector<QPoint>;

    explicit QtSketchWidget(QWidget *parent = nullptr);

    void clear();
    const QVector<Stroke> &strokes() const { return m_strokes; }

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    // In tracing order, in widget coordinates; a press without a move leaves one point, which
    // paints nothing.
    QVector<Stroke> m_strokes;
};

#endif // QTSKETCHWIDGET_H
