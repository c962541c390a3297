#ifndef TESTFILES_H
#define TESTFILES_H

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtTest>

// Files the tests write as fixtures and read back as results.
namespace TestFiles {

inline QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

inline void writeFile(const QString &path, const QByteArray &content)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(content);
}

} // namespace TestFiles

#endif // TESTFILES_H
