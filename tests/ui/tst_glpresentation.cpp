// The viewer through OpenGL shows what the raster viewer paints. Both get the same scene; the
// OpenGL frame buffer is compared with the raster picture. Needs an OpenGL context: CTest runs it
// under Xvfb, where Mesa's software GL is enough.

#include "TestPictures.h"
#include "ui/MosaViewer.h"

#include <QApplication>
#include <QDir>
#include <QOpenGLWidget>
#include <QTest>
#include <cmath>
#include <functional>

using namespace velmora;
using velmora::testing::noise;

namespace {

QImage rasterShown(MosaViewer& viewer) {
    return viewer.grab().toImage().convertToFormat(QImage::Format_RGB32);
}

QImage glShown(MosaViewer& viewer) {
    auto* surface = viewer.findChild<QOpenGLWidget*>();
    return surface ? surface->grabFramebuffer().convertToFormat(QImage::Format_RGB32) : QImage();
}

// Pixels whose channels differ by more than 2; inside the tile by more than 16, since the two ways
// sample a scaled tile at slightly different places, and on the tile's rim (where fractional edges
// round differently) not at all. A tile out of place or at the wrong strength still shows.
int differing(const QImage& a, const QImage& b, const MosaViewer& viewer) {
    QRect inner, outer;
    if (!viewer.flyTile().isNull() && viewer.flyAlpha() > 0) {
        const QRectF r = viewer.toWidget(viewer.flyRect());
        outer = r.toAlignedRect().adjusted(-1, -1, 1, 1);
        inner = QRect(QPoint(int(std::ceil(r.left())) + 1, int(std::ceil(r.top())) + 1),
                      QPoint(int(std::floor(r.right())) - 2, int(std::floor(r.bottom())) - 2));
    }
    int count = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            const int most =
                qMax(qMax(qAbs(qRed(p) - qRed(q)), qAbs(qGreen(p) - qGreen(q))), qAbs(qBlue(p) - qBlue(q)));
            const bool onTile = outer.contains(x, y);
            const int tolerance = !onTile ? 2 : inner.contains(x, y) ? 16 : 255;
            if (most > tolerance) ++count;
        }
    return count;
}

void compare(MosaViewer& raster, MosaViewer& gl, const char* name) {
    const QImage expected = rasterShown(raster);
    const QImage actual = glShown(gl);
    QCOMPARE(actual.size(), expected.size());
    const int off = differing(expected, actual, raster);
    if (off) {
        const QString base = QDir::temp().filePath(QStringLiteral("glpresentation-%1").arg(name));
        expected.save(base + QStringLiteral("-raster.png"));
        actual.save(base + QStringLiteral("-gl.png"));
        qWarning("%d pixels differ; pictures in %s-*.png", off, qPrintable(base));
    }
    QCOMPARE(off, 0);
}

QImage ramp(QSize size) {
    QImage image(size, QImage::Format_RGB32);
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            image.setPixel(x, y, qRgb(x * 255 / size.width(), y * 255 / size.height(), 90));
    return image;
}

enum Change { None, Landing, HalfTile, OpaqueTile, ScreenFrame, Resize, ScreenFrameResized, Background };

} // namespace

class TestGlPresentation : public QObject {
    Q_OBJECT
private slots:
    void matchesRaster_data() {
        QTest::addColumn<int>("change");
        QTest::newRow("mosaic") << int(None);
        QTest::newRow("landing") << int(Landing);
        QTest::newRow("tile at alpha 128") << int(HalfTile);
        QTest::newRow("opaque tile") << int(OpaqueTile);
        QTest::newRow("cinema frame") << int(ScreenFrame);
        QTest::newRow("resize") << int(Resize);
        QTest::newRow("cinema frame, then resize") << int(ScreenFrameResized);
        QTest::newRow("background") << int(Background);
    }
    // Each change comes after a first frame was presented, so what the OpenGL side keeps from
    // frame to frame (textures, patched in place) is what is checked.
    void matchesRaster() {
        QFETCH(int, change);
        MosaViewer raster(Presentation::Raster), gl(Presentation::Gl);
        const auto both = [&](const std::function<void(MosaViewer&)>& f) {
            f(raster);
            f(gl);
        };
        both([](MosaViewer& v) {
            v.resize(480, 360);
            v.setBackground(QColor(40, 80, 120));
            v.setPicture(noise(QSize(320, 200), 7));
            v.show();
        });
        QVERIFY(QTest::qWaitForWindowExposed(&gl));
        compare(raster, gl, "start");

        const QImage tile = noise(QSize(60, 44), 3).convertToFormat(QImage::Format_ARGB32_Premultiplied);
        switch (change) {
        case Landing:
            both([](MosaViewer& v) { v.drawIntoPicture(noise(QSize(24, 32), 5), QPoint(72, 48)); });
            both([](MosaViewer& v) { v.drawIntoPicture(noise(QSize(16, 16), 6), QPoint(310, 190)); });
            break;
        case HalfTile:
        case OpaqueTile:
            both([&](MosaViewer& v) {
                v.setFlyTile(tile);
                v.setFlyRect(QRectF(50.4, 60.6, 90.3, 70.2));
                v.setFlyAlpha(change == HalfTile ? 128 : 255);
            });
            break;
        case ScreenFrame:
            both([](MosaViewer& v) { v.setScreenFrame(noise(v.pictureRect().size(), 11)); });
            break;
        case Resize:
            both([](MosaViewer& v) { v.resize(600, 300); });
            break;
        case ScreenFrameResized:
            // Stretched until the next frame comes: a smooth frame, as the two ways may round the
            // edges between stretched pixels differently.
            both([](MosaViewer& v) {
                v.setScreenFrame(ramp(v.pictureRect().size()));
                v.resize(560, 420);
            });
            compare(raster, gl, "stretched");
            both([](MosaViewer& v) { v.setScreenFrame(noise(v.pictureRect().size(), 12)); });
            break;
        case Background:
            both([](MosaViewer& v) { v.setBackground(QColor(200, 30, 60)); });
            break;
        }
        compare(raster, gl, QTest::currentDataTag());
    }

    // A flight's frames, a landing and the end of a cinema run, in the order a show makes them.
    void flightThenLanding() {
        MosaViewer raster(Presentation::Raster), gl(Presentation::Gl);
        for (MosaViewer* v : {&raster, &gl}) {
            v->resize(400, 400);
            v->setPicture(noise(QSize(240, 240), 2));
            v->setScreenFrame(noise(v->pictureRect().size(), 4));
            v->show();
        }
        QVERIFY(QTest::qWaitForWindowExposed(&gl));
        glShown(gl);
        const QImage tile = noise(QSize(30, 30), 8);
        for (MosaViewer* v : {&raster, &gl}) {
            v->setScreenFrame(QImage());
            v->setFlyTile(tile);
        }
        for (int i = 0; i < 5; ++i) {
            for (MosaViewer* v : {&raster, &gl}) {
                v->setFlyAlpha(60 + i * 40);
                v->setFlyRect(QRectF(10 + i * 31.7, 20 + i * 22.1, 60 - i * 6, 60 - i * 6));
            }
            compare(raster, gl, "flight");
        }
        for (MosaViewer* v : {&raster, &gl}) {
            v->clearFly();
            v->drawIntoPicture(tile, QPoint(150, 110));
        }
        compare(raster, gl, "landed");
    }

    // Another window brings another context: the textures are made again from the scene.
    void movesToAnotherWindow() {
        MosaViewer raster(Presentation::Raster);
        auto* gl = new MosaViewer(Presentation::Gl);
        for (MosaViewer* v : {&raster, gl}) {
            v->resize(420, 300);
            v->setPicture(noise(QSize(300, 200), 12));
            v->show();
        }
        QVERIFY(QTest::qWaitForWindowExposed(gl));
        glShown(*gl);
        for (MosaViewer* v : {&raster, gl})
            v->drawIntoPicture(noise(QSize(40, 40), 13), QPoint(100, 80));
        QWidget window;
        window.resize(420, 300);
        gl->setParent(&window);
        gl->setGeometry(window.rect());
        window.show();
        gl->show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        compare(raster, *gl, "moved");
    }

    // framePainted follows frames that reach the screen.
    void framePaintedOncePresented() {
        MosaViewer gl(Presentation::Gl);
        gl.resize(320, 240);
        gl.setPicture(noise(QSize(160, 120), 1));
        int painted = 0;
        connect(&gl, &MosaViewer::framePainted, this, [&painted] { ++painted; });
        gl.show();
        QVERIFY(QTest::qWaitForWindowExposed(&gl));
        QTRY_VERIFY(painted > 0);
        const int before = painted;
        gl.setFlyTile(noise(QSize(20, 20), 2));
        gl.setFlyRect(QRectF(10, 10, 20, 20));
        QTRY_VERIFY(painted > before);
    }
};

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    TestGlPresentation t;
    return QTest::qExec(&t, argc, argv);
}

#include "tst_glpresentation.moc"
