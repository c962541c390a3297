/*
 * Gathers the desktop files of the folders, in order of precedence, and judges parsed entries
 * against the session. The constructor fixes the desktops and locale keys once, whereas files()
 * walks the disk again at each call. paths() only reorders what files() returns. name() and
 * reasonNotShownHere() open no file: they work on keys the caller has already parsed.
 */
#include "catalogue/desktopfilesearch.h"

#include "common/desktopentry/desktopentrygroup.h"
#include "common/diagnostics.h"
#include "platform/xdgapplicationfolders.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QMap>
#include <QRegularExpression>
#include <QSet>

#include <algorithm>

namespace {

// Names are compared exactly, case included; an empty list on either side shares nothing.
bool sharesAny(const std::vector<std::string> &listed, const std::vector<std::string> &desktops)
{
    return std::any_of(listed.begin(), listed.end(), [&desktops](const std::string &desktop) {
        return std::find(desktops.begin(), desktops.end(), desktop) != desktops.end();
    });
}

} // namespace

DesktopFileSearch::DesktopFileSearch(const QStringList &folders)
    : m_folders(folders), m_locales(localeKeys(messagesLocale()))
{
    TRACE_FUNC;
    for (const QString &desktop : XdgApplicationFolders::currentDesktops())
        m_desktops.push_back(desktop.toStdString());
    TRACE(m_folders.join(QLatin1Char(':')).toStdString());
}

// The first folder to hold an ID keeps it; within a folder, by ID.
std::vector<DesktopFileSearch::File> DesktopFileSearch::files() const
{
    std::vector<File> files;
    QSet<QString> ids;
    for (const QString &folder : m_folders) {
        const QDir root(folder);
        QMap<QString, QString> found;
        QDirIterator listing(folder, { QStringLiteral("*.desktop") }, QDir::Files,
                             QDirIterator::Subdirectories);
        while (listing.hasNext()) {
            const QString path = listing.next();
            // Links to pipes and devices are listed too; reading one would block.
            if (!listing.fileInfo().isFile())
                continue;
            const QString id = desktopFileId(root.relativeFilePath(path));
            // The set holds only the IDs of earlier folders, since this folder's are added after
            // its listing ends. Two paths of one folder with the same ID leave the one listed
            // last.
            if (!ids.contains(id))
                found.insert(id, path);
        }
        for (auto file = found.cbegin(); file != found.cend(); ++file) {
            ids.insert(file.key());
            files.push_back({ file.key(), QFile::encodeName(file.value()).toStdString() });
        }
    }
    return files;
}

// Keyed by the ID folded to lower case, the map gives the order.
std::vector<std::string> DesktopFileSearch::paths() const
{
    QMap<QString, std::string> found;
    // "Foo.desktop" and "foo.desktop" fold to the same text, so the ID itself follows to keep
    // both. The slash cannot occur in an ID, where it has become "-".
    for (const File &file : files())
        found.insert(file.id.toLower() + QLatin1Char('/') + file.id, file.path);
    std::vector<std::string> paths(found.cbegin(), found.cend());
    TRACE(paths.size());
    return paths;
}

const char *DesktopFileSearch::reasonNotShownHere(const DesktopEntryGroup &keys) const
{
    const std::string only = keys.value("OnlyShowIn");
    // An absent or empty OnlyShowIn restricts nothing, so it must not reach the comparison, which
    // would find no match.
    if (!only.empty() && !sharesAny(listOf(only), m_desktops))
        return "OnlyShowIn names none of the current desktops";
    if (sharesAny(listOf(keys.value("NotShowIn")), m_desktops))
        return "NotShowIn names a current desktop";
    return nullptr;
}

std::string DesktopFileSearch::name(const DesktopEntryGroup &keys) const
{
    // The most specific locale comes first, and an empty translation counts as none.
    for (const std::string &locale : m_locales) {
        const std::string name = keys.value("Name[" + locale + "]");
        if (!name.empty())
            return name;
    }
    return keys.value("Name");
}

QString DesktopFileSearch::desktopFileId(const QString &relativePath)
{
    // "kde/foo.desktop" becomes "kde-foo.desktop"; the copy is needed because replace() changes
    // its string in place.
    return QString(relativePath).replace(QLatin1Char('/'), QLatin1Char('-'));
}

// The desktop entry rules: lang_COUNTRY.ENCODING@MODIFIER, the encoding
// ignored.
std::vector<std::string> DesktopFileSearch::localeKeys(const QString &locale)
{
    // The parts keep their separators, so joining them rebuilds a key: "de_DE.UTF-8@euro" gives
    // "de", "_DE" and "@euro", hence "de_DE@euro", "de_DE", "de@euro" and "de".
    static const QRegularExpression parts(QStringLiteral("^([^_.@]+)(_[^.@]+)?(\\.[^@]*)?(@.+)?$"));
    const QRegularExpressionMatch match = parts.match(locale);
    const QString language = match.captured(1);
    // An empty locale fails to match, and "C.UTF-8" has the language "C": both leave only the
    // plain Name.
    if (!match.hasMatch() || language == QLatin1String("C") || language == QLatin1String("POSIX"))
        return {};
    const QString country = match.captured(2);
    const QString modifier = match.captured(4);
    std::vector<std::string> keys;
    if (!country.isEmpty() && !modifier.isEmpty())
        keys.push_back((language + country + modifier).toStdString());
    if (!country.isEmpty())
        keys.push_back((language + country).toStdString());
    if (!modifier.isEmpty())
        keys.push_back((language + modifier).toStdString());
    keys.push_back(language.toStdString());
    return keys;
}

// As the C library picks the language of messages.
QString DesktopFileSearch::messagesLocale()
{
    // The first variable that is set and not empty wins.
    for (const char *variable : { "LC_ALL", "LC_MESSAGES", "LANG" }) {
        const QString value = qEnvironmentVariable(variable);
        if (!value.isEmpty())
            return value;
    }
    return QString();
}

std::vector<std::string> DesktopFileSearch::listOf(const std::string &value)
{
    std::vector<std::string> items;
    std::size_t begin = 0;
    while (begin < value.size()) {
        // The last item needs no semicolon after it, and empty items are dropped: "GNOME;;KDE"
        // gives "GNOME" and "KDE".
        std::size_t end = value.find(';', begin);
        if (end == std::string::npos)
            end = value.size();
        if (end > begin)
            items.push_back(value.substr(begin, end - begin));
        begin = end + 1;
    }
    return items;
}
