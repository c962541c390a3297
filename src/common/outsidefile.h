#ifndef OUTSIDEFILE_H
#define OUTSIDEFILE_H

#include <QString>

#include <cstddef>
#include <string>

// A file the launcher reads but does not own (a desktop file, a vCard file,
// the sensor's readings), read in one go: opened without waiting, taken only
// when the opened file is a regular file, and read up to a bound. A pipe, a
// device or a huge file put in its place can then neither block the launcher
// nor fill its memory, and a file swapped between a check and the reading
// cannot slip through, because the check is made on the opened file itself.
// A file of the launcher's own may refuse a symbolic link at its path, which
// would read someone else's file in its place.
class OutsideFile
{
public:
    enum class Links { Followed, Refused };

    OutsideFile(const std::string &path, std::size_t max_size, Links links = Links::Followed);
    OutsideFile(const QString &path, std::size_t max_size, Links links = Links::Followed);

    // Opens and closes again without reading: whether a reading could start.
    static bool isRegularFile(const std::string &path);

    bool isRead() const { return m_failure == nullptr; }
    // Why the file was not read ("cannot be opened", ...); empty once read.
    std::string failure() const { return m_failure ? m_failure : ""; }
    const std::string &bytes() const { return m_bytes; }

private:
    static int open(const std::string &path, Links links);
    static const char *checkRegular(int descriptor, std::size_t *size_hint);
    const char *read(int descriptor, std::size_t size_hint, std::size_t max_size);

    std::string m_bytes;
    const char *m_failure = nullptr;
};

#endif // OUTSIDEFILE_H
