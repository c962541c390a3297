#ifndef VCARDCONTACTSTORE_H
#define VCARDCONTACTSTORE_H

#include <QContact>
#include <QList>
#include <QString>

// The phone's contact store where there is no phone: the vCard files of an
// address-book folder (the one desktop address books share, or the folder
// that ZINTARO_CONTACTS_DIR names), read afresh on every call.
class VCardContactStore
{
public:
    VCardContactStore();

    QString folder() const { return m_folder; }
    QList<QTCONTACTS_PREPEND_NAMESPACE(QContact)> contacts() const;

private:
    QString m_folder;
};

#endif // VCARDCONTACTSTORE_H
