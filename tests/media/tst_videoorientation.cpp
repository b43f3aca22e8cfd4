// Turning pictures by a video's orientation: every pixel moved once, whatever the size (the turn
// works in tiles, so sizes that end inside a tile are the ones to try), and the display matrix
// read as FFmpeg writes it.
#include "media/VideoOrientation.h"

#include <QTest>
#include <array>
#include <cmath>

using namespace velmora;
using player::Orientation;

Q_DECLARE_METATYPE(Orientation)

namespace velmora::player {
char* toString(const Orientation& o) {
    return QTest::toString(QStringLiteral("[%1 %2 / %3 %4]").arg(o.xx).arg(o.xy).arg(o.yx).arg(o.yy));
}
} // namespace velmora::player

namespace {

// Every pixel its own value, so a lost or doubled pixel shows.
QImage numbered(QSize size) {
    QImage image(size, QImage::Format_RGB32);
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            image.setPixel(x, y, 0xff000000u | quint32(y * size.width() + x));
    return image;
}

// FFmpeg's display matrix turning by degrees clockwise, as the ffmpeg program shows it, then
// flipped left to right when mirrored, at a scale.
std::array<int32_t, 9> clockwise(double degrees, bool mirrored = false, double scale = 1) {
    const double r = degrees * M_PI / 180, f = mirrored ? -1 : 1;
    const auto fixed = [scale](double v) { return int32_t(std::lround(v * scale * 65536)); };
    return {fixed(f * std::cos(r)),
            fixed(std::sin(r)),
            0,
            fixed(-f * std::sin(r)),
            fixed(std::cos(r)),
            0,
            0,
            0,
            1 << 30};
}

} // namespace

class TestVideoOrientation : public QObject {
    Q_OBJECT

private slots:
    void turnsGiveBackThePicture_data() {
        QTest::addColumn<QSize>("size");
        QTest::newRow("1x1") << QSize(1, 1);
        QTest::newRow("1x130") << QSize(1, 130);
        QTest::newRow("130x1") << QSize(130, 1);
        QTest::newRow("129x70") << QSize(129, 70);
        QTest::newRow("64x64") << QSize(64, 64);
    }
    void turnsGiveBackThePicture() {
        QFETCH(QSize, size);
        const QImage picture = numbered(size);
        const Orientation quarter = Orientation::clockwise(90);
        QImage turned = picture;
        for (int i = 0; i < 4; ++i) {
            turned = player::Oriented(turned, quarter);
            QCOMPARE(turned.size(), i % 2 == 0 ? size.transposed() : size);
        }
        QCOMPARE(turned, picture);
        QCOMPARE(player::Oriented(player::Oriented(picture, quarter), Orientation::clockwise(270)), picture);
        QCOMPARE(player::Oriented(picture, Orientation::clockwise(180)), picture.mirrored(true, true));
        QCOMPARE(player::Oriented(picture, Orientation{}.mirrored()), picture.mirrored(true, false));
        const Orientation transpose = quarter.mirrored();
        QCOMPARE(player::Oriented(player::Oriented(picture, transpose), transpose), picture);
    }

    // Quarter turns as the ffmpeg program shows the files of the player's test; here what is left
    // over: angles a little off, scaled matrices, and none at all.
    void readsTheDisplayMatrix_data() {
        QTest::addColumn<Orientation>("read");
        QTest::addColumn<Orientation>("expected");
        const auto read = [](const std::array<int32_t, 9>& m) { return player::FromDisplayMatrix(m.data()); };
        QTest::newRow("none") << read(clockwise(0)) << Orientation{};
        QTest::newRow("almost a quarter") << read(clockwise(89.6)) << Orientation::clockwise(90);
        QTest::newRow("almost three quarters") << read(clockwise(-93)) << Orientation::clockwise(270);
        QTest::newRow("almost half, mirrored")
            << read(clockwise(178, true)) << Orientation::clockwise(180).mirrored();
        QTest::newRow("scaled") << read(clockwise(90, false, 2.5)) << Orientation::clockwise(90);
        QTest::newRow("scaled down, mirrored")
            << read(clockwise(270, true, 0.5)) << Orientation::clockwise(270).mirrored();
        QTest::newRow("all zero") << read({}) << Orientation{};
        QTest::newRow("no matrix") << player::FromDisplayMatrix(nullptr) << Orientation{};
    }
    void readsTheDisplayMatrix() {
        QFETCH(Orientation, read);
        QFETCH(Orientation, expected);
        QCOMPARE(read, expected);
    }
};

QTEST_MAIN(TestVideoOrientation)
#include "tst_videoorientation.moc"
