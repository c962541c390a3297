#ifndef LETTERTRACES_H
#define LETTERTRACES_H

#include <QPoint>
#include <QRandomGenerator>
#include <QSize>
#include <QStringList>
#include <QVector>

// The team's traced-letter set: the capitals of Hershey stroke fonts, each
// placed on a canvas at a random size, place and slant with a little jitter,
// as a finger would trace them. The same seed always gives the same set.
class LetterTraces
{
public:
    using Polyline = QVector<QPoint>;
    using Strokes = QVector<Polyline>;

    struct Trace
    {
        char letter = ' ';
        QString family;
        Strokes strokes;
    };

    // Reads the capitals of each Hershey font file (.jhf); a family whose
    // file cannot be read is left out and named in missingFamilies().
    explicit LetterTraces(const QStringList &fontFiles);

    QStringList missingFamilies() const { return m_missing; }

    // perLetter traces of every capital of every family, in a fixed order.
    QVector<Trace> generate(QSize canvas, int perLetter, quint32 seed) const;

private:
    // A glyph in font units: strokes of (x, y), y growing downwards.
    using Glyph = QVector<QVector<QPointF>>;

    struct Family
    {
        QString name;
        QVector<Glyph> capitals;
    };

    static bool readCapitals(const QString &fileName, QVector<Glyph> *capitals);
    static Glyph parseGlyph(const QByteArray &line);
    Strokes place(const Glyph &glyph, QSize canvas, QRandomGenerator &random) const;

    QVector<Family> m_families;
    QStringList m_missing;
};

#endif // LETTERTRACES_H
