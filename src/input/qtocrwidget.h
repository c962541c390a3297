#ifndef QTOCRWIDGET_H
#define QTOCRWIDGET_H

#include "input/qtsketchwidget.h"

class QtOcrWidget : public QtSketchWidget
{
    Q_OBJECT

public:
    explicit QtOcrWidget(QWidget *parent = nullptr);

    char getChar();
};

#endif // QTOCRWIDGET_H
