#ifndef CONTACTCARD_H
#define CONTACTCARD_H

#include <QString>
#include <QStringList>

// A contact as the launcher keeps it: the name it is listed under and its
// phone numbers, in the card's order. Nothing else of a card is kept.
struct ContactCard
{
    QString name;
    QStringList numbers;

    bool operator==(const ContactCard &other) const
    {
        return name == other.name && numbers == other.numbers;
    }
};

#endif // CONTACTCARD_H
