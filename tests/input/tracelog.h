#ifndef TRACELOG_H
#define TRACELOG_H

#include "testfiles.h"

#include <QFile>
#include <QStringList>

// Reads the trace file of the working folder as a list of entries: the
// function name of a TRACE_FUNC line, the value of a TRACE line.
namespace TraceLog {

inline void reset()
{
    QFile::remove(TestFiles::traceFile());
}

inline QString entry(const QString &line)
{
    const QString functionPrefix = QStringLiteral("TRACE_FUNC ");
    if (line.startsWith(functionPrefix))
        return line.mid(functionPrefix.size()).section(QStringLiteral(" , "), 0, 0);
    const int valueStart = line.indexOf(QStringLiteral("': ")) + 3;
    return line.mid(valueStart, line.size() - valueStart - 1);
}

inline QStringList entries()
{
    QFile file(TestFiles::traceFile());
    QStringList result;
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return result;
    while (!file.atEnd())
        result << entry(QString::fromLocal8Bit(file.readLine()).chopped(1));
    return result;
}

inline QStringList entriesWithout(const QStringList &ignored)
{
    QStringList result = entries();
    for (const QString &name : ignored)
        result.removeAll(name);
    return result;
}

} // namespace TraceLog

#endif // TRACELOG_H
