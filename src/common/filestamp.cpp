/*
 * Builds a file's stamp from a single stat call, so its fields describe the same moment.
 */
#include "common/filestamp.h"

#include <QFile>

#include <sys/stat.h>

namespace {

long long nanoseconds(const timespec &time)
{
    return static_cast<long long>(time.tv_sec) * 1000000000LL + time.tv_nsec;
}

} // namespace

FileStamp FileStamp::of(const std::string &path)
{
    struct stat status = {};
    // A failed stat gives the default stamp, whose size of -1 no existing file has.
    if (::stat(path.c_str(), &status) != 0)
        return {};
    FileStamp stamp;
    stamp.device = status.st_dev;
    stamp.inode = status.st_ino;
    stamp.size = status.st_size;
    stamp.modified_ns = nanoseconds(status.st_mtim);
    // Setting the modification time back still moves this one.
    stamp.changed_ns = nanoseconds(status.st_ctim);
    return stamp;
}

FileStamp FileStamp::of(const QString &path)
{
    return of(QFile::encodeName(path).toStdString());
}
