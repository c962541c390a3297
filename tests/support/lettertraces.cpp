/*
 * Turns the glyphs of stroke fonts into traces such as a finger might leave on a canvas.
 * Construction reads A to Z and a to z from each font file; a family is kept when both alphabets
 * are complete, otherwise its name is noted as missing. generate() takes the capitals of the kept
 * families, then their small letters, gives each glyph a random size, slant and position, and
 * samples its strokes into whole-pixel points. One random generator is passed by reference through
 * these steps, so changing the order or number of draws changes the traces that follow.
 */
#include "lettertraces.h"

#include <QFile>
#include <QFileInfo>
#include <QLineF>
#include <QRectF>
#include <QtMath>

#include <algorithm>

namespace {

// A .jhf line: a five-character number, a three-character count of pairs,
// then the pairs, each coordinate a character counted from 'R'. The first
// pair holds the glyph's left and right edges; " R" lifts the pen.
const int NumberWidth = 5;
const int CountWidth = 3;
const char Origin = 'R';

const double MinHeight = 0.25; // of the canvas height
const double MaxHeight = 0.70;
const double MaxSlantDegrees = 12;
const double Jitter = 0.015; // of the letter's height, at least a pixel
const double MaxStep = 6; // pixels between the points a finger reports
const int PenMargin = 6; // half the canvas pen and a pixel

// Each point gets a tiny size because QRectF's union ignores a rectangle of no width and height,
// which would leave the box empty.
QRectF bounds(const QVector<QVector<QPointF>> &strokes)
{
    QRectF box;
    for (const auto &stroke : strokes) {
        for (const QPointF &point : stroke)
            box |= QRectF(point, QSizeF(0.001, 0.001));
    }
    return box;
}

// low can be returned, high cannot; when both are equal the result is low, which place() relies on
// when there is no room to move.
double uniform(QRandomGenerator &random, double low, double high)
{
    return low + random.generateDouble() * (high - low);
}

// The points a finger would report along one pen stroke, each a little off.
LetterTraces::Polyline trace(const QVector<QPointF> &stroke, double jitter,
                             QRandomGenerator &random)
{
    LetterTraces::Polyline points;
    const auto jittered = [&](QPointF point) {
        return QPointF(point.x() + uniform(random, -jitter, jitter),
                       point.y() + uniform(random, -jitter, jitter))
                .toPoint();
    };
    points << jittered(stroke.first());
    for (int k = 1; k < stroke.size(); ++k) {
        const QLineF segment(stroke.at(k - 1), stroke.at(k));
        // A segment of 20 pixels gives ceil(20 / 6) = 4 steps of 5 pixels; one of no length still
        // gives one step.
        const int steps = std::max(1, qCeil(segment.length() / MaxStep));
        // Starts at 1, since step 0 would repeat the end of the segment before.
        for (int s = 1; s <= steps; ++s)
            points << jittered(segment.pointAt(double(s) / steps));
    }
    return points;
}

} // namespace

LetterTraces::LetterTraces(const QStringList &fontFiles)
{
    for (const QString &fileName : fontFiles) {
        Family family { QFileInfo(fileName).baseName(), {}, {} };
        if (readLetters(fileName, &family))
            m_families << family;
        else
            m_missing << family.name;
    }
}

bool LetterTraces::readLetters(const QString &fileName, Family *family)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    // One glyph a line, from the blank (32) up.
    QVector<QByteArray> lines;
    while (!file.atEnd())
        lines << file.readLine();
    return readAlphabet(lines, 'A', &family->capitals) && readAlphabet(lines, 'a', &family->smalls);
}

bool LetterTraces::readAlphabet(const QVector<QByteArray> &lines, char first,
                                QVector<Glyph> *glyphs)
{
    // The first line is the blank, so 'A' needs 65 + 26 - 32 = 59 lines and 'a' needs 91.
    if (lines.size() < first + 26 - ' ')
        return false;
    for (char c = first; c < first + 26; ++c) {
        const Glyph glyph = parseGlyph(lines.at(c - ' '));
        if (glyph.isEmpty())
            return false;
        *glyphs << glyph;
    }
    return true;
}

// Returns an empty glyph for a line it cannot use, which makes readAlphabet() reject the whole
// family.
LetterTraces::Glyph LetterTraces::parseGlyph(const QByteArray &line)
{
    const int pairs = line.mid(NumberWidth, CountWidth).trimmed().toInt();
    const QByteArray coordinates = line.mid(NumberWidth + CountWidth, 2 * pairs);
    // A count that is no number reads as 0 and ends here, as does a line shorter than its count
    // promises.
    if (pairs < 2 || coordinates.size() != 2 * pairs)
        return {};
    // Begins with one empty stroke, so that last() is valid before the first pen lift.
    Glyph glyph { {} };
    // The count includes the pair of edges, so the drawing starts at pair 1. 'T' stands for 2 and
    // 'P' for -2.
    for (int k = 1; k < pairs; ++k) {
        const char x = coordinates.at(2 * k);
        const char y = coordinates.at(2 * k + 1);
        if (x == ' ' && y == Origin)
            glyph << QVector<QPointF>();
        else
            glyph.last() << QPointF(x - Origin, y - Origin);
    }
    // Pen lifts in a row leave empty strokes, and a single point has no segment to trace.
    glyph.erase(std::remove_if(glyph.begin(), glyph.end(),
                               [](const QVector<QPointF> &stroke) { return stroke.size() < 2; }),
                glyph.end());
    return glyph;
}

// Gives 52 traces per family for each perLetter: two families and 3 per letter make 312. Equal
// arguments give equal traces.
QVector<LetterTraces::Trace> LetterTraces::generate(QSize canvas, int perLetter, quint32 seed) const
{
    QRandomGenerator random(seed);
    QVector<Trace> traces;
    generateCase(false, canvas, perLetter, random, &traces);
    generateCase(true, canvas, perLetter, random, &traces);
    return traces;
}

void LetterTraces::generateCase(bool small, QSize canvas, int perLetter, QRandomGenerator &random,
                                QVector<Trace> *traces) const
{
    for (const Family &family : m_families) {
        const QVector<Glyph> &glyphs = small ? family.smalls : family.capitals;
        for (int c = 0; c < glyphs.size(); ++c) {
            // Small letters are labelled 'A' to 'Z' too; the small flag tells the cases apart.
            for (int n = 0; n < perLetter; ++n)
                *traces << Trace { char('A' + c), small, family.name,
                                   place(glyphs.at(c), canvas, random) };
        }
    }
}

LetterTraces::Strokes LetterTraces::place(const Glyph &glyph, QSize canvas,
                                          QRandomGenerator &random) const
{
    const QRectF box = bounds(glyph);
    const double height = canvas.height() * uniform(random, MinHeight, MaxHeight);
    const double scale = height / box.height();
    const double shear =
            qTan(qDegreesToRadians(uniform(random, -MaxSlantDegrees, MaxSlantDegrees)));
    // Slanted about the baseline; the room left decides where it may go.
    const double width = box.width() * scale + height * qAbs(shear);
    // The inner maximum keeps the range from turning round: a letter too wide for the canvas
    // starts at the margin.
    const double left = uniform(random, PenMargin,
                                std::max<double>(PenMargin, canvas.width() - PenMargin - width));
    const double top = uniform(random, PenMargin,
                               std::max<double>(PenMargin, canvas.height() - PenMargin - height));
    // A letter 200 pixels high strays by up to 3 pixels, one of 60 by up to 1.
    const double jitter = std::max(1.0, Jitter * height);
    Strokes strokes;
    for (const auto &stroke : glyph) {
        QVector<QPointF> points;
        for (const QPointF &point : stroke) {
            const double x = (point.x() - box.left()) * scale;
            const double rise = (box.bottom() - point.y()) * scale;
            // A letter leaning left is moved right by its overhang. With height 200 and shear
            // -0.2, the top shifts by -40 + 40 = 0 and the baseline by 40, so nothing falls left
            // of left.
            points << QPointF(left + x + rise * shear + (shear < 0 ? -height * shear : 0),
                              top + height - rise);
        }
        // Sampled after scaling, so that step and jitter are in canvas pixels.
        strokes << trace(points, jitter, random);
    }
    return strokes;
}
