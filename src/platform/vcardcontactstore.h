#ifndef VCARDCONTACTSTORE_H
#define VCARDCONTACTSTORE_H

#include "common/filestamp.h"
#include "platform/contactcard.h"

#include <QList>
#include <QString>

#include <map>

// The phone's contact store where there is no phone: the vCard files of an
// address-book folder (the one desktop address books share, or the folder
// that ZINTARO_CONTACTS_DIR names). Each call reads again only the files
// that changed since the call before.
class VCardContactStore
{
public:
    VCardContactStore();

    QString folder() const { return m_folder; }
    QList<ContactCard> contacts() const;

private:
    struct CardsRead
    {
        FileStamp stamp;
        QList<ContactCard> contacts;
    };

    QString m_folder;
    mutable std::map<QString, CardsRead> m_read;
};

#endif // VCARDCONTACTSTORE_H
