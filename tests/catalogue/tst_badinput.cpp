#include "catalogue/applicationlist.h"
#include "catalogue/qtselectapplicationdialog.h"

#include "cataloguefixtures.h"
#include "stdstringprinting.h"
#include "testmain.h"

#include <QListWidget>
#include <QTemporaryDir>

#include <unistd.h>

#include <memory>

// Files no one should have put there: the catalogue takes what it can use
// from them, or leaves them out, and keeps every good entry beside them.

using Names = std::vector<std::string>;
using Setup = void (*)(const QDir &folder);

Q_DECLARE_METATYPE(Setup)
Q_DECLARE_METATYPE(Names)
Q_DECLARE_METATYPE(std::string)

using CatalogueFixtures::card;
using CatalogueFixtures::writeFile;

namespace {

constexpr int HugeSize = 50 * 1024 * 1024;
constexpr int ManyFiles = 20000;

Names names(const ApplicationList &list)
{
    Names names;
    for (const MaemoDesktopFile &entry : list)
        names.push_back(entry.m_name);
    return names;
}

QByteArray everyByte(int times)
{
    QByteArray bytes;
    for (int i = 0; i < 256 * times; ++i)
        bytes += static_cast<char>(i % 256);
    return bytes;
}

std::string path(const QDir &folder, const QString &name)
{
    return QFile::encodeName(folder.filePath(name)).toStdString();
}

bool symlink(const QDir &folder, const QString &target, const QString &name)
{
    return ::symlink(QFile::encodeName(folder.filePath(target)).constData(),
                     QFile::encodeName(folder.filePath(name)).constData()) == 0;
}

void linkLoops(const QDir &folder)
{
    QVERIFY(symlink(folder, "m-self.desktop", "m-self.desktop"));
    QVERIFY(symlink(folder, "m-ping.desktop", "m-pong.desktop"));
    QVERIFY(symlink(folder, "m-pong.desktop", "m-ping.desktop"));
    QVERIFY(symlink(folder, ".", "m-folder"));
}

void cardLinkLoops(const QDir &folder)
{
    QVERIFY(symlink(folder, "self.vcf", "self.vcf"));
    QVERIFY(symlink(folder, ".", "loop"));
    QVERIFY(symlink(folder, "..", "sub/up"));
}

} // namespace

class TestBadInput : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void desktopFile_data();
    void desktopFile();
    void applicationsFolder_data();
    void applicationsFolder();
    void manyApplications();
    void contactsFolder_data();
    void contactsFolder();

private:
    QDir apps() const { return QDir(m_apps->path()); }
    QDir contacts() const { return QDir(m_contacts->path()); }

    std::unique_ptr<QTemporaryDir> m_apps;
    std::unique_ptr<QTemporaryDir> m_contacts;
};

void TestBadInput::init()
{
    m_apps = std::make_unique<QTemporaryDir>();
    m_contacts = std::make_unique<QTemporaryDir>();
    qputenv("ZINTARO_APPLICATIONS_DIR", QFile::encodeName(m_apps->path()));
    qputenv("ZINTARO_CONTACTS_DIR", QFile::encodeName(m_contacts->path()));
}

void TestBadInput::desktopFile_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<std::string>("name");
    QTest::addColumn<std::string>("exec");

    QTest::newRow("50 MB without a line feed") << QByteArray(HugeSize, 'x') << std::string()
                                               << std::string();
    QTest::newRow("every byte value")
            << everyByte(1000) + QByteArray("\nName=Bytes\0\xff\r\nExec=run\x01\n", 25)
            << std::string("Bytes\0\xff\r", 8) << std::string("run\x01");
    QTest::newRow("only zero bytes") << QByteArray(1024 * 1024, '\0') << std::string()
                                     << std::string();
    QTest::newRow("key after a huge line")
            << QByteArray(HugeSize, 'x') + "\nName=After\n" << std::string("After") << std::string();
}

void TestBadInput::desktopFile()
{
    QFETCH(QByteArray, content);
    QFETCH(std::string, name);
    QFETCH(std::string, exec);
    writeFile(apps().filePath("entry.desktop"), content);

    const MaemoDesktopFile entry(path(apps(), "entry.desktop"), std::string());

    QCOMPARE(entry.m_name, name);
    QCOMPARE(entry.m_exec, exec);
    QCOMPARE(entry.m_filename, path(apps(), "entry.desktop"));
}

void TestBadInput::applicationsFolder_data()
{
    QTest::addColumn<Setup>("setup");
    QTest::addColumn<Names>("names");

    QTest::newRow("50 MB without a line feed") << Setup([](const QDir &folder) {
        writeFile(folder.filePath("m-huge.desktop"), QByteArray(HugeSize, 'x'));
    }) << Names({"Alpha", "", "Zulu"});
    QTest::newRow("binary bytes") << Setup([](const QDir &folder) {
        writeFile(folder.filePath("m-binary.desktop"), everyByte(100));
    }) << Names({"Alpha", "", "Zulu"});
    QTest::newRow("symbolic link loops") << Setup(linkLoops) << Names({"Alpha", "Zulu"});
}

void TestBadInput::applicationsFolder()
{
    QFETCH(Setup, setup);
    QFETCH(Names, names);
    writeFile(apps().filePath("a-good.desktop"), "Name=Alpha\nExec=/usr/bin/alpha\n");
    writeFile(apps().filePath("z-good.desktop"), "Name=Zulu\nExec=/usr/bin/zulu\n");
    setup(apps());

    const ApplicationList list;

    QCOMPARE(::names(list), names);
    QCOMPARE(list.front().m_exec, std::string("/usr/bin/alpha"));
    QCOMPARE(list.back().m_exec, std::string("/usr/bin/zulu"));
}

// The whole chooser, as start-up builds it, so that a slow path in the
// listing or in the rows shows up as a test that does not end.
void TestBadInput::manyApplications()
{
    Names expected;
    for (int i = 0; i < ManyFiles; ++i) {
        const QByteArray name = "App " + QByteArray::number(i).rightJustified(5, '0');
        writeFile(apps().filePath(QString::fromLatin1(name) + ".desktop"), "Name=" + name + "\n");
        expected.push_back(name.toStdString());
    }
    writeFile(contacts().filePath("one.vcf"), card("FN:Bea\r\nTEL:555\r\n"));
    expected.push_back("Bea");

    QtSelectApplicationDialog chooser;
    chooser.filter_by_letter('A');

    auto *rows = chooser.findChild<QListWidget *>("listWidget");
    QCOMPARE(rows->count(), ManyFiles + 1);
    Names shown;
    for (int i = 0; i < rows->count(); ++i)
        shown.push_back(ApplicationList::FromDisplayText(rows->item(i)->text()));
    QCOMPARE(shown, expected);
    QCOMPARE(rows->findItems("App", Qt::MatchStartsWith).size(), ManyFiles);
    QVERIFY(rows->item(ManyFiles)->isHidden());
    QVERIFY(!rows->item(ManyFiles - 1)->isHidden());
}

void TestBadInput::contactsFolder_data()
{
    QTest::addColumn<Setup>("setup");
    QTest::addColumn<Names>("names");

    QTest::newRow("broken card") << Setup([](const QDir &folder) {
        writeFile(folder.filePath("m-broken.vcf"),
                  "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Broken\r\nTEL:1\r\nBEGIN:VCARD\r\n\xff\xfe:;\r\n");
    }) << Names({"Ada", "Broken", "Zoe"});
    QTest::newRow("binary bytes") << Setup([](const QDir &folder) {
        writeFile(folder.filePath("m-binary.vcf"), everyByte(100));
    }) << Names({"Ada", "Zoe"});
    QTest::newRow("enormous line") << Setup([](const QDir &folder) {
        writeFile(folder.filePath("m-enormous.vcf"),
                  card("FN:Enormous\r\nTEL:1\r\nNOTE:" + QByteArray(HugeSize / 2, 'n') + "\r\n"));
    }) << Names({"Ada", "Zoe"});
    QTest::newRow("many numbers") << Setup([](const QDir &folder) {
        QByteArray numbers;
        for (int i = 0; i < 20000; ++i)
            numbers += "TEL:" + QByteArray::number(100000 + i) + "\r\n";
        writeFile(folder.filePath("m-many.vcf"), card("FN:Many\r\n" + numbers));
    }) << Names({"Ada", "Many", "Zoe"});
    QTest::newRow("long folded note") << Setup([](const QDir &folder) {
        QByteArray note = "NOTE:";
        for (int i = 0; i < 10000; ++i)
            note += QByteArray(74, 'n') + "\r\n ";
        writeFile(folder.filePath("m-note.vcf"), card("FN:Noted\r\nTEL:1\r\n" + note + "\r\n"));
    }) << Names({"Ada", "Noted", "Zoe"});
    QTest::newRow("symbolic link loops") << Setup(cardLinkLoops) << Names({"Ada", "Zoe"});
}

void TestBadInput::contactsFolder()
{
    QFETCH(Setup, setup);
    QFETCH(Names, names);
    writeFile(contacts().filePath("a.vcf"), card("FN:Ada\r\nTEL:111\r\n"));
    writeFile(contacts().filePath("sub/z.vcf"), card("FN:Zoe\r\nTEL:999\r\n"));
    setup(contacts());

    QCOMPARE(::names(ApplicationList()), names);
}

ZINTARO_TEST_MAIN(TestBadInput)

#include "tst_badinput.moc"
