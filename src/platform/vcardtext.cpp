#include "platform/vcardtext.h"

#include <QContactDisplayLabel>
#include <QContactEmailAddress>
#include <QContactName>
#include <QContactPhoneNumber>
#include <QRegularExpression>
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

VCardText::Read readOne(const QByteArray &text, QVersitContactImporter &importer)
{
    VCardText::Read read;
    if (hasOverlongLine(text)) {
        read.problem = VCardText::Problem::Overlong;
        return read;
    }
    QVersitReader reader(text);
    reader.startReading();
    reader.waitForFinished();
    if (reader.error() != QVersitReader::NoError)
        read.problem = VCardText::Problem::Malformed;
    if (!importer.importDocuments(reader.results()))
        read.problem = VCardText::Problem::NotImported;
    read.contacts = cardsOf(importer.contacts());
    return read;
}

// QtVersit starts a thread for every reading, which costs more than the
// cards of a file, so well-formed texts are read in one go and the cards
// handed back to their texts in order. A card left open swallows the cards
// after it without any error, which shows as fewer cards read than begun.
bool readTogether(const QVector<QByteArray> &texts, QVector<VCardText::Read> *reads)
{
    QByteArray cards;
    QVector<int> begun;
    for (const QByteArray &text : texts) {
        if (hasOverlongLine(text))
            return false;
        begun += cardsBegun(text);
        cards += text + "\r\n";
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
        *reads += { cardsOf(importer.contacts()), VCardText::Problem::None };
        first += count;
    }
    return true;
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

} // namespace

// Should any text be overlong or malformed, each is read on its own
// instead, so that it takes nothing of another's cards with it.
QVector<VCardText::Read> VCardText::read(const QVector<QByteArray> &texts)
{
    interpretRegularExpressions();
    QVector<Read> reads;
    if (texts.isEmpty() || readTogether(texts, &reads))
        return reads;
    reads.clear();
    QVersitContactImporter importer;
    for (const QByteArray &text : texts)
        reads += readOne(text, importer);
    return reads;
}
