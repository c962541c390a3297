#ifndef SAFEFILE_H
#define SAFEFILE_H

#include <cstddef>
#include <string>

class QImage;

// One of the program's own files in the working folder, open for writing.
// Anyone who can write to that folder may have put something under the
// same name first: a symbolic link, or a file with other hard links or
// another owner, is replaced by a file of our own instead of being written
// through, anything else that is not a regular file (a FIFO, a
// folder, a device) is left alone with one message on standard error, and
// opening never blocks. Other failures (a read-only folder, a full disk)
// lose the write silently, as every diagnostics write does.
class SafeFile
{
public:
    enum class Mode { Truncate, Append };
    enum class Access { Shared, OwnerOnly };

    SafeFile(const char *name, Mode mode, Access access = Access::Shared);
    ~SafeFile();

    SafeFile(const SafeFile &) = delete;
    SafeFile &operator=(const SafeFile &) = delete;

    bool isOpen() const { return m_descriptor >= 0; }
    bool write(const char *data, std::size_t size);
    // The file's size now; -1 when it is not open.
    long long size() const;

    static bool write(const char *name, Mode mode, const std::string &bytes);
    // Encodes the picture as PNG and only then replaces the file's content.
    static bool save(const QImage &image, const char *name, Access access = Access::Shared);
    // Replaces the file, in one step, by its last whole lines, at most
    // `bytes` of them.
    static bool keepTail(const char *name, std::size_t bytes);

private:
    int open(const char *name, Mode mode, Access access) const;
    bool accept(const char *name, int descriptor, Access access) const;

    int m_descriptor = -1;
};

#endif // SAFEFILE_H
