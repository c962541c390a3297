#include "input/qtocrwidget.h"

#include "common/diagnostics.h"
#include "common/safefile.h"
#include "input/inknormalizer.h"
#include "input/letterexamples.h"
#include "input/lettervote.h"
#include "input/ocr.h"

#include <QImage>
#include <QPixmap>

QtOcrWidget::QtOcrWidget(QWidget *parent) : QtSketchWidget(parent)
{
    TRACE_FUNC;
}

// The engine reads the ink once, at the print size it reads best; the
// strokes, which it never sees, are read by the stroke recognizer, with the
// user's own traces where there are any; the two decide together.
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
    m_runner_up = ' ';
    if (ink.isBlank())
        return ocr.FirstChar();
    // A lone upright line is an I or an l, one and the same stroke in most
    // hands, and the engine takes it for a rule or noise.
    if (ink.isSingleVerticalLine() && ink.isUnbroken()) {
        m_runner_up = 'L';
        return 'I';
    }
    const StrokeRecognizer &recognizer = StrokeRecognizer::builtIn();
    if (!recognizer.isValid())
        return ocr.FirstChar();
    const LetterFeatures features = StrokeRecognizer::features(strokes());
    const StrokeRecognizer::Scores scores =
            m_examples ? recognizer.read(features, hand(recognizer)) : recognizer.read(features);
    const LetterVote vote(scores, ocr.FirstChar(), ocr.confidence());
    m_runner_up = vote.runnerUp();
    return vote.best();
}

// The same examples again, as every change of the preferences gives them,
// are not learnt again.
void QtOcrWidget::setExamples(const LetterExamples *examples)
{
    if (examples == m_examples)
        return;
    m_examples = examples;
    m_hand_revision = -1;
}

void QtOcrWidget::learnExamples()
{
    if (m_examples)
        hand(StrokeRecognizer::builtIn());
}

// Learnt again only once the examples change, not for every letter read.
const StrokeRecognizer::Hand &QtOcrWidget::hand(const StrokeRecognizer &recognizer)
{
    if (m_examples->revision() != m_hand_revision) {
        m_hand = recognizer.hand([this](char letter) -> const QVector<StrokeRecognizer::Trace> & {
            return m_examples->of(letter);
        });
        m_hand_revision = m_examples->revision();
    }
    return m_hand;
}
