/*
 * Runs the training script as a child process and compares the file it writes, byte for byte, with
 * the model built into the Qt resources, skipping when the handwriting data yields no letters.
 */
#include "testmain.h"
#include "unipenletters.h"

#include <QProcess>

// The model the program ships is what scripts/train-letters makes of the
// UNIPEN copy: anyone with the copy gets the same bytes.
class TestLetterModel : public QObject
{
    Q_OBJECT

private slots:
    void scriptReproducesShippedModel();
};

void TestLetterModel::scriptReproducesShippedModel()
{
#ifdef ZINTARO_SANITIZED
    QSKIP("training takes an hour under the sanitizers; the plain build checks the model");
#endif
    if (UnipenLetters(UnipenLetters::localCopy()).isEmpty())
        QSKIP("ZINTARO_UNIPEN_DIR names no local copy of UNIPEN train_r01_v07 (see the README)");
    QProcess script;
    // Starts from the inherited environment, since a process given its own set sees only what is
    // in it.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("ZINTARO_LETTER_TRAINER"), QStringLiteral(LETTER_TRAINER));
    script.setProcessEnvironment(environment);
    script.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    const QString trained = QDir::current().filePath(QStringLiteral("letters.model"));
    script.start(QStringLiteral(SOURCE_DIR "/scripts/train-letters"), { trained });
    // The limit is 1,800,000 ms, as Qt's default of 30 seconds would cut training short; a script
    // that fails to start also returns false here.
    QVERIFY(script.waitForFinished(30 * 60 * 1000));
    QCOMPARE(script.exitCode(), 0);

    QFile made(trained);
    QFile shipped(QStringLiteral(":/models/letters.model"));
    QVERIFY(made.open(QIODevice::ReadOnly));
    QVERIFY(shipped.open(QIODevice::ReadOnly));
    const QByteArray ours = made.readAll();
    const QByteArray theirs = shipped.readAll();
    // Sizes go first because QCOMPARE prints both numbers when they differ.
    QCOMPARE(ours.size(), theirs.size());
    QVERIFY2(ours == theirs, "the trained model differs from resources/models/letters.model");
}

ZINTARO_TEST_MAIN(TestLetterModel)
#include "tst_lettermodel.moc"
