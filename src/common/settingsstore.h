#ifndef SETTINGSSTORE_H
#define SETTINGSSTORE_H

#include "common/options.h"

#include <QByteArray>
#include <QSettings>
#include <QString>
#include <QTemporaryDir>
#include <QVariant>

#include <cstddef>

// The one place that names the store where the launcher keeps what lasts
// between runs, so that every reader and writer opens the same file: Qt's
// settings file of organisation "Morvane", application "Zintaro", in Qt's
// INI format. Qt would open that file itself, following a link and waiting
// on a FIFO, so the store reads and writes it as the launcher's other files
// are: read once when the store is made, without following a link or
// waiting, and only if it is a regular file within a bound (else the store
// starts from nothing); written whole on sync into a new file of its own
// beside it that then replaces whatever stood at the path. In between, Qt
// works on a private copy. A store lives for one reading or one change.
class SettingsStore
{
public:
    static constexpr std::size_t MaxFileSize = 64 * 1024;

    SettingsStore();
    ~SettingsStore();

    SettingsStore(const SettingsStore &) = delete;
    SettingsStore &operator=(const SettingsStore &) = delete;

    // Where the settings live for this user.
    static QString fileName();

    QVariant value(const QString &key, const QVariant &fallback = QVariant()) const;
    void setValue(const QString &key, const QVariant &value);
    void remove(const QString &key);
    void clear();
    // Writes the file if anything changed; where it cannot be written, the
    // launcher says so once a run.
    void sync();

    // The preferences, beside the first-run key: each value that is missing
    // or not one that writeOptions writes falls back to its own default.
    Options readOptions() const;
    void writeOptions(const Options &options);

private:
    QString privateCopy() const;
    QByteArray copyBytes() const;

    QTemporaryDir m_folder;
    QByteArray m_stored;
    // Empty where no copy could be made: then nothing is written.
    QString m_copy;
    QSettings m_settings;
};

#endif // SETTINGSSTORE_H
