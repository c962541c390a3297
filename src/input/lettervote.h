#ifndef LETTERVOTE_H
#define LETTERVOTE_H

#include "input/strokerecognizer.h"

// The letter the stroke recognizer and the OCR engine decide on together,
// and the close second where they are unsure between two.
class LetterVote
{
public:
    // How much the engine's letter counts on the recognizer's log scale, at
    // full confidence; and how close, on that scale, the second must come
    // to the best to be shown.
    struct Weights
    {
        double engine;
        double margin;
    };
    static const Weights Tuned;

    // engineLetter is the capital the engine read (anything else counts for
    // none), engineConfidence its confidence from 0 to 100.
    LetterVote(const StrokeRecognizer::Scores &scores, char engineLetter, int engineConfidence,
               Weights weights = Tuned);

    char best() const { return m_best; }
    // A capital, or a space where the best is sure.
    char runnerUp() const { return m_runner_up; }

private:
    char m_best = ' ';
    char m_runner_up = ' ';
};

#endif // LETTERVOTE_H
