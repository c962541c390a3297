#ifndef STDSTRINGTESTING_H
#define STDSTRINGTESTING_H

#include <QtTest>

#include <string>
#include <vector>

// Byte strings as test data: columns of QTest tables, and QCOMPARE showing
// them and lists of them when they differ, with bytes outside printable
// ASCII as escapes.
Q_DECLARE_METATYPE(std::string)

namespace QTest {

inline char *toString(const std::string &bytes)
{
    return QTest::toPrettyCString(bytes.data(), static_cast<int>(bytes.size()));
}

inline char *toString(const std::vector<std::string> &list)
{
    QByteArray text = "{";
    for (const std::string &bytes : list) {
        char *item = toString(bytes);
        text += (text.size() > 1 ? ", " : "") + QByteArray(item);
        delete[] item;
    }
    return qstrdup(text + "}");
}

} // namespace QTest

#endif // STDSTRINGTESTING_H
