#ifndef CATALOGUEFIXTURES_H
#define CATALOGUEFIXTURES_H

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtTest>

// Desktop files and vCards written by the tests themselves.
namespace CatalogueFixtures {

inline QByteArray card(const QByteArray &properties)
{
    return "BEGIN:VCARD\r\nVERSION:3.0\r\n" + properties + "END:VCARD\r\n";
}

inline void writeFile(const QString &path, const QByteArray &content)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(content);
}

} // namespace CatalogueFixtures

#endif // CATALOGUEFIXTURES_H
