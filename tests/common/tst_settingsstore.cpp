#include "common/settingsstore.h"

#include "testmain.h"

// The preferences last from one run to the next; what a hand or an older
// program left in the store costs only the value it spoiled.

namespace {

using Stored = QMap<QString, QVariant>;

QByteArray bytesOf(const Options &options)
{
    return QByteArray(reinterpret_cast<const char *>(&options), sizeof options);
}

Options changed()
{
    Options options;
    options.results_show_applications = false;
    options.results_show_contacts = false;
    options.keystroke_activates_input = false;
    options.shake_activates_input = false;
    options.input_key = 0xA7;
    return options;
}

} // namespace

class TestSettingsStore : public QObject
{
    Q_OBJECT

private slots:
    void cleanup() { SettingsStore().clear(); }

    void writtenOptionsAreReadBack()
    {
        SettingsStore().writeOptions(changed());

        QCOMPARE(bytesOf(SettingsStore().readOptions()), bytesOf(changed()));
        QCOMPARE(SettingsStore().value(QStringLiteral("new")), QVariant());
    }

    void eachSpoiledValueFallsBackAlone_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QByteArray>("expected");

        Options defaultKey = changed();
        defaultKey.input_key = Options().input_key;
        const auto flagRows = [](const char *key, Options expected) {
            for (const char *value : { "yes", "1", "TRUE", "" })
                QTest::addRow("%s=%s", key, value)
                        << QString::fromLatin1(key) << QVariant(QString::fromLatin1(value))
                        << bytesOf(expected);
            QTest::addRow("%s missing", key)
                    << QString::fromLatin1(key) << QVariant() << bytesOf(expected);
            QTest::addRow("%s a list", key)
                    << QString::fromLatin1(key) << QVariant(QStringList({ "false", "false" }))
                    << bytesOf(expected);
        };
        Options expected = changed();
        expected.results_show_applications = true;
        flagRows("results_show_applications", expected);
        expected = changed();
        expected.results_show_contacts = true;
        flagRows("results_show_contacts", expected);
        expected = changed();
        expected.keystroke_activates_input = true;
        flagRows("keystroke_activates_input", expected);
        expected = changed();
        expected.shake_activates_input = true;
        flagRows("shake_activates_input", expected);
        for (const char *value : { "256", "-1", "0x41", "A", "", "49.5" })
            QTest::addRow("input_key=%s", value)
                    << QStringLiteral("input_key") << QVariant(QString::fromLatin1(value))
                    << bytesOf(defaultKey);
        QTest::newRow("input_key missing")
                << QStringLiteral("input_key") << QVariant() << bytesOf(defaultKey);
        Options zeroKey = changed();
        zeroKey.input_key = 0;
        QTest::newRow("input_key=0")
                << QStringLiteral("input_key") << QVariant(QStringLiteral("0")) << bytesOf(zeroKey);
    }

    void eachSpoiledValueFallsBackAlone()
    {
        QFETCH(QString, key);
        QFETCH(QVariant, value);
        QFETCH(QByteArray, expected);
        SettingsStore().writeOptions(changed());
        {
            SettingsStore store;
            if (value.isValid())
                store.setValue(key, value);
            else
                store.remove(key);
        }

        QCOMPARE(bytesOf(SettingsStore().readOptions()), expected);
    }

    void nothingStoredGivesTheDefaults()
    {
        SettingsStore().setValue(QStringLiteral("new"), 1);

        QCOMPARE(bytesOf(SettingsStore().readOptions()), bytesOf(Options()));
    }
};

ZINTARO_TEST_MAIN(TestSettingsStore)

#include "tst_settingsstore.moc"
