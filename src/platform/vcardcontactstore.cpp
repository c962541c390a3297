#include "platform/vcardcontactstore.h"

#include "common/diagnostics.h"
#include "common/outsidefile.h"
#include "platform/vcardtext.h"

#include <QDirIterator>
#include <QStandardPaths>

namespace {

// An address book exported as one file holds a few kilobytes a contact; a
// file beyond this holds no address book.
constexpr std::size_t MaxFileSize = 16 * 1024 * 1024;

// What a reading parsed stays with the reader's own thread, freed but in
// that thread's part of the heap, at its largest: the files are read and
// parsed a batch at a time, so that it never grows past one batch.
constexpr int BatchFiles = 256;

// Each file is opened and read once. Address books name card files after
// people, so a file is traced by its place in the folder's listing.
struct CardFile
{
    QString path;
    int place;
    FileStamp stamp;
    OutsideFile content;

    std::string tracedName() const { return "card file " + std::to_string(place); }
};

const char *tagOf(VCardText::Problem problem)
{
    switch (problem) {
    case VCardText::Problem::None:
        return nullptr;
    case VCardText::Problem::Overlong:
        return "VCCS-4";
    case VCardText::Problem::Malformed:
        return "VCCS-2";
    case VCardText::Problem::NotImported:
        return "VCCS-3";
    }
    return nullptr;
}

void traceProblem(const CardFile &file, VCardText::Problem problem)
{
    if (!file.content.isRead()) {
        TRACE("VCCS-1");
        TRACE(file.tracedName());
        TRACE(file.content.failure());
    } else if (const char *tag = tagOf(problem)) {
        TRACE(tag);
        TRACE(file.tracedName());
    }
}

// A file that could not be read gives no text, and so no cards.
QList<QList<ContactCard>> read(const QList<CardFile> &files)
{
    QVector<QByteArray> texts;
    for (const CardFile &file : files) {
        const std::string &bytes = file.content.bytes();
        texts += QByteArray::fromRawData(bytes.data(), static_cast<int>(bytes.size()));
    }
    const QVector<VCardText::Read> reads = VCardText::read(texts);
    QList<QList<ContactCard>> contacts;
    for (int i = 0; i < files.size(); ++i) {
        traceProblem(files.at(i), reads.at(i).problem);
        contacts += reads.at(i).contacts;
    }
    return contacts;
}

QString defaultFolder()
{
    const QString folder = qEnvironmentVariable("ZINTARO_CONTACTS_DIR");
    if (!folder.isEmpty())
        return folder;
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)
            + QStringLiteral("/kpeoplevcard");
}

// Sorted, so that the store returns its contacts in the same order each time.
QStringList cardFiles(const QString &folder)
{
    QStringList paths;
    QDirIterator files(folder, { QStringLiteral("*.vcf"), QStringLiteral("*.vcard") }, QDir::Files,
                       QDirIterator::Subdirectories);
    while (files.hasNext())
        paths += files.next();
    paths.sort();
    return paths;
}

} // namespace

VCardContactStore::VCardContactStore() : m_folder(defaultFolder())
{
    TRACE_FUNC;
    TRACE(m_folder.toStdString());
}

// A file keeps the cards read from it for as long as its stamp stays; a
// file that cannot be looked at is read again every time.
QList<ContactCard> VCardContactStore::contacts() const
{
    const QStringList paths = cardFiles(m_folder);
    QList<CardFile> changed;
    const auto readChanged = [this, &changed] {
        const QList<QList<ContactCard>> read_now = read(changed);
        for (int i = 0; i < changed.size(); ++i)
            m_read[changed.at(i).path] = { changed.at(i).stamp, read_now.at(i) };
        changed.clear();
    };
    for (int place = 1; place <= paths.size(); ++place) {
        const QString &path = paths.at(place - 1);
        const FileStamp stamp = FileStamp::of(path);
        const auto found = m_read.find(path);
        if (found == m_read.end() || stamp.size < 0 || found->second.stamp != stamp)
            changed.append({ path, place, stamp, OutsideFile(path, MaxFileSize) });
        if (changed.size() == BatchFiles)
            readChanged();
    }
    readChanged();
    std::map<QString, CardsRead> kept;
    QList<ContactCard> contacts;
    for (const QString &path : paths) {
        const auto found = m_read.find(path);
        contacts += found->second.contacts;
        kept.insert(std::move(*found));
    }
    m_read.swap(kept);
    return contacts;
}
