#ifndef SETTINGSSTORE_H
#define SETTINGSSTORE_H

#include <QSettings>

// The one place that names the store where the launcher keeps what lasts
// between runs, so that every reader and writer opens the same file.
class SettingsStore : public QSettings
{
public:
    SettingsStore() : QSettings(QStringLiteral("Morvane"), QStringLiteral("Zintaro")) { }
};

#endif // SETTINGSSTORE_H
