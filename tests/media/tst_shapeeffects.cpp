#include "media/transitions/EffectDrawer.h"

#include <QTest>
#include <vector>

using namespace velmora;

namespace {

constexpr QRgb Start = 0xff000000u;
constexpr QRgb End = 0xffffffffu;
constexpr QRgb Unwritten = 0xffff00ffu;

std::vector<int> shapeEffects() {
    std::vector<int> effects;
    for (int e = 1; e <= 240; ++e)
        if (MakeShapeEffect(e, QSize(16, 9), 1)) effects.push_back(e);
    return effects;
}

// Black start, white end, and an out picture that shows any pixel the effect did not write.
QImage render(int effect, QSize size, double t, quint32 seed = 1) {
    QImage from(size, QImage::Format_RGB32), to(size, QImage::Format_RGB32), out(size, QImage::Format_RGB32);
    from.fill(Start);
    to.fill(End);
    out.fill(Unwritten);
    auto drawer = MakeShapeEffect(effect, size, seed);
    if (!drawer) return {};
    drawer->draw(from, to, t, out);
    return out;
}

char shows(const QImage& frame, double fx, double fy) {
    const int x = std::min(int(fx * frame.width()), frame.width() - 1);
    const int y = std::min(int(fy * frame.height()), frame.height() - 1);
    const QRgb p = frame.pixel(x, y);
    return p == End ? 'E' : p == Start ? 'S' : '?';
}

int count(const QImage& frame, QRgb colour) {
    int n = 0;
    for (int y = 0; y < frame.height(); ++y)
        for (int x = 0; x < frame.width(); ++x)
            n += frame.pixel(x, y) == colour;
    return n;
}

} // namespace

class TestShapeEffects : public QObject {
    Q_OBJECT
private slots:
    void regionsFollowTheName_data();
    void regionsFollowTheName();
    void turningShapesTurnTheirWay();
    void pacmanIsOnScreenWhileEating_data();
    void pacmanIsOnScreenWhileEating();
    void randomPatternsComeFromTheSeed_data();
    void randomPatternsComeFromTheSeed();
    void everySizeGetsWholeExactFrames();
};

// Probes in fractions of a 160 x 90 frame: 'E' shows the end frame there, 'S' still the start.
void TestShapeEffects::regionsFollowTheName_data() {
    QTest::addColumn<int>("effect");
    QTest::addColumn<double>("t");
    QTest::addColumn<QList<QPointF>>("probes");
    QTest::addColumn<QString>("expected");
    const QPointF centre(0.5, 0.5), topLeft(0, 0), bottomRight(0.99, 0.99);
    const QPointF left(0, 0.5), right(0.99, 0.5), top(0.5, 0), bottom(0.5, 0.99);
    QTest::newRow("heart from centre") << 201 << 0.1 << QList{centre, topLeft, bottomRight} << "ESS";
    QTest::newRow("heart to centre") << 202 << 0.1 << QList{centre, bottomRight} << "SE";
    QTest::newRow("5-star from centre") << 203 << 0.1 << QList{centre, topLeft} << "ES";
    QTest::newRow("6-star to centre") << 206 << 0.1 << QList{centre, left} << "SE";
    QTest::newRow("explosion from centre") << 207 << 0.1 << QList{centre, bottomRight} << "ES";
    QTest::newRow("cross to centre") << 210 << 0.1 << QList{centre, topLeft} << "SE";
    QTest::newRow("diamond from centre") << 181 << 0.3 << QList{centre, topLeft, left} << "ESS";
    QTest::newRow("diagonal cross to centre") << 178 << 0.2 << QList{centre, top} << "SE";
    // In and out: the centre and the far corners have gone over, the outline between them not yet.
    QTest::newRow("heart in and out")
        << 211 << 0.3 << QList{centre, bottomRight, QPointF(0.76, 0.5)} << "EES";
    QTest::newRow("arrow from left, point leading")
        << 171 << 0.3 << QList{left, right, QPointF(0.3, 0.5), QPointF(0.3, 0)} << "ESES";
    QTest::newRow("arrow from right") << 172 << 0.3 << QList{left, right} << "SE";
    QTest::newRow("arrow from top, point leading")
        << 173 << 0.3 << QList{top, bottom, QPointF(0.5, 0.3), QPointF(0, 0.3)} << "ESES";
    QTest::newRow("arrow from bottom") << 174 << 0.3 << QList{top, bottom} << "SE";
    QTest::newRow("horizontal bow tie") << 175 << 0.25 << QList{left, right, top, centre} << "EESS";
    QTest::newRow("vertical bow tie") << 176 << 0.25 << QList{top, bottom, left, centre} << "EESS";
    QTest::newRow("zigzag from horizon") << 179 << 0.3 << QList{centre, top, bottom} << "ESS";
    QTest::newRow("zigzag to horizon") << 190 << 0.3 << QList{centre, top, bottom} << "SEE";
    QTest::newRow("zigzag from vertical centre") << 180 << 0.3 << QList{centre, left, right} << "ESS";
    QTest::newRow("zigzag to vertical centre") << 191 << 0.3 << QList{centre, left, right} << "SEE";
    // Spirals start at the top left: clockwise along the top, counter-clockwise down the side.
    QTest::newRow("spiral clockwise") << 169 << 0.1 << QList{QPointF(0.45, 0.05), QPointF(0.02, 0.5)} << "ES";
    QTest::newRow("spiral counter-clockwise")
        << 170 << 0.1 << QList{QPointF(0.45, 0.05), QPointF(0.02, 0.5)} << "SE";
    // Expanding circles: every cell of the 5 x 3 grid has its own circle, cell corners come last.
    QTest::newRow("expanding circles")
        << 115 << 0.2 << QList{QPointF(0.1, 1.0 / 6), centre, QPointF(0.2, 1.0 / 3)} << "EES";
    QTest::newRow("pacman from left") << 228 << 0.5 << QList{left, right} << "ES";
    QTest::newRow("pacman from right") << 229 << 0.5 << QList{left, right} << "SE";
    // Three rows one after the other: the top row is eaten, the middle one from its right end.
    QTest::newRow("pacman three rows")
        << 230 << 0.5
        << QList{QPointF(0.95, 0.05), QPointF(0.05, 0.95), QPointF(0.95, 0.5), QPointF(0.05, 0.5)} << "ESES";
    QTest::newRow("two simultaneous rows, opposite ways")
        << 232 << 0.5
        << QList{QPointF(0.02, 0.25), QPointF(0.98, 0.25), QPointF(0.98, 0.75), QPointF(0.02, 0.75)}
        << "ESES";
}

void TestShapeEffects::regionsFollowTheName() {
    QFETCH(int, effect);
    QFETCH(double, t);
    QFETCH(QList<QPointF>, probes);
    QFETCH(QString, expected);
    const QImage frame = render(effect, QSize(160, 90), t);
    QString seen;
    for (const QPointF& p : probes)
        seen += QChar(shows(frame, p.x(), p.y()));
    QCOMPARE(seen, expected);
}

// A frame-shaped rectangle turned clockwise on screen leans its long axis down to the right
// (y grows with x), the counter-clockwise one up; each is the other's mirror image.
void TestShapeEffects::turningShapesTurnTheirWay() {
    const QSize size(160, 90);
    auto lean = [&](const QImage& f) {
        double sum = 0;
        for (int y = 0; y < f.height(); ++y)
            for (int x = 0; x < f.width(); ++x)
                if (f.pixel(x, y) == End)
                    sum += (x + 0.5 - size.width() / 2.0) * (y + 0.5 - size.height() / 2.0);
        return sum;
    };
    const QImage clockwise = render(143, size, 0.25);
    const QImage counter = render(144, size, 0.25);
    QVERIFY(lean(clockwise) > 0);
    QVERIFY(lean(counter) < 0);
    for (auto [cw, ccw] : {std::pair{143, 144}, std::pair{145, 146}}) {
        const QImage a = render(cw, size, 0.3);
        const QImage b = render(ccw, size, 0.3).mirrored(true, false);
        QVERIFY(a != render(ccw, size, 0.3));
        const int differ = [&] {
            int n = 0;
            for (int y = 0; y < size.height(); ++y)
                for (int x = 0; x < size.width(); ++x)
                    n += a.pixel(x, y) != b.pixel(x, y);
            return n;
        }();
        QVERIFY2(differ < size.width() * size.height() / 200, qPrintable(QString::number(differ)));
    }
}

// Rows eaten one after the other must not leave the pacman off screen between rows.
void TestShapeEffects::pacmanIsOnScreenWhileEating_data() {
    QTest::addColumn<int>("effect");
    for (int e = 228; e <= 234; ++e)
        QTest::newRow(qPrintable(QString::number(e))) << e;
}

void TestShapeEffects::pacmanIsOnScreenWhileEating() {
    QFETCH(int, effect);
    for (double t : {0.25, 0.5, 0.75}) {
        const QImage frame = render(effect, QSize(160, 90), t);
        QVERIFY2(count(frame, qRgb(255, 214, 0)) > 100, qPrintable(QString("t = %1").arg(t)));
    }
}

void TestShapeEffects::randomPatternsComeFromTheSeed_data() {
    QTest::addColumn<int>("effect");
    for (int e : {192, 193, 194, 195, 227})
        QTest::newRow(qPrintable(QString::number(e))) << e;
}

void TestShapeEffects::randomPatternsComeFromTheSeed() {
    QFETCH(int, effect);
    const QSize size(160, 90);
    QCOMPARE(render(effect, size, 0.5, 7), render(effect, size, 0.5, 7));
    QVERIFY(render(effect, size, 0.5, 7) != render(effect, size, 0.5, 8));
    // No flicker: what has gone over to the end frame stays there.
    const QImage early = render(effect, size, 0.3, 7);
    const QImage late = render(effect, size, 0.6, 7);
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            if (early.pixel(x, y) == End) QCOMPARE(late.pixel(x, y), End);
}

// Tiny, odd and thin frames: nothing left unwritten, and the ends are the pictures themselves.
void TestShapeEffects::everySizeGetsWholeExactFrames() {
    const std::vector<int> effects = shapeEffects();
    QCOMPARE(effects.size(), std::size_t(56));
    for (QSize size : {QSize(1, 1), QSize(2, 1), QSize(1, 3), QSize(7, 5), QSize(161, 91)})
        for (int e : effects) {
            const QString what = QString("effect %1 at %2 x %3").arg(e).arg(size.width()).arg(size.height());
            QVERIFY2(count(render(e, size, 0), Start) == size.width() * size.height(), qPrintable(what));
            QVERIFY2(count(render(e, size, 1), End) == size.width() * size.height(), qPrintable(what));
            QVERIFY2(count(render(e, size, 0.5), Unwritten) == 0, qPrintable(what));
        }
}

QTEST_MAIN(TestShapeEffects)
#include "tst_shapeeffects.moc"
