#ifndef VCARDCONTACTSTORE_H
#define VCARDCONTACTSTORE_H

#include "app/outsidefile.h"

#include <QContact>
#include <QVersitContactImporter>
#include <QList>
#include <QString>
#include <QStringList>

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
    // Each file is opened and read once, whether its cards are then read
    // together with the others' or on their own.
    struct CardFile
    {
        QString path;
        OutsideFile content;
    };

    static QString defaultFolder();
    static QStringList cardFiles(const QString &folder);
    static void interpretRegularExpressions();
    static bool readTogether(const QList<CardFile> &files,
                             QList<QTCONTACTS_PREPEND_NAMESPACE(QContact)> *contacts);
    static QList<QTCONTACTS_PREPEND_NAMESPACE(QContact)>
    labelled(QList<QTCONTACTS_PREPEND_NAMESPACE(QContact)> contacts);
    static QList<QTCONTACTS_PREPEND_NAMESPACE(QContact)>
    readCards(const CardFile &file, QTVERSIT_PREPEND_NAMESPACE(QVersitContactImporter) & importer);
    static void labelIfUnnamed(QTCONTACTS_PREPEND_NAMESPACE(QContact) & contact);

    QString m_folder = defaultFolder();
};

#endif // VCARDCONTACTSTORE_H
