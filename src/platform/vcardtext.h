#ifndef VCARDTEXT_H
#define VCARDTEXT_H

#include "platform/contactcard.h"

#include <QByteArray>
#include <QList>
#include <QVector>

// vCard text read by QtVersit into the contacts the launcher keeps, wherever
// the text comes from: a card file, or a contact store that hands its cards
// over as text.
class VCardText
{
public:
    enum class Problem { None, Overlong, Malformed, NotImported };

    struct Read
    {
        QList<ContactCard> contacts;
        // What kept some of the text from being read, if anything did.
        Problem problem = Problem::None;
    };

    // Each text's cards, in order.
    static QVector<Read> read(const QVector<QByteArray> &texts);
};

#endif // VCARDTEXT_H
