#include "input/lettervote.h"

#include <algorithm>

// Chosen on writers neither the recognizer nor these weights learnt from:
// the engine's letter settles what the strokes leave open, and the second
// is shown on few enough traces that the chooser stays as it was for most.
const LetterVote::Weights LetterVote::Tuned { 2.0, 1.5 };

LetterVote::LetterVote(const StrokeRecognizer::Scores &scores, char engineLetter,
                       int engineConfidence, Weights weights)
{
    StrokeRecognizer::Scores together = scores;
    if (engineLetter >= 'A' && engineLetter <= 'Z')
        together[engineLetter - 'A'] +=
                weights.engine * std::clamp(engineConfidence, 0, 100) / 100.0;
    int first = 0;
    int second = 1;
    if (together[1] > together[0])
        std::swap(first, second);
    for (int c = 2; c < StrokeRecognizer::Capitals; ++c) {
        if (together[c] > together[first]) {
            second = first;
            first = c;
        } else if (together[c] > together[second]) {
            second = c;
        }
    }
    m_best = char('A' + first);
    if (together[first] - together[second] < weights.margin)
        m_runner_up = char('A' + second);
}
