#include "TestPictures.h"
#include "ui/FitScaler.h"

#include <QRandomGenerator>
#include <QTest>
#include <QThreadPool>

using velmora::FitScaler;

namespace {

QImage greyRow(std::initializer_list<int> levels) {
    QImage image(int(levels.size()), 1, QImage::Format_RGB32);
    int x = 0;
    for (int v : levels)
        image.setPixel(x++, 0, qRgb(v, v, v));
    return image;
}

using velmora::testing::noise;

} // namespace

class TestFitScaler : public QObject {
    Q_OBJECT
private slots:
    void values_data() {
        QTest::addColumn<QImage>("source");
        QTest::addColumn<int>("width");
        QTest::addColumn<QList<int>>("expected");
        // Halving averages pairs; 227.5 rounds up in the 16-bit fixed point.
        QTest::newRow("half") << greyRow({0, 100, 200, 255}) << 2 << QList<int>{50, 228};
        // Two thirds: the middle pixel is split between both targets.
        QTest::newRow("two thirds") << greyRow({30, 90, 150}) << 2 << QList<int>{50, 130};
        // Doubling interpolates between neighbours and holds the ends.
        QTest::newRow("double") << greyRow({0, 200}) << 4 << QList<int>{0, 50, 150, 200};
        QTest::newRow("same size") << greyRow({7, 8, 9}) << 3 << QList<int>{7, 8, 9};
    }
    void values() {
        QFETCH(QImage, source);
        QFETCH(int, width);
        QFETCH(QList<int>, expected);
        FitScaler scaler;
        scaler.setSizes(source.size(), QSize(width, 1));
        const QImage out = scaler.scaled(source);
        QList<int> got;
        for (int x = 0; x < width; ++x)
            got << qGreen(out.pixel(x, 0));
        QCOMPARE(got, expected);
    }

    // A flat picture stays flat at any size: every pixel's weights sum to one.
    void flatStaysFlat() {
        QImage flat(97, 61, QImage::Format_RGB32);
        flat.fill(qRgb(255, 1, 128));
        for (QSize target : {QSize(13, 7), QSize(50, 61), QSize(300, 200), QSize(1, 1)}) {
            FitScaler scaler;
            scaler.setSizes(flat.size(), target);
            const QImage out = scaler.scaled(flat);
            for (int y = 0; y < target.height(); ++y)
                for (int x = 0; x < target.width(); ++x)
                    QCOMPARE(out.pixel(x, y), qRgb(255, 1, 128));
        }
    }

    // Redoing the affected part after a change gives exactly what a full pass gives, and nothing
    // outside that part differs.
    void partialMatchesFull_data() {
        QTest::addColumn<QSize>("target");
        QTest::newRow("shrink") << QSize(143, 101);
        QTest::newRow("enlarge") << QSize(411, 333);
        QTest::newRow("mixed") << QSize(90, 300);
    }
    void partialMatchesFull() {
        QFETCH(QSize, target);
        QImage source = noise(QSize(192, 140), 7);
        FitScaler scaler;
        scaler.setSizes(source.size(), target);
        QImage scaled = scaler.scaled(source);
        const QImage before = scaled;

        const QRect cell(48, 70, 24, 35);
        const QImage tile = noise(cell.size(), 11);
        for (int y = 0; y < cell.height(); ++y)
            memcpy(source.scanLine(cell.top() + y) + cell.left() * 4, tile.constScanLine(y),
                   size_t(cell.width()) * 4);
        const QRect affected = scaler.affected(cell);
        scaler.scale(source, scaled, affected);

        QCOMPARE(scaled, scaler.scaled(source));
        for (int y = 0; y < target.height(); ++y)
            for (int x = 0; x < target.width(); ++x)
                if (!affected.contains(x, y)) QCOMPARE(scaled.pixel(x, y), before.pixel(x, y));
    }

    // Bands written on several threads give the pixels of one full pass, again on a second picture
    // (the bands' scratch is reused), and leave a copy that shared the target alone.
    void bandsMatchFull_data() {
        QTest::addColumn<QSize>("target");
        QTest::addColumn<int>("bands");
        QTest::newRow("shrink, 7 bands") << QSize(143, 101) << 7;
        QTest::newRow("enlarge, 3 bands") << QSize(411, 333) << 3;
        QTest::newRow("more bands than rows") << QSize(97, 5) << 16;
        QTest::newRow("one band") << QSize(143, 101) << 1;
    }
    void bandsMatchFull() {
        QFETCH(QSize, target);
        QFETCH(int, bands);
        QThreadPool pool;
        pool.setMaxThreadCount(4);
        FitScaler scaler;
        scaler.setSizes(QSize(193, 141), target);
        QImage banded(target, QImage::Format_RGB32);
        banded.fill(Qt::red);
        for (int seed : {3, 4}) {
            const QImage source = noise(QSize(193, 141), seed);
            const QImage shared = banded;
            const QImage before = shared.copy();
            scaler.scaleInBands(source, banded, bands, &pool);
            QCOMPARE(banded, scaler.scaled(source));
            QCOMPARE(shared, before);
        }
    }

    void affectedOutsideIsEmpty() {
        FitScaler scaler;
        scaler.setSizes(QSize(100, 100), QSize(50, 50));
        QVERIFY(scaler.affected(QRect(200, 0, 10, 10)).isEmpty());
        QCOMPARE(scaler.affected(QRect(0, 0, 100, 100)), QRect(0, 0, 50, 50));
        QImage wrong(10, 10, QImage::Format_RGB32), target(50, 50, QImage::Format_RGB32);
        QVERIFY_THROWS_EXCEPTION(std::logic_error, scaler.scale(wrong, target, target.rect()));
    }
};

QTEST_GUILESS_MAIN(TestFitScaler)
#include "tst_fitscaler.moc"
