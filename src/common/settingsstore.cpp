#include "common/settingsstore.h"

#include "common/atomicfile.h"
#include "common/diagnostics.h"
#include "common/outsidefile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <iostream>
#include <set>

#include <sys/stat.h>

namespace {

const char *const ShowApplicationsKey = "results_show_applications";
const char *const ShowContactsKey = "results_show_contacts";
const char *const KeystrokeKey = "keystroke_activates_input";
const char *const ShakeKey = "shake_activates_input";
const char *const InputKeyKey = "input_key";
const char *const LearnKey = "learn_handwriting";

const char *const CopyName = "Zintaro.conf";

// Each store reads and writes the file anew, and a start makes several:
// one message a run for each thing that went wrong is enough.
void sayOnce(const std::string &message)
{
    static std::set<std::string> said;
    if (!said.insert(message).second)
        return;
    TRACE(message);
    std::cerr << "Zintaro: " << message << std::endl;
}

std::string quoted(const QString &path)
{
    return '"' + Diagnostics::escapeControls(QFile::encodeName(path).toStdString()) + '"';
}

// Qt names no temporary folder at all where TMPDIR names one that is
// missing, and a copy must not land in the root folder.
QString temporaryFolder()
{
    const QString folder = QDir::tempPath();
    return folder.isEmpty() ? QStringLiteral("/tmp") : folder;
}

bool exists(const QString &path)
{
    struct stat status = {};
    return ::lstat(QFile::encodeName(path).constData(), &status) == 0;
}

// Whatever cannot be read is left as it is until the next change replaces
// it; no file at all is a first run.
QByteArray readStored()
{
    const QString path = SettingsStore::fileName();
    const OutsideFile file(path, SettingsStore::MaxFileSize, OutsideFile::Links::Refused);
    if (file.isRead())
        return QByteArray::fromStdString(file.bytes());
    if (exists(path))
        sayOnce("the settings file " + quoted(path) + " is not read (" + file.failure()
                + "); starting from the defaults");
    return QByteArray();
}

void publish(const QByteArray &bytes)
{
    const QString path = SettingsStore::fileName();
    const QString folder = QFileInfo(path).path();
    const std::string failure = QDir().mkpath(folder) ? AtomicFile(path, bytes).failure()
                                                      : std::string("the folder cannot be made");
    if (!failure.empty())
        sayOnce("the settings cannot be kept in " + quoted(folder) + " (" + failure
                + "); changes last until the launcher ends");
}

// Only the two words the store writes for a flag: anything else a hand
// left in the file is no flag.
bool readFlag(const SettingsStore &settings, const char *key, bool fallback)
{
    const QString text = settings.value(QLatin1String(key)).toString();
    if (text == QLatin1String("true"))
        return true;
    if (text == QLatin1String("false"))
        return false;
    return fallback;
}

unsigned char readKeyByte(const SettingsStore &settings, const char *key, unsigned char fallback)
{
    bool number = false;
    const uint value = settings.value(QLatin1String(key)).toString().toUInt(&number, 10);
    return number && value <= 0xFF ? static_cast<unsigned char>(value) : fallback;
}

} // namespace

// The copy is made before Qt, which reads it as it is constructed.
SettingsStore::SettingsStore()
    : m_folder(temporaryFolder() + QStringLiteral("/zintaro-settings-XXXXXX"))
    , m_stored(readStored())
    , m_copy(privateCopy())
    , m_settings(m_copy, QSettings::IniFormat)
{
}

SettingsStore::~SettingsStore()
{
    sync();
}

QString SettingsStore::fileName()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
            + QStringLiteral("/Morvane/Zintaro.conf");
}

QVariant SettingsStore::value(const QString &key, const QVariant &fallback) const
{
    return m_settings.value(key, fallback);
}

// Without a copy, Qt has no file of its own to write (it would put its lock
// file in the working folder): a change is dropped at once.
void SettingsStore::setValue(const QString &key, const QVariant &value)
{
    if (!m_copy.isEmpty())
        m_settings.setValue(key, value);
}

void SettingsStore::remove(const QString &key)
{
    if (!m_copy.isEmpty())
        m_settings.remove(key);
}

void SettingsStore::clear()
{
    if (!m_copy.isEmpty())
        m_settings.clear();
}

// Qt writes the copy only when something changed, and then as it would
// have written the file itself.
void SettingsStore::sync()
{
    if (m_copy.isEmpty())
        return;
    m_settings.sync();
    if (m_settings.status() == QSettings::AccessError)
        sayOnce("the settings cannot be kept: their private copy in " + quoted(m_folder.path())
                + " cannot be written");
    const QByteArray bytes = copyBytes();
    if (bytes == m_stored)
        return;
    publish(bytes);
    m_stored = bytes;
}

// QTemporaryDir makes its folder for its owner only, and the copy is its
// owner's only too.
QString SettingsStore::privateCopy() const
{
    QFile copy(m_folder.filePath(QLatin1String(CopyName)));
    if (m_folder.isValid() && copy.open(QIODevice::WriteOnly)
        && copy.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner)
        && copy.write(m_stored) == m_stored.size() && copy.flush())
        return copy.fileName();
    sayOnce("the settings cannot be used: no private copy of them in " + quoted(temporaryFolder())
            + "; starting from the defaults and keeping nothing");
    return QString();
}

QByteArray SettingsStore::copyBytes() const
{
    QFile copy(m_copy);
    return copy.open(QIODevice::ReadOnly) ? copy.readAll() : m_stored;
}

Options SettingsStore::readOptions() const
{
    const Options defaults;
    Options options;
    options.results_show_applications =
            readFlag(*this, ShowApplicationsKey, defaults.results_show_applications);
    options.results_show_contacts =
            readFlag(*this, ShowContactsKey, defaults.results_show_contacts);
    options.keystroke_activates_input =
            readFlag(*this, KeystrokeKey, defaults.keystroke_activates_input);
    options.shake_activates_input = readFlag(*this, ShakeKey, defaults.shake_activates_input);
    options.input_key = readKeyByte(*this, InputKeyKey, defaults.input_key);
    options.learn_handwriting = readFlag(*this, LearnKey, defaults.learn_handwriting);
    return options;
}

void SettingsStore::writeOptions(const Options &options)
{
    setValue(QLatin1String(ShowApplicationsKey), options.results_show_applications);
    setValue(QLatin1String(ShowContactsKey), options.results_show_contacts);
    setValue(QLatin1String(KeystrokeKey), options.keystroke_activates_input);
    setValue(QLatin1String(ShakeKey), options.shake_activates_input);
    setValue(QLatin1String(InputKeyKey), int(options.input_key));
    setValue(QLatin1String(LearnKey), options.learn_handwriting);
    sync();
}
