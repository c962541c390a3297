#ifndef LETTEREXAMPLES_H
#define LETTEREXAMPLES_H

#include <QByteArray>
#include <QPoint>
#include <QString>
#include <QVector>

#include <array>
#include <string>

// The user's own traces of each letter, each confirmed by a tap in the
// chooser, so that the recognizer learns the hand it reads. The latest few
// of each letter are kept, in a file readable by its owner only; a line of
// that file that is not one of ours is skipped, and so is a trace too large
// to be a letter.
class LetterExamples
{
public:
    using Stroke = QVector<QPoint>;
    using Trace = QVector<Stroke>;

    static constexpr int PerLetter = 8;
    static constexpr int MaxStrokes = 32;
    static constexpr int MaxPoints = 4096;
    static constexpr std::size_t MaxFileSize = 16 * 1024 * 1024;

    // None, and nothing stored.
    LetterExamples() = default;
    // Those kept in the file, read at once; changes are written back to it.
    explicit LetterExamples(const QString &fileName);

    // Where the user's examples are kept.
    static QString defaultFileName();

    // Of the letter 'A' to 'Z', oldest first.
    const QVector<Trace> &of(char letter) const;
    bool isEmpty() const;
    // Keeps the trace as the latest example of the letter 'A' to 'Z'.
    void add(char letter, const Trace &trace);
    // Forgets them all, file and all.
    void forget();
    // Changes whenever an example is kept or forgotten.
    int revision() const { return m_revision; }

private:
    static bool isKept(char letter, const Trace &trace);
    void read();
    void readLine(const QByteArray &line);
    void keep(char letter, const Trace &trace);
    void write() const;
    QByteArray text() const;
    void fail(const std::string &problem) const;

    QString m_file_name;
    std::array<QVector<Trace>, 26> m_examples;
    int m_revision = 0;
};

#endif // LETTEREXAMPLES_H
