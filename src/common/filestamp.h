#ifndef FILESTAMP_H
#define FILESTAMP_H

#include <QString>

#include <string>
#include <tuple>

// What tells one version of a file from another without reading it: which
// file it is, its size and when its content and its entry last changed. A
// file rewritten in place, replaced through a rename or copied over keeps no
// stamp it had. A file that cannot be looked at has the empty stamp.
struct FileStamp
{
    static FileStamp of(const std::string &path);
    static FileStamp of(const QString &path);

    bool operator==(const FileStamp &other) const
    {
        return std::tie(device, inode, size, modified_ns, changed_ns)
                == std::tie(other.device, other.inode, other.size, other.modified_ns,
                            other.changed_ns);
    }
    bool operator!=(const FileStamp &other) const { return !(*this == other); }

    unsigned long long device = 0;
    unsigned long long inode = 0;
    long long size = -1;
    long long modified_ns = 0;
    long long changed_ns = 0;
};

#endif // FILESTAMP_H
