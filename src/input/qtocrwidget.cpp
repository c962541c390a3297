#include "input/qtocrwidget.h"

#include "app/diagnostics.h"
#include "app/safefile.h"
#include "input/inknormalizer.h"
#include "input/ocr.h"

#include <QImage>
#include <QPixmap>

namespace {

// Reads the ink at each print size in turn, until the engine finds a letter.
char readInk(const InkNormalizer &ink, const QVector<double> &letterHeights)
{
    Ocr ocr;
    for (double height : letterHeights) {
        const QImage picture = ink.picture(height);
        ocr.Analyze(picture.constBits(), picture.depth() / 8, picture.bytesPerLine(), 0, 0,
                    picture.width(), picture.height());
        if (ocr.FirstChar() != ' ')
            break;
    }
    return ocr.FirstChar();
}

} // namespace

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
    QVector<double> letterHeights = InkNormalizer::printHeights();
    // The engine takes a lone line for a rule or noise, yet no other capital
    // is one. Neither such a line nor a blank canvas is worth a second reading.
    const bool line = ink.isSingleVerticalLine();
    if (line || ink.isBlank())
        letterHeights.resize(1);
    const char read = readInk(ink, letterHeights);
    return line ? 'I' : read;
}
