/*
 * Judges the pictures of IconImageList by their pixels instead of comparing them with stored
 * images: their size, how much of them is clearly visible, their mean colour and whether they
 * differ from the picture at index 0. The two helpers share one idea of visible, an alpha above
 * 128, so faint edges do not count. A drawing may therefore change freely as long as it keeps
 * these properties.
 */
#include "app/iconimagelist.h"

#include <QImage>
#include <QtTest>

namespace {

// Alpha 128 is not counted, 129 is.
int opaquePixels(const QImage &image)
{
    int count = 0;
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < argb.height(); ++y)
        for (int x = 0; x < argb.width(); ++x)
            if (qAlpha(argb.pixel(x, y)) > 128)
                ++count;
    return count;
}

// Mean colour of the clearly visible pixels.
QColor meanColour(const QImage &image)
{
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    qint64 r = 0, g = 0, b = 0, n = 0;
    for (int y = 0; y < argb.height(); ++y)
        for (int x = 0; x < argb.width(); ++x) {
            const QRgb p = argb.pixel(x, y);
            // Transparent pixels are left out, as their colour would pull the mean away from what
            // is seen.
            if (qAlpha(p) > 128) {
                r += qRed(p);
                g += qGreen(p);
                b += qBlue(p);
                ++n;
            }
        }
    // Without a visible pixel the result is an invalid colour instead of a division by zero. Its
    // parts are 0, so neither colour comparison in the signal test can pass on it.
    return n ? QColor(int(r / n), int(g / n), int(b / n)) : QColor();
}

} // namespace

class TstIconImageList : public QObject
{
    Q_OBJECT

private slots:
    void everyIndexHoldsAPicture();
    void outsideTheListIsNull_data();
    void outsideTheListIsNull();
    void namedPicturesAreDrawn_data();
    void namedPicturesAreDrawn();
    void signalPicturesHaveTheirColour_data();
    void signalPicturesHaveTheirColour();
    void bigPictures_data();
    void bigPictures();

private:
    // Shared by the tests; QTEST_MAIN makes the application before this object, which pixmaps
    // need.
    IconImageList list;
};

void TstIconImageList::everyIndexHoldsAPicture()
{
    for (int i = 0; i < IconImageList::Count; ++i) {
        const QPixmap p = list.pixmap(i);
        QVERIFY2(!p.isNull(), qPrintable(QString::number(i)));
        QCOMPARE(p.size(), QSize(16, 16));
        QVERIFY2(opaquePixels(p.toImage()) > 0, qPrintable(QString::number(i)));
        QVERIFY(!list.icon(i).isNull());
    }
}

void TstIconImageList::outsideTheListIsNull_data()
{
    QTest::addColumn<int>("index");
    QTest::newRow("negative") << -1;
    // Indexes start at 0, so Count itself is the first one past the end.
    QTest::newRow("count") << IconImageList::Count;
    QTest::newRow("far") << 100000;
}

void TstIconImageList::outsideTheListIsNull()
{
    QFETCH(int, index);
    QVERIFY(list.pixmap(index).isNull());
    QVERIFY(list.icon(index).isNull());
}

void TstIconImageList::namedPicturesAreDrawn_data()
{
    QTest::addColumn<int>("index");
    for (int index :
         {13, 19, 49, 53, 58, 77, 84, 88, 90, 107, 113, 122, 124, 147, 149, 165, 172, 173, 185})
        QTest::newRow(qPrintable(QString::number(index))) << index;
}

void TstIconImageList::namedPicturesAreDrawn()
{
    QFETCH(int, index);
    // Index 0 serves as the comparison and is therefore not among the rows, where it would fail
    // against itself.
    const QImage neutral = list.pixmap(0).toImage();
    const QImage picture = list.pixmap(index).toImage();
    QCOMPARE(picture.size(), QSize(16, 16));
    // At least 20 of the 256 pixels, so a stray dot does not pass as a picture.
    QVERIFY(opaquePixels(picture) >= 20);
    QVERIFY(picture != neutral);
    // A sharp rendering for scaled screens, not an enlarged 16 px one.
    QVERIFY(list.icon(index).availableSizes().contains(QSize(32, 32)));
}

void TstIconImageList::signalPicturesHaveTheirColour_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<bool>("red");
    QTest::newRow("wrong answer") << 172 << true;
    QTest::newRow("correct answer") << 173 << false;
    QTest::newRow("start of game") << 77 << false;
}

void TstIconImageList::signalPicturesHaveTheirColour()
{
    QFETCH(int, index);
    QFETCH(bool, red);
    const QColor mean = meanColour(list.pixmap(index).toImage());
    // The margin keeps greyish pictures from passing: with a mean red of 150 the mean green may be
    // 109 at most.
    if (red)
        QVERIFY(mean.red() > mean.green() + 40);
    else
        QVERIFY(mean.green() > mean.red() + 40);
}

void TstIconImageList::bigPictures_data()
{
    QTest::addColumn<QIcon>("icon");
    QTest::newRow("start button") << IconImageList::startPicture();
    QTest::newRow("window") << IconImageList::windowIcon();
}

void TstIconImageList::bigPictures()
{
    QFETCH(QIcon, icon);
    for (int size : {16, 32, 48}) {
        // QIcon can scale a larger picture down, so the size itself has to be among those the icon
        // holds.
        QVERIFY(icon.availableSizes().contains(QSize(size, size)));
        const QImage image = icon.pixmap(QSize(size, size)).toImage();
        // More than half the area must be visible: over 128 of 256 pixels at size 16, over 1152 of
        // 2304 at 48.
        QVERIFY(opaquePixels(image) > size * size / 2);
    }
}

QTEST_MAIN(TstIconImageList)
#include "tst_iconimagelist.moc"
