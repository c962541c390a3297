/*
 * Checks the blur against exact numbers on tiny images, along with alpha and a pixmap without
 * size. Small helpers build a row one pixel high, send it through BlurPixmap and read a single
 * channel back as a list, which is then compared with the expected list. The test for a missing
 * pixmap looks at the trace file instead, which is shared state and has to be cleared first.
 */
#include "testmain.h"
#include "tracelog.h"

#include "input/blurpixmap.h"

using Channel = QVector<int>;

namespace {

// Red alone sets the width, so green and blue must be at least as long. qRgb() makes each pixel
// opaque, which keeps alpha out of the colour tests.
QImage opaqueRow(const Channel &red, const Channel &green, const Channel &blue)
{
    QImage image(red.size(), 1, QImage::Format_ARGB32);
    for (int x = 0; x < red.size(); ++x)
        image.setPixel(x, 0, qRgb(red.at(x), green.at(x), blue.at(x)));
    return image;
}

QImage blurred(const QImage &image)
{
    // toImage() chooses its own format, so the result is brought back to the one the inputs were
    // built in.
    return BlurPixmap(QPixmap::fromImage(image)).toImage().convertToFormat(QImage::Format_ARGB32);
}

Channel channelOf(const QImage &image, int (*part)(QRgb))
{
    Channel values;
    for (int x = 0; x < image.width(); ++x)
        values << part(image.pixel(x, 0));
    return values;
}

} // namespace

class TestBlurPixmap : public QObject
{
    Q_OBJECT

private slots:
    void smoothsEachChannelAlongTheRow_data();
    void smoothsEachChannelAlongTheRow();
    void keepsAlpha();
    void onePixelWideAveragesWithWhite();
    void zeroWidthIsTracedAndReturnedUnchanged();
};

void TestBlurPixmap::smoothsEachChannelAlongTheRow_data()
{
    QTest::addColumn<Channel>("red");
    QTest::addColumn<Channel>("green");
    QTest::addColumn<Channel>("blue");
    QTest::addColumn<Channel>("expectedRed");
    QTest::addColumn<Channel>("expectedGreen");
    QTest::addColumn<Channel>("expectedBlue");

    // The numbers fit one rule, rounded down: a pixel before the last is the mean of white, itself
    // and its right neighbour; the last is the mean of its already blurred left neighbour, itself
    // and white. Here that is (255 + 0 + 0) / 3 = 85 twice, then (85 + 0 + 255) / 3 = 113.
    const Channel black3 { 0, 0, 0 }, black3Out { 85, 85, 113 };
    QTest::newRow("black row of three")
            << black3 << black3 << black3 << black3Out << black3Out << black3Out;
    const Channel alternating { 0, 255, 0, 255 }, alternatingOut { 170, 170, 170, 226 };
    QTest::newRow("alternating") << alternating << alternating << alternating << alternatingOut
                                 << alternatingOut << alternatingOut;
    const Channel white { 255, 255 };
    QTest::newRow("white stays white") << white << white << white << white << white << white;
    // With no neighbour, only white is mixed in: (255 + 0) / 2 = 127.
    const Channel single { 0 }, singleOut { 127 };
    QTest::newRow("single black pixel")
            << single << single << single << singleOut << singleOut << singleOut;
    // Three different rows at once show a channel leaking into another. The last blue is (170 + 0
    // + 255) / 3 = 141.
    QTest::newRow("channels apart")
            << black3 << Channel { 255, 255, 255 } << Channel { 0, 255, 0 } << black3Out
            << Channel { 255, 255, 255 } << Channel { 170, 170, 141 };
}

void TestBlurPixmap::smoothsEachChannelAlongTheRow()
{
    QFETCH(Channel, red);
    QFETCH(Channel, green);
    QFETCH(Channel, blue);
    QFETCH(Channel, expectedRed);
    QFETCH(Channel, expectedGreen);
    QFETCH(Channel, expectedBlue);

    const QImage result = blurred(opaqueRow(red, green, blue));

    QCOMPARE(channelOf(result, qRed), expectedRed);
    QCOMPARE(channelOf(result, qGreen), expectedGreen);
    QCOMPARE(channelOf(result, qBlue), expectedBlue);
}

void TestBlurPixmap::keepsAlpha()
{
    const Channel alphas { 255, 0, 1, 128, 200, 255 };
    QImage image(alphas.size(), 1, QImage::Format_ARGB32);
    for (int x = 0; x < alphas.size(); ++x)
        image.setPixel(x, 0, qRgba(40 * x, 10, 250, alphas.at(x)));

    QCOMPARE(channelOf(blurred(image), qAlpha), alphas);
}

void TestBlurPixmap::onePixelWideAveragesWithWhite()
{
    const Channel column { 0, 1, 100, 254, 255 };
    QImage image(1, column.size(), QImage::Format_ARGB32);
    for (int y = 0; y < column.size(); ++y)
        image.setPixel(0, y, qRgb(column.at(y), column.at(y), column.at(y)));

    const QImage result = blurred(image);
    for (int y = 0; y < column.size(); ++y) {
        // Integer division rounds down: 0 gives 127, 100 gives 177 and 254 stays 254.
        const int expected = (255 + column.at(y)) / 2;
        QCOMPARE(QColor(result.pixel(0, y)), QColor(expected, expected, expected));
    }
}

void TestBlurPixmap::zeroWidthIsTracedAndReturnedUnchanged()
{
    // The whole trace is compared below, so entries left by earlier tests would make it fail.
    TraceLog::reset();
    QVERIFY(BlurPixmap(QPixmap()).isNull());
    QCOMPARE(TraceLog::entries(), QStringList { QStringLiteral("No pixmap given to blur") });
}

ZINTARO_TEST_MAIN(TestBlurPixmap)
#include "tst_blurpixmap.moc"
