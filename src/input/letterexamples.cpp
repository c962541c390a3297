/*
 * Keeps example traces of the letters A to Z in one list per letter and mirrors them in a text
 * file, one example to a line. On construction the file is split into lines, and each is parsed
 * from strokes to points to coordinates; one bad piece rejects its line, not the file. A new
 * example takes the same last steps, isKept and then keep, after which the whole file is written
 * out again from memory. The parsers and the text builders share one format, so they must change
 * together.
 */
#include "input/letterexamples.h"

#include "common/atomicfile.h"
#include "common/diagnostics.h"
#include "common/outsidefile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <algorithm>
#include <cstdlib>

namespace {

// Far beyond any screen, and well within what a point holds.
constexpr int MaxCoordinate = 1000000;

// Guards the index letter - 'A': a lowercase 'a' would give 32, past the last of the 26 lists.
bool isLetter(char letter)
{
    return letter >= 'A' && letter <= 'Z';
}

int pointCount(const LetterExamples::Trace &trace)
{
    int points = 0;
    for (const LetterExamples::Stroke &stroke : trace)
        points += stroke.size();
    return points;
}

// Only what the launcher writes: digits, perhaps after a minus sign.
bool readCoordinate(const QByteArray &text, int *coordinate)
{
    const int digits = text.size() - (text.startsWith('-') ? 1 : 0);
    // At most seven digits keep toInt clear of overflow but still admit 9999999, so the range is
    // checked after the conversion; a lone minus sign leaves no digits and fails here.
    if (digits < 1 || digits > 7 || !std::all_of(text.end() - digits, text.end(), [](char c) {
            return c >= '0' && c <= '9';
        }))
        return false;
    *coordinate = text.toInt();
    return std::abs(*coordinate) <= MaxCoordinate;
}

// "x,y"
bool readPoint(const QByteArray &text, QPoint *point)
{
    const QList<QByteArray> parts = text.split(',');
    int x = 0;
    int y = 0;
    if (parts.size() != 2 || !readCoordinate(parts.at(0), &x) || !readCoordinate(parts.at(1), &y))
        return false;
    *point = QPoint(x, y);
    return true;
}

// Points apart by one space.
bool readStroke(const QByteArray &text, LetterExamples::Stroke *stroke)
{
    for (const QByteArray &part : text.split(' ')) {
        QPoint point;
        if (!readPoint(part, &point))
            return false;
        stroke->append(point);
    }
    return true;
}

// Strokes apart by a semicolon.
bool readTrace(const QByteArray &text, LetterExamples::Trace *trace)
{
    for (const QByteArray &part : text.split(';')) {
        LetterExamples::Stroke stroke;
        if (part.isEmpty() || !readStroke(part, &stroke))
            return false;
        trace->append(stroke);
    }
    return true;
}

QByteArray strokeText(const LetterExamples::Stroke &stroke)
{
    QByteArray text;
    for (const QPoint &point : stroke) {
        if (!text.isEmpty())
            text += ' ';
        text += QByteArray::number(point.x()) + ',' + QByteArray::number(point.y());
    }
    return text;
}

QByteArray traceText(const LetterExamples::Trace &trace)
{
    QByteArray text;
    for (const LetterExamples::Stroke &stroke : trace) {
        if (!text.isEmpty())
            text += ';';
        text += strokeText(stroke);
    }
    return text;
}

} // namespace

LetterExamples::LetterExamples(const QString &fileName) : m_file_name(fileName)
{
    read();
}

QString LetterExamples::defaultFileName()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)
            + QStringLiteral("/Morvane/Zintaro/letters");
}

const QVector<LetterExamples::Trace> &LetterExamples::of(char letter) const
{
    // Static, so the reference handed back for a letter outside the range outlives the call.
    static const QVector<Trace> none;
    return isLetter(letter) ? m_examples.at(std::size_t(letter - 'A')) : none;
}

bool LetterExamples::isEmpty() const
{
    for (const QVector<Trace> &examples : m_examples) {
        if (!examples.isEmpty())
            return false;
    }
    return true;
}

void LetterExamples::add(char letter, const Trace &trace)
{
    if (!isKept(letter, trace))
        return;
    keep(letter, trace);
    write();
}

void LetterExamples::forget()
{
    for (QVector<Trace> &examples : m_examples)
        examples.clear();
    // Counts up even if there was nothing to forget or the file stays, since the lists in memory
    // are empty either way.
    ++m_revision;
    if (!m_file_name.isEmpty() && QFileInfo::exists(m_file_name) && !QFile::remove(m_file_name))
        fail("the letters learnt from the user cannot be forgotten (their file cannot be removed)");
}

// A scribble across the canvas, or no ink at all, is no letter to learn.
bool LetterExamples::isKept(char letter, const Trace &trace)
{
    const int points = pointCount(trace);
    return isLetter(letter) && !trace.isEmpty() && trace.size() <= MaxStrokes && points > 0
            && points <= MaxPoints;
}

void LetterExamples::read()
{
    const OutsideFile file(m_file_name, MaxFileSize, OutsideFile::Links::Refused);
    if (!file.isRead()) {
        // No file is the normal first run and passes in silence; only one that exists but could
        // not be read is reported.
        if (QFileInfo::exists(m_file_name))
            fail("the letters learnt from the user are not read (" + file.failure() + ")");
        return;
    }
    // The newline that ends the last line leaves an empty piece here, which readLine drops for its
    // length.
    for (const QByteArray &line : QByteArray::fromStdString(file.bytes()).split('\n'))
        readLine(line);
}

// "A strokes": the letter, one space, then its strokes.
void LetterExamples::readLine(const QByteArray &line)
{
    Trace trace;
    if (line.size() < 3 || line.at(1) != ' ' || !readTrace(line.mid(2), &trace)
        || !isKept(line.at(0), trace))
        return;
    // Goes to keep, not add, which would rewrite the file for each line read. With ten good lines
    // for one letter, the last eight remain.
    keep(line.at(0), trace);
}

void LetterExamples::keep(char letter, const Trace &trace)
{
    QVector<Trace> &examples = m_examples.at(std::size_t(letter - 'A'));
    examples.append(trace);
    // One trace comes in per call, so dropping the oldest one holds the list at PerLetter: a ninth
    // pushes out the first.
    if (examples.size() > PerLetter)
        examples.removeFirst();
    ++m_revision;
}

void LetterExamples::write() const
{
    if (m_file_name.isEmpty())
        return;
    const QString folder = QFileInfo(m_file_name).path();
    const std::string failure = QDir().mkpath(folder) ? AtomicFile(m_file_name, text()).failure()
                                                      : std::string("its folder cannot be made");
    if (!failure.empty())
        fail("the letters learnt from the user cannot be kept (" + failure + ")");
}

QByteArray LetterExamples::text() const
{
    QByteArray text;
    for (std::size_t i = 0; i < m_examples.size(); ++i) {
        // Oldest first within a letter, so reading the file back restores the order by which keep
        // drops examples.
        for (const Trace &trace : m_examples.at(i))
            text += char('A' + i) + QByteArray(" ") + traceText(trace) + '\n';
    }
    return text;
}

// Says what went wrong, never what the examples hold: they are the user's hand.
void LetterExamples::fail(const std::string &problem) const
{
    TRACE("LE-1");
    TRACE(problem);
}
