#ifndef FUZZSUPPORT_H
#define FUZZSUPPORT_H

#include "common/diagnostics.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdlib>
#include <fstream>

// What every fuzz target shares: Qt's application object, a private folder
// for the files the code under test reads, and a trace file that holds only
// the traces of the current input, so that it explains a crash and does not
// grow for the whole run.
namespace FuzzSupport {

inline void start(int *argc, char ***argv)
{
    static QCoreApplication application(*argc, *argv);
    // The catalogue writes a few debug lines per contact; printing them for
    // every input would slow the run down without telling anything.
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &) {});
}

inline QString folder()
{
    static const QTemporaryDir files;
    return files.path();
}

inline void beginInput()
{
    std::ofstream(Diagnostics::TraceFileName, std::ios::trunc);
}

inline QString writeInput(const QString &name, const std::uint8_t *data, std::size_t size)
{
    beginInput();
    const QString path = folder() + QLatin1Char('/') + name;
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)
        || file.write(reinterpret_cast<const char *>(data), static_cast<qint64>(size))
                != static_cast<qint64>(size))
        std::abort();
    return path;
}

// A broken expectation is a finding like a sanitizer report: abort, so that
// the fuzzer keeps the input.
inline void expect(bool condition)
{
    if (!condition)
        std::abort();
}

} // namespace FuzzSupport

#endif // FUZZSUPPORT_H
