#include "common/settingsstore.h"

namespace {

const char *const ShowApplicationsKey = "results_show_applications";
const char *const ShowContactsKey = "results_show_contacts";
const char *const KeystrokeKey = "keystroke_activates_input";
const char *const ShakeKey = "shake_activates_input";
const char *const InputKeyKey = "input_key";

// Only the two words the store writes for a flag: anything else a hand
// left in the file is no flag.
bool readFlag(const QSettings &settings, const char *key, bool fallback)
{
    const QString text = settings.value(QLatin1String(key)).toString();
    if (text == QLatin1String("true"))
        return true;
    if (text == QLatin1String("false"))
        return false;
    return fallback;
}

unsigned char readKeyByte(const QSettings &settings, const char *key, unsigned char fallback)
{
    bool number = false;
    const uint value = settings.value(QLatin1String(key)).toString().toUInt(&number, 10);
    return number && value <= 0xFF ? static_cast<unsigned char>(value) : fallback;
}

} // namespace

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
    return options;
}

void SettingsStore::writeOptions(const Options &options)
{
    setValue(QLatin1String(ShowApplicationsKey), options.results_show_applications);
    setValue(QLatin1String(ShowContactsKey), options.results_show_contacts);
    setValue(QLatin1String(KeystrokeKey), options.keystroke_activates_input);
    setValue(QLatin1String(ShakeKey), options.shake_activates_input);
    setValue(QLatin1String(InputKeyKey), int(options.input_key));
    sync();
}
