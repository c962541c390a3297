#ifndef DESKTOPFILECACHE_H
#define DESKTOPFILECACHE_H

#include "common/desktopentry/desktopentrygroup.h"
#include "common/filestamp.h"

#include <map>
#include <string>

// The keys of the desktop files read so far, each kept with the stamp its
// file had, so that a rebuilt catalogue reads only the files that changed.
// What a file's keys mean (TryExec names a program that may have come or
// gone since) is worked out again at every build.
class DesktopFileCache
{
public:
    // The keys of the file at path, read again only when the file's stamp
    // changed; null, with the reason, when it cannot be read.
    const DesktopEntryGroup *keys(const std::string &path, std::string *failure);
    // Forgets every file not asked for since the last call.
    void forgetUnused();

    int readCount() const { return m_read_count; }

private:
    struct Read
    {
        FileStamp stamp;
        DesktopEntryGroup keys;
        bool used = true;
    };

    std::map<std::string, Read> m_files;
    int m_read_count = 0;
};

#endif // DESKTOPFILECACHE_H
