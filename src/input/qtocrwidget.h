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
    // Learns the examples as they are now, which takes a good part of a
    // second on a phone, so that the next getChar need not.
    void learnExamples();

private:
    const StrokeRecognizer::Hand &hand(const StrokeRecognizer &recognizer);

    const LetterExamples *m_examples = nullptr;
    // What the recognizer learnt of the examples, and the revision of the
    // examples it learnt it from (none yet: -1).
    StrokeRecognizer::Hand m_hand;
    int m_hand_revision = -1;
    char m_runner_up = ' ';
};

#endif // QTOCRWIDGET_H
