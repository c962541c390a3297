#ifndef UNIPENLETTERS_H
#define UNIPENLETTERS_H

#include <QPoint>
#include <QPointF>
#include <QRandomGenerator>
#include <QSize>
#include <QString>
#include <QVector>

// The isolated capitals (section 1b) and small letters (1c) of a local copy
// of UNIPEN's train_r01_v07, laid out as its public copy is: data/ with the
// sections, include/ with the pen files they name. The data is not ours to
// ship: its place comes from ZINTARO_UNIPEN_DIR, and what needs it says so
// and skips where it is missing.
//
// The writers are split once and for all, by person, never by file: a
// writer's key is the collection (Apple's three, and CEDAR's three, are one
// each, since their people recur across them) and the writer's identifier as
// the pen files give it, folded to lower-case letters and digits with a
// session suffix (".B") dropped. A fixed hash of the key puts three writers
// in five among those the recognizer learns from, one in five among those its
// constants are tuned on, and one in five among those it is measured on.
class UnipenLetters
{
public:
    enum class Split { Train, Tune, Test };

    struct Letter
    {
        char label = ' '; // as traced: 'A'..'Z' or 'a'..'z'
        QString writer; // the key above
        int session = 0; // the file, in reading order, so later means later
        QVector<QVector<QPointF>> strokes; // pen units, y growing downwards
        // Another segment of the file claims some of the same ink: the
        // segment is a word or part of one, cut wrongly, not a letter.
        bool shared = false;
        // One straight stroke, which is an I, an l or an i without its dot,
        // and nothing else: given another letter, it is a piece of that
        // letter, the rest of whose ink the segment left out.
        bool piece = false;
    };

    // The folder named by ZINTARO_UNIPEN_DIR, or empty.
    static QString localCopy();

    // Reads both sections; files that cannot be read are skipped, and a
    // letter whose components are missing is left out.
    explicit UnipenLetters(const QString &folder);

    bool isEmpty() const { return m_letters.isEmpty(); }
    const QVector<Letter> &letters() const { return m_letters; }
    QVector<Letter> of(Split split) const;
    // Those of the letters that are letters: a few collections cut some
    // cursive words into letters by giving each letter the whole word, and
    // one cut some letters into their strokes.
    static QVector<Letter> isolated(const QVector<Letter> &letters);
    static bool isIsolated(const Letter &letter) { return !letter.shared && !letter.piece; }

    static Split splitOf(const QString &writer);
    static QString writerKey(const QString &site, const QByteArray &writerId);

    // The letter as a finger would trace it on a canvas of that size: at a
    // random height between a quarter and two thirds of the canvas (its
    // width kept within the canvas), at a random place, and sampled as
    // mouse events report it, every few pixels in whole pixels.
    static QVector<QVector<QPoint>> fitted(const Letter &letter, QSize canvas,
                                           QRandomGenerator &random);

private:
    void readSection(const QString &folder, const QString &section, int *session);

    QVector<Letter> m_letters;
};

#endif // UNIPENLETTERS_H
