#include "unipenletters.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QLineF>
#include <QRectF>
#include <QRegularExpression>

#include <algorithm>
#include <iterator>

namespace {

const int MaxIncludeDepth = 4;
const qint64 MaxFileSize = 64 * 1024 * 1024;
const double MinHeight = 0.25; // of the canvas
const double MaxHeight = 0.67;
const int PenMargin = 6; // half the canvas pen and a pixel
const double MinStep = 3; // pixels a finger moves before the screen reports it again

// Most contributors wrote y growing upwards, as on paper; Siemens wrote it as
// screens do (its letters would otherwise begin at the bottom of the box).
bool yGrowsDownwards(const QString &site)
{
    return site == QLatin1String("sie");
}

// Some files mark the edges of the boxes written in with pen-down points at
// the origin; no letter has ink there.
bool isMark(const QVector<QPointF> &points)
{
    return std::all_of(points.cbegin(), points.cend(),
                       [](const QPointF &point) { return point.isNull(); });
}

// As straight as a ruled line: no more ink than a few hundredths over the
// way from its start to its end.
const double MaxStraightness = 1.08;

// A single straight stroke named as a letter other than the three made of
// one (I, i and l): a piece of the letter the segment names, not all of it.
bool isPieceOf(char label, const QVector<QVector<QPointF>> &strokes)
{
    if (QByteArrayLiteral("Iil").contains(label) || strokes.size() != 1)
        return false;
    const QVector<QPointF> &stroke = strokes.first();
    double ink = 0;
    for (int i = 1; i < stroke.size(); ++i)
        ink += QLineF(stroke.at(i - 1), stroke.at(i)).length();
    const double way = stroke.isEmpty() ? 0 : QLineF(stroke.first(), stroke.last()).length();
    return way > 0 && ink <= MaxStraightness * way;
}

struct Component
{
    bool down = false;
    QVector<QPointF> points;
};

// A file with its .INCLUDEs read in place: the pen components in order,
// the writer as first named, and the .SEGMENT lines.
struct PenFile
{
    QVector<Component> components;
    QByteArray writerId;
    QVector<QByteArray> segments;
};

void readInto(const QString &path, const QString &includes, int depth, PenFile *pen)
{
    QFile file(path);
    if (depth > MaxIncludeDepth || !file.open(QIODevice::ReadOnly) || file.size() > MaxFileSize)
        return;
    Component *current = nullptr;
    const QList<QByteArray> lines = file.readAll().split('\n');
    for (const QByteArray &raw : lines) {
        const QByteArray line = raw.trimmed();
        if (line.startsWith('.')) {
            current = nullptr;
            const int space = line.indexOf(' ') < 0 ? line.indexOf('\t') : line.indexOf(' ');
            const QByteArray keyword = space < 0 ? line : line.left(space);
            const QByteArray argument = space < 0 ? QByteArray() : line.mid(space + 1).trimmed();
            if (keyword == ".INCLUDE") {
                readInto(includes + QLatin1Char('/') + QString::fromLatin1(argument), includes,
                         depth + 1, pen);
            } else if (keyword == ".PEN_DOWN" || keyword == ".PEN_UP") {
                pen->components << Component { keyword == ".PEN_DOWN", {} };
                current = &pen->components.last();
            } else if (keyword == ".WRITER_ID" && pen->writerId.isEmpty()) {
                pen->writerId = argument;
            } else if (keyword == ".SEGMENT") {
                pen->segments << argument;
            }
            continue;
        }
        if (!current)
            continue;
        const QList<QByteArray> fields = line.simplified().split(' ');
        bool xOk = false;
        bool yOk = false;
        if (fields.size() >= 2) {
            const double x = fields.at(0).toDouble(&xOk);
            const double y = fields.at(1).toDouble(&yOk);
            if (xOk && yOk)
                current->points << QPointF(x, y);
        }
    }
}

// Only the pen-down ink of the components counts.
bool isInk(const Component &component)
{
    return component.down && !component.points.isEmpty() && !isMark(component.points);
}

// The components of ink a segment names: "3", "3-5", "3,7-8", each end
// possibly a component and a point within it ("12:4"); empty where the
// segment is not one of these or names components the file lacks.
QVector<int> inkNamed(const QByteArray &spec, const QVector<Component> &components)
{
    QVector<int> ink;
    for (const QByteArray &range : spec.split(',')) {
        const QList<QByteArray> ends = range.split('-');
        if (ends.isEmpty() || ends.size() > 2)
            return {};
        bool ok = true;
        const auto component = [&ok](const QByteArray &end) {
            bool good = false;
            const int index = end.split(':').first().toInt(&good);
            ok = ok && good && index >= 0;
            return index;
        };
        const int first = component(ends.first());
        const int last = component(ends.last());
        if (!ok || last < first || last >= components.size())
            return {};
        for (int i = first; i <= last; ++i) {
            if (isInk(components.at(i)))
                ink << i;
        }
    }
    return ink;
}

struct Segment
{
    char label;
    QVector<int> ink;
};

// The file's character segments, each with the components of ink it names.
QVector<Segment> segmentsOf(const PenFile &pen)
{
    static const QRegularExpression segmentLine(
            QStringLiteral("^CHARACTER\\s+(\\S+)\\s+\\S+\\s+\"(.)\""));
    QVector<Segment> segments;
    for (const QByteArray &segment : pen.segments) {
        const QRegularExpressionMatch match = segmentLine.match(QString::fromLatin1(segment));
        if (match.hasMatch())
            segments << Segment { match.captured(2).at(0).toLatin1(),
                                  inkNamed(match.captured(1).toLatin1(), pen.components) };
    }
    return segments;
}

quint32 fnv1a(const QByteArray &bytes)
{
    quint32 hash = 2166136261u;
    for (const char byte : bytes) {
        hash ^= quint8(byte);
        hash *= 16777619u;
    }
    return hash;
}

double uniform(QRandomGenerator &random, double low, double high)
{
    return low + random.generateDouble() * (high - low);
}

} // namespace

QString UnipenLetters::localCopy()
{
    return qEnvironmentVariable("ZINTARO_UNIPEN_DIR");
}

UnipenLetters::UnipenLetters(const QString &folder)
{
    if (folder.isEmpty())
        return;
    int session = 0;
    readSection(folder, QStringLiteral("1b"), &session);
    readSection(folder, QStringLiteral("1c"), &session);
}

QString UnipenLetters::writerKey(const QString &site, const QByteArray &writerId)
{
    QString collection = site;
    if (site.startsWith(QLatin1String("ap")))
        collection = QStringLiteral("apple");
    else if (site.startsWith(QLatin1String("ce")))
        collection = QStringLiteral("cedar");
    QString id = QString::fromLatin1(writerId).toLower();
    id.remove(QRegularExpression(QStringLiteral("\\.[a-z0-9]$")));
    id.remove(QRegularExpression(QStringLiteral("[^a-z0-9]")));
    return collection + QLatin1Char(':') + id;
}

UnipenLetters::Split UnipenLetters::splitOf(const QString &writer)
{
    switch (fnv1a(writer.toUtf8()) % 5) {
    case 3:
        return Split::Tune;
    case 4:
        return Split::Test;
    default:
        return Split::Train;
    }
}

void UnipenLetters::readSection(const QString &folder, const QString &section, int *session)
{
    const QString sectionFolder = folder + QStringLiteral("/data/") + section;
    const QString includes = folder + QStringLiteral("/include");
    QStringList files;
    QDirIterator it(sectionFolder, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << it.next();
    std::sort(files.begin(), files.end());
    const char first = section == QLatin1String("1b") ? 'A' : 'a';
    for (const QString &path : files) {
        PenFile pen;
        readInto(path, includes, 0, &pen);
        // A pen-up mark with no points only ends the stroke before it; the
        // segments count only the components that hold points or ink.
        pen.components.erase(std::remove_if(pen.components.begin(), pen.components.end(),
                                            [](const Component &component) {
                                                return !component.down
                                                        && component.points.isEmpty();
                                            }),
                             pen.components.end());
        const QString site = path.mid(sectionFolder.size() + 1).section(QLatin1Char('/'), 0, 0);
        const QByteArray id = pen.writerId.isEmpty() ? QFileInfo(path).completeBaseName().toLatin1()
                                                     : pen.writerId;
        const QString writer = writerKey(site, id);
        const bool flip = !yGrowsDownwards(site);
        ++*session;
        const QVector<Segment> segments = segmentsOf(pen);
        QHash<int, int> claims; // how many segments name each component
        for (const Segment &segment : segments) {
            for (const int i : segment.ink)
                ++claims[i];
        }
        for (const Segment &segment : segments) {
            if (segment.label < first || segment.label >= first + 26 || segment.ink.isEmpty())
                continue;
            Letter letter { segment.label, writer, *session, {} };
            for (const int i : segment.ink) {
                letter.strokes << pen.components.at(i).points;
                letter.shared = letter.shared || claims.value(i) > 1;
            }
            letter.piece = isPieceOf(letter.label, letter.strokes);
            if (flip) {
                for (auto &stroke : letter.strokes) {
                    for (QPointF &point : stroke)
                        point.setY(-point.y());
                }
            }
            m_letters << letter;
        }
    }
}

QVector<UnipenLetters::Letter> UnipenLetters::of(Split split) const
{
    QVector<Letter> letters;
    for (const Letter &letter : m_letters) {
        if (splitOf(letter.writer) == split)
            letters << letter;
    }
    return letters;
}

QVector<UnipenLetters::Letter> UnipenLetters::isolated(const QVector<Letter> &letters)
{
    QVector<Letter> kept;
    std::copy_if(letters.cbegin(), letters.cend(), std::back_inserter(kept), isIsolated);
    return kept;
}

QVector<QVector<QPoint>> UnipenLetters::fitted(const Letter &letter, QSize canvas,
                                               QRandomGenerator &random)
{
    QRectF box;
    for (const auto &stroke : letter.strokes) {
        for (const QPointF &point : stroke)
            box |= QRectF(point, QSizeF(1e-3, 1e-3));
    }
    const double room = canvas.width() - 2.0 * PenMargin;
    double scale = canvas.height() * uniform(random, MinHeight, MaxHeight) / box.height();
    scale = std::min(scale, room / box.width());
    const double width = box.width() * scale;
    const double height = box.height() * scale;
    const QPointF topLeft(
            uniform(random, PenMargin, std::max<double>(PenMargin, room - width)),
            uniform(random, PenMargin,
                    std::max<double>(PenMargin, canvas.height() - PenMargin - height)));
    QVector<QVector<QPoint>> strokes;
    for (const auto &stroke : letter.strokes) {
        QVector<QPoint> points;
        for (int i = 0; i < stroke.size(); ++i) {
            const QPointF at = topLeft + (stroke.at(i) - box.topLeft()) * scale;
            const bool last = i == stroke.size() - 1;
            if (points.isEmpty() || QLineF(points.last(), at).length() >= MinStep || last)
                points << at.toPoint();
        }
        strokes << points;
    }
    return strokes;
}
