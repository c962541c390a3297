#ifndef LETTERTRACES_H
#define LETTERTRACES_H

#include <QPoint>
#include <QRandomGenerator>
#include <QSize>
#include <QStringList>
#include <QVector>

// The team's traced-letter set: the capitals and small letters of Hershey
// stroke fonts, each placed on a canvas at a random size, place and slant
// with a little jitter, as a finger would trace them. The same seed always
// gives the same set, and its capitals are those of the capitals-only set.
class LetterTraces
{
public:
    using Polyline = QVector<QPoint>;
    using Strokes = QVector<Polyline>;

    struct Trace
    {
        char letter = ' '; // the capital the user means, also for a small letter
        bool small = false;
        QString family;
        Strokes strokes;
    };

    // Reads the letters of each Hershey font file (.jhf); a family whose
    // file cannot be read is left out and named in missingFamilies().
    explicit LetterTraces(const QStringList &fontFiles);

    QStringList missingFamilies() const { return m_missing; }

    // perLetter traces of every letter of every family, capital and small,
    // in a fixed order: all capitals first.
    QVector<Trace> generate(QSize canvas, int perLetter, quint32 seed) const;

private:
    // A glyph in font units: strokes of (x, y), y growing downwards.
    using Glyph = QVector<QVector<QPointF>>;

    struct Family
    {
        QString name;
        QVector<Glyph> capitals;
        QVector<Glyph> smalls;
    };

    static bool readLetters(const QString &fileName, Family *family);
    static bool readAlphabet(const QVector<QByteArray> &lines, char first, QVector<Glyph> *glyphs);
    void generateCase(bool small, QSize canvas, int perLetter, QRandomGenerator &random,
                      QVector<Trace> *traces) const;
    static Glyph parseGlyph(const QByteArray &line);
    Strokes place(const Glyph &glyph, QSize canvas, QRandomGenerator &random) const;

    QVector<Family> m_families;
    QStringList m_missing;
};

#endif // LETTERTRACES_H
