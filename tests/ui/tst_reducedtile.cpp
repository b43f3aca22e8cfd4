#include "ui/ReducedTile.h"

#include <QTest>
#include <QThreadPool>

using velmora::ReducedTile;

namespace {

QImage flat(QSize size, QRgb colour) {
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(colour);
    return image;
}

// What the tile is drawn from once any reduction under way has finished.
QImage settled(ReducedTile& tile, QSizeF onScreen) {
    tile.forSize(onScreen);
    QThreadPool::globalInstance()->waitForDone();
    return tile.forSize(onScreen);
}

} // namespace

class TestReducedTile : public QObject {
    Q_OBJECT
private slots:
    // A flight shrinking the tile and then growing it again: each frame draws from a picture at
    // least its size and at most one and a half times it, once a copy has had time to be made.
    void followsTheSizeDrawn() {
        ReducedTile tile;
        const QImage whole = flat(QSize(1000, 800), qRgb(200, 40, 90));
        tile.setTile(whole);
        QCOMPARE(tile.forSize(QSizeF(600, 480)).size(), whole.size());
        // The first frame that wants a copy still draws from the tile.
        QCOMPARE(tile.forSize(QSizeF(399.5, 319.6)).size(), whole.size());
        QThreadPool::globalInstance()->waitForDone();
        const QImage copy = tile.forSize(QSizeF(399.5, 319.6));
        QCOMPARE(copy.size(), QSize(400, 320));
        QCOMPARE(copy.pixel(200, 160), whole.pixel(0, 0));
        QCOMPARE(settled(tile, QSizeF(300, 240)).size(), QSize(400, 320));
        QCOMPARE(settled(tile, QSizeF(250, 200)).size(), QSize(250, 200));
        // Grown past its copy: the tile until a larger copy is made.
        QCOMPARE(tile.forSize(QSizeF(420, 336)).size(), whole.size());
        QCOMPARE(settled(tile, QSizeF(420, 336)).size(), QSize(420, 336));
        QCOMPARE(settled(tile, QSizeF(700, 560)).size(), whole.size());
    }

    // A copy still being made when the next tile comes is never shown for it.
    void newTileDropsTheOldCopy() {
        ReducedTile tile;
        tile.setTile(flat(QSize(900, 900), qRgb(255, 0, 0)));
        tile.forSize(QSizeF(100, 100));
        const QImage next = flat(QSize(900, 900), qRgb(0, 0, 255));
        tile.setTile(next);
        QThreadPool::globalInstance()->waitForDone();
        QCOMPARE(tile.forSize(QSizeF(100, 100)).pixel(0, 0), next.pixel(0, 0));
        QCOMPARE(settled(tile, QSizeF(100, 100)).pixel(50, 50), next.pixel(0, 0));
    }
};

QTEST_GUILESS_MAIN(TestReducedTile)
#include "tst_reducedtile.moc"
