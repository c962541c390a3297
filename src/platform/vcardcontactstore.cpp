#include "platform/vcardcontactstore.h"

#include "common/diagnostics.h"
#include "common/outsidefile.h"

#include <QContactDisplayLabel>
#include <QContactEmailAddress>
#include <QContactName>
#include <QContactPhoneNumber>
#include <QDirIterator>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QVersitContactImporter>
#include <QVersitReader>

#include <numeric>

QTCONTACTS_USE_NAMESPACE
QTVERSIT_USE_NAMESPACE

namespace {

// The vCard reader takes time that grows with the square of a line's length
// (after unfolding): one card with a line of some megabytes would hold up
// start-up for minutes. A line up to this length takes about a second.
constexpr int MaxLineLength = 1024 * 1024;

// An address book exported as one file holds a few kilobytes a contact; a
// file beyond this holds no address book.
constexpr std::size_t MaxFileSize = 16 * 1024 * 1024;

// What a reading parsed stays with the reader's own thread, freed but in
// that thread's part of the heap, at its largest: the files are read and
// parsed a batch at a time, so that it never grows past one batch.
constexpr int BatchFiles = 256;

bool hasOverlongLine(const QByteArray &content)
{
    int line_length = 0;
    for (int i = 0; i < content.size(); ++i) {
        const char byte = content.at(i);
        if (byte != '\r' && byte != '\n') {
            if (++line_length > MaxLineLength)
                return true;
            continue;
        }
        int next = i + 1;
        if (byte == '\r' && next < content.size() && content.at(next) == '\n')
            ++next;
        const bool folded =
                next < content.size() && (content.at(next) == ' ' || content.at(next) == '\t');
        if (!folded)
            line_length = 0;
        i = next - 1;
    }
    return false;
}

int cardsBegun(const QByteArray &content)
{
    static const QByteArray begin = "BEGIN:VCARD";
    int count = 0;
    for (const QByteArray &line : content.split('\n')) {
        if (line.size() <= begin.size() + 1 && line.trimmed().toUpper() == begin)
            ++count;
    }
    return count;
}

// Each file is opened and read once, whether its cards are then read
// together with the others' or on their own. Address books name card files
// after people, so a file is traced by its place in the folder's listing.
struct CardFile
{
    QString path;
    int place;
    FileStamp stamp;
    OutsideFile content;

    std::string tracedName() const { return "card file " + std::to_string(place); }
};

using ContactLists = QList<QList<ContactCard>>;

// As desktop address books label a card without a formatted name: its name
// parts, else its first e-mail address, else its first phone number.
void labelIfUnnamed(QContact &contact)
{
    QContactDisplayLabel label = contact.detail<QContactDisplayLabel>();
    if (!label.label().isEmpty())
        return;
    const QContactName name = contact.detail<QContactName>();
    QStringList parts;
    for (const QString &part :
         { name.prefix(), name.firstName(), name.middleName(), name.lastName(), name.suffix() }) {
        if (!part.isEmpty())
            parts += part;
    }
    QString text = parts.join(QLatin1Char(' '));
    if (text.isEmpty())
        text = contact.detail<QContactEmailAddress>().emailAddress();
    if (text.isEmpty())
        text = contact.detail<QContactPhoneNumber>().number();
    label.setLabel(text);
    contact.saveDetail(&label);
}

// The reader parses on a thread of its own, in a part of the heap of that
// thread's, and a string read there shares its text with the parse: one
// kept for the day would keep that part of the heap from being given back.
QString ownCopy(const QString &text)
{
    return QString(text.constData(), text.size());
}

// Only the name and the numbers are kept: a card parsed whole holds many
// times more, and a resident launcher keeps its contacts all day.
QList<ContactCard> cardsOf(QList<QContact> contacts)
{
    QList<ContactCard> cards;
    cards.reserve(contacts.size());
    for (QContact &contact : contacts) {
        labelIfUnnamed(contact);
        QStringList numbers;
        for (const QContactPhoneNumber &number : contact.details<QContactPhoneNumber>())
            numbers += ownCopy(number.number());
        cards.append({ ownCopy(contact.detail<QContactDisplayLabel>().label()), numbers });
    }
    return cards;
}

QList<ContactCard> readCards(const CardFile &file, QVersitContactImporter &importer)
{
    if (!file.content.isRead()) {
        TRACE("VCCS-1");
        TRACE(file.tracedName());
        TRACE(file.content.failure());
        return {};
    }
    const QByteArray content = QByteArray::fromStdString(file.content.bytes());
    if (hasOverlongLine(content)) {
        TRACE("VCCS-4");
        TRACE(file.tracedName());
        return {};
    }
    QVersitReader reader(content);
    reader.startReading();
    reader.waitForFinished();
    if (reader.error() != QVersitReader::NoError) {
        TRACE("VCCS-2");
        TRACE(file.tracedName());
    }
    if (!importer.importDocuments(reader.results())) {
        TRACE("VCCS-3");
        TRACE(file.tracedName());
    }
    return cardsOf(importer.contacts());
}

// QtVersit starts a thread for every reading, which costs more than the
// cards of a file, so a folder of well-formed files is read in one go and the
// cards handed back to their files in order. Should any file be unreadable,
// overlong or malformed, the files are read one by one instead: a broken file
// is then traced by name and cannot take another file's cards with it. A
// card left open swallows the cards after it without any error, which shows
// as fewer cards read than begun.
bool readTogether(const QList<CardFile> &files, ContactLists *contacts)
{
    QByteArray cards;
    QVector<int> begun;
    for (const CardFile &file : files) {
        if (!file.content.isRead())
            return false;
        const std::string &bytes = file.content.bytes();
        const QByteArray content =
                QByteArray::fromRawData(bytes.data(), static_cast<int>(bytes.size()));
        if (hasOverlongLine(content))
            return false;
        begun += cardsBegun(content);
        cards += content + "\r\n";
    }
    QVersitReader reader(cards);
    reader.startReading();
    reader.waitForFinished();
    const QList<QVersitDocument> documents = reader.results();
    if (reader.error() != QVersitReader::NoError
        || documents.size() != std::accumulate(begun.begin(), begun.end(), 0))
        return false;
    QVersitContactImporter importer;
    int first = 0;
    for (const int count : qAsConst(begun)) {
        if (!importer.importDocuments(documents.mid(first, count)))
            return false;
        *contacts += cardsOf(importer.contacts());
        first += count;
    }
    return true;
}

ContactLists read(const QList<CardFile> &files)
{
    ContactLists contacts;
    if (files.isEmpty() || readTogether(files, &contacts))
        return contacts;
    contacts.clear();
    QVersitContactImporter importer;
    for (const CardFile &file : files)
        contacts += readCards(file, importer);
    return contacts;
}

// QtVersit compiles a new regular expression for every property it reads, and
// compiling each one to machine code costs more than the rest of the reading.
// Qt reads its switch once, at the first match it optimises, so the switch is
// set only around such a match and nothing started later inherits it.
void interpretRegularExpressions()
{
    static const bool done = [] {
        const QByteArray name = "QT_ENABLE_REGEXP_JIT";
        const bool wasSet = qEnvironmentVariableIsSet(name);
        const QByteArray previous = qgetenv(name);
        qputenv(name, "0");
        QRegularExpression(QStringLiteral("^$")).match(QString());
        if (wasSet)
            qputenv(name, previous);
        else
            qunsetenv(name);
        return true;
    }();
    Q_UNUSED(done)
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
    interpretRegularExpressions();
    const QStringList paths = cardFiles(m_folder);
    QList<CardFile> changed;
    const auto readChanged = [this, &changed] {
        const ContactLists read_now = read(changed);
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
