#ifndef ATOMICFILE_H
#define ATOMICFILE_H

#include <QByteArray>
#include <QString>

#include <string>

// One of the launcher's own files, written whole: the bytes go into a new
// file beside it, readable by its owner only, which reaches the disk before
// it is renamed over the path. Whatever stood at the path (a symbolic link,
// a FIFO, a device, a file with other links or another owner) is replaced
// by that file and never opened, and a reader finds the old content or the
// new, even after a crash. The folder must exist.
class AtomicFile
{
public:
    AtomicFile(const QString &path, const QByteArray &bytes);

    bool isWritten() const { return m_failure.empty(); }
    // Why the file was not written, in the system's words; empty once written.
    const std::string &failure() const { return m_failure; }

private:
    std::string m_failure;
};

#endif // ATOMICFILE_H
