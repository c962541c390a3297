#ifndef LAUNCHERSETTINGS_H
#define LAUNCHERSETTINGS_H

#include "common/settingsstore.h"
#include "testfiles.h"

#include <QFile>
#include <QString>

#include <sys/stat.h>

// What the program keeps between runs, as a test prepares and reads it: in
// this process through the program's own store, for a started program as
// the file under the configuration folder it is given (XDG_CONFIG_HOME).
namespace LauncherSettings {

inline QString folder(const QString &configFolder)
{
    return configFolder + QStringLiteral("/Morvane");
}

inline QString file(const QString &configFolder)
{
    return folder(configFolder) + QStringLiteral("/Zintaro.conf");
}

// Whether a test has made the settings' folder itself, to put something at
// the settings path or to take the folder's write permission away.
inline bool isPrepared(const QString &configFolder)
{
    struct stat status = {};
    return ::lstat(QFile::encodeName(folder(configFolder)).constData(), &status) == 0;
}

// A user who has already dismissed the introduction of the first run.
[[nodiscard]] inline bool writeIntroductionSeen(const QString &configFolder)
{
    return TestFiles::writeFile(file(configFolder), "[General]\nnew=1\n");
}

inline void setIntroductionSeen()
{
    SettingsStore().setValue(QStringLiteral("new"), 1);
}

} // namespace LauncherSettings

#endif // LAUNCHERSETTINGS_H
