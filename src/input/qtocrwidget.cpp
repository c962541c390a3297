#include "input/qtocrwidget.h"

#include "common/diagnostics.h"
#include "common/safefile.h"
#include "input/inknormalizer.h"
#include "input/ocr.h"

#include <QImage>
#include <QPixmap>

namespace {

// Below this the engine is often wrong, and another print size often gives
// a letter it is surer of.
const int SureConfidence = 50;

bool isCapital(char c)
{
    return c >= 'A' && c <= 'Z';
}

// The engine's confidence in one letter. Where it read several, it cut one
// letter apart; a small l it cannot tell from an I or from a lone stroke of
// a letter it did not make out. Neither reading ends the search.
int sureness(const Ocr &ocr)
{
    if (!isCapital(ocr.FirstChar()))
        return -1;
    const QString letters = ocr.letters();
    const bool doubtful = letters.size() > 1 || letters == QLatin1String("l");
    return doubtful ? std::min(ocr.confidence(), SureConfidence - 1) : ocr.confidence();
}

// A letter the engine read, and how sure it was of it.
struct Guess
{
    char letter = ' ';
    int confidence = -1;
};

// One way of handing the ink to the engine.
struct Reading
{
    double letterHeight;
    Ocr::Layout layout;
};

Guess readAt(const InkNormalizer &ink, Reading reading)
{
    Ocr ocr;
    const QImage picture = ink.picture(reading.letterHeight);
    ocr.Analyze(picture.constBits(), picture.depth() / 8, picture.bytesPerLine(), 0, 0,
                picture.width(), picture.height(), reading.layout);
    return { ocr.FirstChar(), sureness(ocr) };
}

// Each print size as a page. Unsure at every size, the engine has often
// laid the page out wrong: it took a thin round letter for noise, or cut it
// in two. Told that all the ink is one word, or else one letter, it reads
// the letter whole at the size it reads best. A lone line or a blank canvas
// has only its one reading.
QVector<Reading> readings(const QVector<double> &letterHeights)
{
    QVector<Reading> readings;
    for (const double letterHeight : letterHeights)
        readings.append({ letterHeight, Ocr::Layout::Page });
    if (letterHeights.size() > 1) {
        readings.append({ letterHeights.first(), Ocr::Layout::Word });
        readings.append({ letterHeights.first(), Ocr::Layout::Letter });
    }
    return readings;
}

// Reads the ink each way in turn, until the engine is sure of a letter; the
// letter it was surest of wins. Where no reading gave a letter, the first
// reading's answer stands.
char readInk(const InkNormalizer &ink, const QVector<double> &letterHeights)
{
    const QVector<Reading> ways = readings(letterHeights);
    Guess best;
    for (int i = 0; i < ways.size() && best.confidence < SureConfidence; ++i) {
        const Guess guess = readAt(ink, ways.at(i));
        if (i == 0 || guess.confidence > best.confidence)
            best = guess;
    }
    return best.letter;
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
    // A dot above the line makes it an i or a j, which the engine reads.
    const bool line = ink.isSingleVerticalLine() && ink.isUnbroken();
    if (line || ink.isBlank())
        letterHeights.resize(1);
    const char read = readInk(ink, letterHeights);
    return line ? 'I' : read;
}
