#ifndef QTOCRWIDGET_H
#define QTOCRWIDGET_H

#include "input/qtsketchwidget.h"
#include "input/strokerecognizer.h"

class LetterExamples;

class QtOcrWidget : public QtSketchWidget
{
    Q_OBJECT

public:
    explicit QtOcrWidget(QWidget *parent = nullptr);

    char getChar();
    // After getChar: the letter that came close second, or a space where
    // the letter read is sure.
    char runnerUp() const { return m_runner_up; }
    // The user's own traces of letters, which weigh in from the next
    // getChar on; null for none. The canvas does not own them.
    void setExamples(const LetterExamples *examples);

private:
    const StrokeRecognizer::ExampleInners &exampleInners(const StrokeRecognizer &recognizer);

    const LetterExamples *m_examples = nullptr;
    // The examples as the recognizer compares them, and the revision of the
    // examples they were made from (none yet: -1).
    StrokeRecognizer::ExampleInners m_example_inners;
    int m_inners_revision = -1;
    char m_runner_up = ' ';
};

#endif // QTOCRWIDGET_H
