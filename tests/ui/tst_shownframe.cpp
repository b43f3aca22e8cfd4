#include "ui/MosaViewer.h"
#include "ui/ShownFrame.h"

#include <QTest>

using namespace velmora;

// The recording's frame is taken again only when what the viewer shows has changed, and then
// shows the change.
class TestShownFrame : public QObject {
    Q_OBJECT
private slots:
    void followsTheViewer() {
        MosaViewer viewer;
        QImage mosaic(64, 48, QImage::Format_RGB32);
        mosaic.fill(Qt::darkGray);
        viewer.setPicture(mosaic);
        ShownFrame shown;
        const QImage first = shown.take(viewer);
        QCOMPARE(shown.take(viewer).cacheKey(), first.cacheKey()); // a still: the same picture

        QImage red(8, 8, QImage::Format_RGB32);
        red.fill(Qt::red);
        viewer.drawIntoPicture(red, {16, 8}); // a landing
        QImage now = shown.take(viewer);
        QVERIFY(now.cacheKey() != first.cacheKey());
        QCOMPARE(now.pixel(20, 12), qRgb(255, 0, 0));
        QCOMPARE(first.pixel(20, 12), QColor(Qt::darkGray).rgb()); // the frame taken before is kept

        QImage blue(8, 8, QImage::Format_RGB32);
        blue.fill(Qt::blue);
        viewer.setFlyTile(blue);
        viewer.setFlyRect(QRectF(40, 20, 8, 8));
        now = shown.take(viewer);
        QCOMPARE(now.pixel(44, 24), qRgb(0, 0, 255));
        viewer.setFlyRect(QRectF(41, 20, 8, 8)); // a step of the flight
        QVERIFY(shown.take(viewer).cacheKey() != now.cacheKey());
        now = shown.take(viewer);
        viewer.setFlyAlpha(0); // faded out
        QCOMPARE(shown.take(viewer).pixel(44, 24), QColor(Qt::darkGray).rgb());

        QImage frame(32, 24, QImage::Format_RGB32); // a cinema step
        frame.fill(Qt::green);
        viewer.setScreenFrame(frame);
        QCOMPARE(shown.take(viewer).pixel(0, 0), qRgb(0, 255, 0));
        viewer.setScreenFrame({});
        QCOMPARE(shown.take(viewer).size(), QSize(64, 48));
    }
};

QTEST_MAIN(TestShownFrame)
#include "tst_shownframe.moc"
