#ifndef SETTINGSSTORE_H
#define SETTINGSSTORE_H

#include "common/options.h"

#include <QSettings>

// The one place that names the store where the launcher keeps what lasts
// between runs, so that every reader and writer opens the same file.
class SettingsStore : public QSettings
{
public:
    SettingsStore() : QSettings(QStringLiteral("Morvane"), QStringLiteral("Zintaro")) { }

    // The preferences, beside the first-run key: each value that is missing
    // or not one that writeOptions writes falls back to its own default.
    Options readOptions() const;
    void writeOptions(const Options &options);
};

#endif // SETTINGSSTORE_H
