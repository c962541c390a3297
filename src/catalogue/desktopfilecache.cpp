/*
 * Keeps parsed desktop files by path from one build to the next. A lookup marks its file as used;
 * forgetUnused() drops the unmarked ones and clears the marks, so it belongs after a build's last
 * lookup.
 */
#include "catalogue/desktopfilecache.h"

#include "catalogue/maemodesktopfile.h"
#include "common/outsidefile.h"

// A file that cannot be read is not kept: it is tried again at the next
// build, whatever its stamp.
const DesktopEntryGroup *DesktopFileCache::keys(const std::string &path, std::string *failure)
{
    // Taken before the read: a file changed in between keeps the older stamp and is read again.
    const FileStamp stamp = FileStamp::of(path);
    const auto found = m_files.find(path);
    if (found != m_files.end() && stamp.size >= 0 && found->second.stamp == stamp) {
        found->second.used = true;
        return &found->second.keys;
    }
    const OutsideFile file(path, DesktopEntryGroup::MaxFileSize);
    ++m_read_count;
    if (!file.isRead()) {
        *failure = file.failure();
        if (found != m_files.end())
            m_files.erase(found);
        return nullptr;
    }
    Read &read = m_files.insert_or_assign(path, Read { stamp, DesktopEntryGroup(file.bytes()) })
                         .first->second;
    // Map nodes stay put, so the pointer survives other insertions until this entry is erased.
    return &read.keys;
}

void DesktopFileCache::forgetUnused()
{
    for (auto file = m_files.begin(); file != m_files.end();) {
        if (file->second.used) {
            file->second.used = false;
            ++file;
        } else {
            file = m_files.erase(file);
        }
    }
}
