/*
 * Drives a ComViewer that is never shown on screen and checks it through the pixels of
 * viewFrame(): fitting, transparency and transitions. The transition tests keep one order:
 * prepareTransition() fixes the start frame, setPicture() supplies the end frame, and
 * runTransition() plays between them. The end handler is reached through the event loop, so these
 * tests must wait before they read its count. Every test builds its own viewer, so no state passes
 * between them.
 */
#include "ui/ComViewer.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTest>

using namespace velmora;

namespace {

QImage Solid(QSize size, QColor colour) {
    QImage out(size, QImage::Format_RGB32);
    out.fill(colour);
    return out;
}

// Masks off the alpha byte, so the result does not depend on what the image format keeps there.
// The expected qRgb values carry alpha 255 and get the same mask.
QRgb At(const QImage& image, int x, int y) {
    return image.pixel(x, y) & 0xffffff;
}

} // namespace

class TestComViewer : public QObject {
    Q_OBJECT
private slots:
    void fitsOnTheBackground_data() {
        QTest::addColumn<QSize>("picture");
        QTest::addColumn<QRect>("shown"); // in a 400 x 300 view
        QTest::newRow("enlarged, wide") << QSize(100, 50) << QRect(0, 50, 400, 200);
        // The smaller ratio decides: min(400/300, 300/900) = 1/3 gives 100 x 300, and the 300
        // columns left over split into 150 on each side.
        QTest::newRow("shrunk, tall") << QSize(300, 900) << QRect(150, 0, 100, 300);
        QTest::newRow("same aspect") << QSize(800, 600) << QRect(0, 0, 400, 300);
    }
    void fitsOnTheBackground() {
        QFETCH(QSize, picture);
        QFETCH(QRect, shown);
        ComViewer v;
        v.resize(400, 300);
        v.setBackground(Qt::blue);
        v.setFilter(ComViewer::Filter::Bicubic);
        v.setPicture(Solid(picture, Qt::red));
        const QImage frame = v.viewFrame();
        QCOMPARE(frame.size(), QSize(400, 300));
        QCOMPARE(At(frame, shown.center().x(), shown.center().y()), qRgb(255, 0, 0) & 0xffffff);
        // The corner must be pure red even with the bicubic filter: edge pixels may not mix with
        // the background, and the pixel just outside must be pure blue.
        QCOMPARE(At(frame, shown.left(), shown.top()), qRgb(255, 0, 0) & 0xffffff);
        if (shown.top() > 0) QCOMPARE(At(frame, 200, shown.top() - 1), qRgb(0, 0, 255) & 0xffffff);
        if (shown.left() > 0) QCOMPARE(At(frame, shown.left() - 1, 150), qRgb(0, 0, 255) & 0xffffff);

        v.fitToView(); // the picture itself becomes the fitted size
        QCOMPARE(v.picture().size(), shown.size());
        QCOMPARE(v.viewFrame(), frame);
        v.blank();
        QCOMPARE(At(v.viewFrame(), 200, 150), qRgb(0, 0, 255) & 0xffffff);
    }

    void transparentPartsShowTheBackground() {
        ComViewer v;
        v.resize(100, 100);
        v.setBackground(Qt::green);
        QImage logo(10, 10, QImage::Format_ARGB32);
        logo.fill(Qt::transparent);
        // Scaled by 10, this pixel covers 50 to 59 in both directions, so (55, 55) hits it while
        // (5, 5) falls in the transparent pixel (0, 0).
        logo.setPixelColor(5, 5, Qt::red);
        v.setPicture(logo);
        const QImage frame = v.viewFrame();
        QCOMPARE(At(frame, 5, 5), qRgb(0, 255, 0) & 0xffffff);
        QCOMPARE(At(frame, 55, 55), qRgb(255, 0, 0) & 0xffffff);
    }

    void transitionEndsOnItsEndFrame_data() {
        QTest::addColumn<int>("effect");
        QTest::newRow("none") << 0;
        QTest::newRow("cross fade") << 1;
        QTest::newRow("half sweep") << 139;
    }
    void transitionEndsOnItsEndFrame() {
        QFETCH(int, effect);
        ComViewer v;
        v.resize(320, 240);
        v.setPicture(Solid({64, 48}, Qt::black));
        v.prepareTransition();
        const QImage start = v.viewFrame();
        v.setPicture(Solid({64, 48}, Qt::white));
        const QImage end = v.viewFrame();
        int ends = 0;
        v.setTransitionEndHandler([&] { ++ends; });
        QElapsedTimer clock;
        clock.start();
        v.runTransition(effect, 300);
        QCOMPARE(ends, 0); // even "none" ends from the event loop, not inside the call
        if (effect > 0) {
            QVERIFY(v.transitionRunning());
            QCOMPARE(v.viewFrame(), start);
            // Half of the 300 ms, where the frame must differ from both ends.
            QTest::qWait(150);
            const QImage middle = v.viewFrame();
            QVERIFY(middle != start);
            QVERIFY(middle != end);
        }
        QTRY_COMPARE_WITH_TIMEOUT(ends, 1, 3000);
        if (effect > 0) QVERIFY(clock.elapsed() >= 300); // by elapsed time, not by ticks
        QVERIFY(!v.transitionRunning());
        QCOMPARE(v.viewFrame(), end);
        QTest::qWait(50);
        QCOMPARE(ends, 1);
    }

    void cancelledTransitionCallsNoHandler() {
        // Effect 0 is included because its end is still pending in the event loop when
        // runTransition() returns, and cancelling must withdraw that too.
        for (int effect : {0, 1}) {
            ComViewer v;
            v.resize(100, 100);
            v.prepareTransition();
            v.setPicture(Solid({10, 10}, Qt::white));
            int ends = 0;
            v.setTransitionEndHandler([&] { ++ends; });
            v.runTransition(effect, 100);
            v.cancelTransition();
            QTest::qWait(200);
            QCOMPARE(ends, 0);
        }
    }

    void aNewTransitionTakesTheRunningOnesPlace() {
        ComViewer v;
        v.resize(100, 100);
        v.prepareTransition();
        v.setPicture(Solid({10, 10}, Qt::white));
        int ends = 0;
        // Set once, the handler serves both runs, so ends counts them together.
        v.setTransitionEndHandler([&] { ++ends; });
        v.runTransition(1, 2000);
        QTest::qWait(100);
        v.prepareTransition(); // from the frame on screen
        v.setPicture(Solid({10, 10}, Qt::red));
        v.runTransition(1, 100);
        QTRY_COMPARE_WITH_TIMEOUT(ends, 1, 3000);
        QTest::qWait(100);
        QCOMPARE(ends, 1);
        QCOMPARE(At(v.viewFrame(), 50, 50), qRgb(255, 0, 0) & 0xffffff);
    }
};

QTEST_MAIN(TestComViewer)
#include "tst_comviewer.moc"
