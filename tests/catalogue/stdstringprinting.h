#ifndef STDSTRINGPRINTING_H
#define STDSTRINGPRINTING_H

#include <QtTest>

#include <string>
#include <vector>

// Lets QCOMPARE show byte strings and lists of them when they differ; bytes
// outside printable ASCII are shown as escapes.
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

#endif // STDSTRINGPRINTING_H
