#include "input/qtocrwidget.h"

#include "app/diagnostics.h"
#include "app/safefile.h"
#include "input/inknormalizer.h"
#include "input/ocr.h"

#include <QImage>
#include <QPixmap>

QtOcrWidget::QtOcrWidget(QWidget *parent) : QtSketchWidget(parent)
{
    TRACE_FUNC;
}

char QtOcrWidget::getChar()
{
    TRACE_FUNC;
    const QImage image = grab().toImage();
    SafeFile::save(image, "QtOcrWidget.png");

    const InkNormalizer ink(strokes());
    const QImage picture = ink.picture();
    Ocr ocr;
    ocr.Analyze(picture.constBits(), picture.depth() / 8, picture.bytesPerLine(), 0, 0,
                picture.width(), picture.height());
    // The engine takes a lone line for a rule or noise, yet no other capital is one.
    return ink.isSingleVerticalLine() ? 'I' : ocr.FirstChar();
}
