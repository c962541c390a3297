#ifndef BENCHTOOLS_H
#define BENCHTOOLS_H

#include <QApplication>
#include <QByteArray>
#include <QDeadlineTimer>
#include <QSaveFile>
#include <QTimer>
#include <QVector>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <chrono>
#include <functional>
#include <iostream>

// What every measurement of the harness shares: its results are lines
// "bench: NAME VALUE" on standard output, and it waits with the event loop
// turning.
namespace BenchTools {

// Nanoseconds of the system's monotonic clock, the one every stamp of the
// harness is taken on.
inline qint64 now()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
                   std::chrono::steady_clock::now().time_since_epoch())
            .count();
}

inline double msBetween(qint64 from, qint64 to)
{
    return double(to - from) / 1e6;
}

inline void report(const QByteArray &name, double value)
{
    std::cout << "bench: " << name.constData() << ' ' << value << std::endl;
}

inline bool waitFor(const std::function<bool()> &condition, int timeoutMs = 10000)
{
    // Wakes the loop now and then, so that a condition met without an
    // event of its own is still seen.
    QTimer tick;
    tick.start(1);
    const QDeadlineTimer deadline(timeoutMs);
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    return true;
}

inline void printPercentile(const QByteArray &name, QVector<double> values, int percent)
{
    std::sort(values.begin(), values.end());
    report(name, values.at((values.size() - 1) * percent / 100));
}

inline void printMedian(const QByteArray &name, const QVector<double> &values)
{
    printPercentile(name, values, 50);
}

// The median and the range: NAME_median, NAME_min, NAME_max.
inline void printSpread(const QByteArray &name, const QVector<double> &values)
{
    printMedian(name + "_median", values);
    report(name + "_min", *std::min_element(values.cbegin(), values.cend()));
    report(name + "_max", *std::max_element(values.cbegin(), values.cend()));
}

template<typename Widget>
Widget *topLevel()
{
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (auto *found = qobject_cast<Widget *>(widget))
            return found;
    }
    return nullptr;
}

inline bool exposed(QWidget *widget)
{
    return widget->windowHandle() && widget->windowHandle()->isExposed();
}

// A new reading of the accelerometer file the environment names; a swing
// across the dead band from the last one shakes the phone.
inline bool writeReading(int x)
{
    QSaveFile file(qEnvironmentVariable("ZINTARO_ACCELEROMETER_FILE"));
    return file.open(QIODevice::WriteOnly) && file.write(QByteArray::number(x) + " 0 1000\n") > 0
            && file.commit();
}

} // namespace BenchTools

#endif // BENCHTOOLS_H
