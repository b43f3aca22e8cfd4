// The moving transitions: which frame shows where, where a picture's content lands, and that no
// pixel of the output is left over from an earlier frame.

#include "media/transitions/EffectDrawer.h"
#include "media/transitions/TransitionNames.h"

#include <QTest>

using namespace velmora;

namespace {

constexpr int W = 160, H = 90;

// Every pixel names its own position; the end frame is told apart by its blue.
QImage coordinates(QSize size, int blue) {
    QImage img(size, QImage::Format_RGB32);
    for (int y = 0; y < size.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(img.scanLine(y));
        for (int x = 0; x < size.width(); ++x)
            row[x] = qRgb(x & 255, y & 255, blue);
    }
    return img;
}

// 'f' start frame, 't' end frame, 'k' black (the blue survives shading).
char frameAt(const QImage& img, QPointF at) {
    const QRgb p = img.pixel(int(at.x() * (img.width() - 1)), int(at.y() * (img.height() - 1)));
    if (p == qRgb(0, 0, 0)) return 'k';
    return qBlue(p) > 60 ? 't' : 'f';
}

QImage render(int effect, double t, QSize size = {W, H}) {
    auto drawer = MakeMotionEffect(effect, size, 7);
    if (!drawer) return {};
    QImage out(size, QImage::Format_RGB32);
    out.fill(0);
    drawer->draw(coordinates(size, 0), coordinates(size, 255), t, out);
    return out;
}

QList<int> motionEffects() {
    QList<int> all;
    for (int e = 1; e <= 240; ++e)
        if (MakeMotionEffect(e, {8, 8}, 1)) all << e;
    return all;
}

} // namespace

class TstMotionEffects : public QObject {
    Q_OBJECT
private slots:
    void directions_data() {
        QTest::addColumn<int>("effect");
        QTest::addColumn<double>("t");
        QTest::addColumn<QPointF>("at");
        QTest::addColumn<char>("shows");
        auto row = [](int effect, double t, QPointF at, char shows) {
            QTest::addRow("%d %s t=%.2f (%.2f,%.2f)", effect, qPrintable(TransitionNames().value(effect + 1)),
                          t, at.x(), at.y())
                << effect << t << at << shows;
        };
        for (auto [effect, near, far] :
             {std::tuple{65, QPointF(0.05, 0.5), QPointF(0.95, 0.5)}, // slide in
              {66, {0.95, 0.5}, {0.05, 0.5}},
              {67, {0.5, 0.05}, {0.5, 0.95}},
              {68, {0.5, 0.95}, {0.5, 0.05}},
              {13, {0.05, 0.05}, {0.95, 0.95}}, // slide from a corner
              {16, {0.95, 0.95}, {0.05, 0.05}},
              {17, {0.05, 0.5}, {0.95, 0.5}}, // push
              {23, {0.5, 0.95}, {0.5, 0.05}},
              {18, {0.05, 0.5}, {0.95, 0.5}}, // slide out: start leaves to the right
              {24, {0.5, 0.95}, {0.5, 0.05}},
              {151, {0.95, 0.5}, {0.05, 0.5}}, // moving left
              {155, {0.95, 0.5}, {0.05, 0.5}},
              {158, {0.5, 0.05}, {0.5, 0.95}}, // moving down
              {31, {0.05, 0.5}, {0.95, 0.5}},  // expand from an edge
              {36, {0.95, 0.05}, {0.05, 0.95}},
              {39, {0.05, 0.5}, {0.95, 0.5}},
              {42, {0.5, 0.95}, {0.5, 0.05}},
              {57, {0.02, 0.5}, {0.98, 0.5}}, // build up from the named edge
              {60, {0.5, 0.98}, {0.5, 0.02}},
              {61, {0.05, 0.5}, {0.95, 0.5}}, // unroll
              {64, {0.5, 0.95}, {0.5, 0.05}},
              {186, {0.95, 0.5}, {0.05, 0.5}},   // page lifted at the right
              {188, {0.05, 0.5}, {0.95, 0.5}},   // reverse: at the left
              {187, {0.98, 0.98}, {0.02, 0.02}}, // from the bottom right corner
              {189, {0.02, 0.98}, {0.98, 0.02}},
              {215, {0.05, 0.5}, {0.95, 0.5}}, // cubes
              {216, {0.95, 0.5}, {0.05, 0.5}},
              {237, {0.1, 0.5}, {0.9, 0.5}},
              {238, {0.9, 0.5}, {0.1, 0.5}},
              {239, {0.5, 0.1}, {0.5, 0.9}},
              {240, {0.5, 0.9}, {0.5, 0.1}}}) {
            row(effect, 0.3, near, 't');
            row(effect, 0.3, far, 'f');
        }
        // Out of and in to the centre, and the corners around it.
        row(29, 0.5, {0.5, 0.5}, 't');
        row(29, 0.5, {0.02, 0.02}, 'f');
        row(30, 0.5, {0.5, 0.5}, 'f');
        row(30, 0.5, {0.02, 0.02}, 't');
        row(73, 0.5, {0.5, 0.5}, 'f');
        row(73, 0.5, {0.02, 0.02}, 't');
        row(69, 0.5, {0.1, 0.1}, 'f');
        row(69, 0.5, {0.9, 0.9}, 't');
        row(75, 0.5, {0.02, 0.98}, 't');
        row(75, 0.5, {0.5, 0.5}, 'f');
        row(76, 0.5, {0.98, 0.02}, 't');
        row(223, 0.5, {0.5, 0.5}, 't');
        row(223, 0.5, {0.02, 0.02}, 'f');
        row(224, 0.5, {0.5, 0.5}, 'f');
        row(224, 0.5, {0.02, 0.02}, 't');
        row(237, 0.5, {0.01, 0.01}, 'k'); // the cube draws back from the corners
    }
    void directions() {
        QFETCH(int, effect);
        QFETCH(double, t);
        QFETCH(QPointF, at);
        QFETCH(char, shows);
        const QImage out = render(effect, t);
        QVERIFY(!out.isNull());
        QCOMPARE(frameAt(out, at), shows);
    }

    // Moved, squeezed or stretched: the content under a pixel says which.
    void placement_data() {
        QTest::addColumn<int>("effect");
        QTest::addColumn<double>("t");
        QTest::addColumn<QPoint>("at");
        QTest::addColumn<int>("blue");
        QTest::addColumn<QPoint>("source");
        QTest::newRow("squeeze: start keeps its left edge")
            << 155 << 0.5 << QPoint(0, 45) << 0 << QPoint(1, 45);
        QTest::newRow("squeeze: start halved") << 155 << 0.5 << QPoint(60, 45) << 0 << QPoint(121, 45);
        QTest::newRow("squeeze: end moved, not scaled")
            << 155 << 0.5 << QPoint(90, 20) << 255 << QPoint(10, 20);
        QTest::newRow("push and slide out: end slides")
            << 151 << 0.5 << QPoint(100, 45) << 255 << QPoint(20, 45);
        QTest::newRow("push: start pushed along") << 17 << 0.25 << QPoint(100, 30) << 0 << QPoint(60, 30);
        QTest::newRow("push: end follows") << 17 << 0.25 << QPoint(10, 30) << 255 << QPoint(130, 30);
        QTest::newRow("expand from left: whole picture")
            << 31 << 0.5 << QPoint(40, 45) << 255 << QPoint(81, 45);
        QTest::newRow("expand from left: above it") << 31 << 0.5 << QPoint(40, 10) << 0 << QPoint(40, 10);
        QTest::newRow("expand in from left: stretched")
            << 39 << 0.5 << QPoint(40, 10) << 255 << QPoint(81, 10);
        QTest::newRow("in to centre line: start squeezed")
            << 43 << 0.5 << QPoint(50, 45) << 0 << QPoint(21, 45);
        QTest::newRow("in to centre line: end half") << 43 << 0.5 << QPoint(10, 45) << 255 << QPoint(21, 45);
        QTest::newRow("in from sides: start stays") << 45 << 0.5 << QPoint(50, 45) << 0 << QPoint(50, 45);
        QTest::newRow("shrink to bottom right") << 72 << 0.5 << QPoint(100, 60) << 0 << QPoint(41, 31);
        QTest::newRow("quarters slide") << 76 << 0.5 << QPoint(10, 10) << 255 << QPoint(50, 32);
    }
    void placement() {
        QFETCH(int, effect);
        QFETCH(double, t);
        QFETCH(QPoint, at);
        QFETCH(int, blue);
        QFETCH(QPoint, source);
        const QRgb p = render(effect, t).pixel(at);
        QCOMPARE(qBlue(p), blue);
        QVERIFY2(std::abs(qRed(p) - source.x()) <= 1 && std::abs(qGreen(p) - source.y()) <= 1,
                 qPrintable(QString("shows (%1, %2)").arg(qRed(p)).arg(qGreen(p))));
    }

    // Halved, a one-pixel checkerboard must come out grey: sampling every other pixel would turn
    // it all black or all white, and a mosaic's fine detail would shimmer the same way.
    void shrunkDetailIsAveraged() {
        const QSize size(64, 36);
        QImage board(size, QImage::Format_RGB32);
        for (int y = 0; y < size.height(); ++y)
            for (int x = 0; x < size.width(); ++x)
                board.setPixel(x, y, (x + y) % 2 ? 0xffffffffu : 0xff000000u);
        QImage out(size, QImage::Format_RGB32);
        MakeMotionEffect(73, size, 1)->draw(board, coordinates(size, 255), 0.5, out); // shrink to centre
        for (QPoint p : {QPoint(25, 14), QPoint(32, 18), QPoint(38, 21)})
            QVERIFY2(qAbs(qGray(out.pixel(p)) - 127) < 8, qPrintable(QString::number(qGray(out.pixel(p)))));
    }

    // The sideways cubes read a face's columns in place until they have been turned into rows;
    // the first frame of a fresh drawer must match one drawn after all columns are turned.
    void sidewaysCubeSameBeforeAndAfterTurning() {
        const QSize size(1000, 40); // more column blocks than one frame turns
        const QImage from = coordinates(size, 0), to = coordinates(size, 255);
        for (int effect : {237, 238}) {
            auto settled = MakeMotionEffect(effect, size, 1);
            QImage warm(size, QImage::Format_RGB32);
            for (double t = 0.05; t < 1.0; t += 0.05)
                settled->draw(from, to, t, warm);
            for (double t : {0.1, 0.4, 0.8}) {
                QImage fresh(size, QImage::Format_RGB32), turned(size, QImage::Format_RGB32);
                MakeMotionEffect(effect, size, 1)->draw(from, to, t, fresh);
                settled->draw(from, to, t, turned);
                QVERIFY2(fresh == turned, qPrintable(QString("effect %1 at t=%2").arg(effect).arg(t)));
            }
        }
    }

    // The output picture is reused from frame to frame, so a pixel left unwritten shows an old frame.
    void everyPixelWritten() {
        const QList<int> effects = motionEffects();
        QCOMPARE(effects.size(), 75);
        for (QSize size : {QSize(W, H), QSize(33, 17), QSize(7, 40), QSize(1, 1)}) {
            const QImage from = coordinates(size, 0), to = coordinates(size, 255);
            for (int effect : effects) {
                auto drawer = MakeMotionEffect(effect, size, 3);
                QImage out(size, QImage::Format_RGB32);
                for (double t : {0.02, 0.3, 0.5, 0.7, 0.98}) {
                    out.fill(0x00123456u);
                    drawer->draw(from, to, t, out);
                    for (int y = 0; y < size.height(); ++y) {
                        const auto* row = reinterpret_cast<const QRgb*>(out.constScanLine(y));
                        for (int x = 0; x < size.width(); ++x)
                            if (row[x] == 0x00123456u)
                                QFAIL(qPrintable(QString("effect %1 at t=%2, %3x%4: pixel (%5, %6) unwritten")
                                                     .arg(effect)
                                                     .arg(t)
                                                     .arg(size.width())
                                                     .arg(size.height())
                                                     .arg(x)
                                                     .arg(y)));
                    }
                }
            }
        }
    }
};

QTEST_GUILESS_MAIN(TstMotionEffects)
#include "tst_motioneffects.moc"
