#include "input/qtocrwidget.h"

#include "app/diagnostics.h"
#include "app/safefile.h"
#include "input/ocr.h"

#include <QImage>
#include <QPixmap>

QtOcrWidget::QtOcrWidget(QWidget *parent)
    : QtSketchWidget(parent)
{
    TRACE_FUNC;
}

char QtOcrWidget::getChar()
{
    TRACE_FUNC;
    const QImage image = grab().toImage();
    SafeFile::save(image, "QtOcrWidget.png");

    Ocr ocr;
    ocr.Analyze(image.bits(), image.depth() / 8, image.bytesPerLine(), 0, 0, image.width(),
                image.height());
    return ocr.FirstChar();
}
