#ifndef PROCESSSTAT_H
#define PROCESSSTAT_H

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QString>

#include <sys/types.h>
#include <unistd.h>

// What the kernel says of a process, from /proc: the tests look at the
// program's children, and the benchmark at the program itself.
struct ProcessStat
{
    // As in the kernel's table: 'Z' a zombie; '?' here when there is no such
    // process (any more).
    char state = '?';
    pid_t parent = -1;
    pid_t session = -1;
    qint64 user_ticks = 0;
    qint64 system_ticks = 0;

    static QByteArray procFile(qint64 pid, const char *name)
    {
        QFile file(QStringLiteral("/proc/%1/%2").arg(pid).arg(QLatin1String(name)));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // The command name in parentheses may hold blanks and parentheses of its
    // own, so the fields are counted from after its last closing one.
    static ProcessStat of(qint64 pid)
    {
        const QByteArray stat = procFile(pid, "stat");
        const QList<QByteArray> fields = stat.mid(stat.lastIndexOf(')') + 2).split(' ');
        if (fields.size() < 13 || fields.at(0).isEmpty())
            return {};
        return { fields.at(0).at(0), pid_t(fields.at(1).toInt()), pid_t(fields.at(3).toInt()),
                 fields.at(11).toLongLong(), fields.at(12).toLongLong() };
    }

    bool isRunning() const { return state != '?' && state != 'Z'; }

    // User and system time together; -1 when there is no such process.
    double processorSeconds() const
    {
        return state == '?' ? -1 : double(user_ticks + system_ticks) / double(sysconf(_SC_CLK_TCK));
    }

    // A size line of /proc/PID/status such as "RssAnon", in the kernel's
    // own count; -1 when there is no such process.
    static qint64 statusKilobytes(qint64 pid, const QByteArray &field)
    {
        const QByteArray name = field + ':';
        for (const QByteArray &line : procFile(pid, "status").split('\n')) {
            if (line.startsWith(name))
                return line.mid(name.size()).trimmed().split(' ').first().toLongLong();
        }
        return -1;
    }

    static qint64 residentKilobytes(qint64 pid) { return statusKilobytes(pid, "VmRSS"); }
};

#endif // PROCESSSTAT_H
