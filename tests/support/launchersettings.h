#ifndef LAUNCHERSETTINGS_H
#define LAUNCHERSETTINGS_H

#include "common/settingsstore.h"
#include "testfiles.h"

#include <QString>

// What the program keeps between runs, as a test prepares and reads it: in
// this process through the program's own store, for a started program as
// the file under the configuration folder it is given (XDG_CONFIG_HOME).
namespace LauncherSettings {

inline QString file(const QString &configFolder)
{
    return configFolder + QStringLiteral("/Morvane/Zintaro.conf");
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
