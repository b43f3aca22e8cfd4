/*
 * Paints the demo's pictures and cards from gradients, paths and soft blobs, with no image files
 * involved. Each function draws back to front on a fresh image: the background first, since new
 * pixels are uninitialised, then the shapes that cover it. Layout mixes fractions of width and
 * height with lengths multiplied by s, the ratio of the width to a reference of 1600 or 1280, so
 * shapes keep their proportions at other sizes. The landscape and the welcome card seed their own
 * generator with a constant, so repeated calls draw the same picture.
 */
#include "cli/DemoPictures.h"

#include "cli/DemoPaint.h"
#include "cli/DemoRandom.h"

#include <QFont>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <cmath>
#include <numbers>

namespace velmora {

namespace {

QColor withAlpha(QColor c, int alpha) {
    c.setAlpha(alpha);
    return c;
}

// Walks 2 * points vertices, alternating the outer and inner radius, pi / points apart: 36 degrees
// for a five-pointed star. With sine for x and minus cosine for y, a turn of 0 puts the first tip
// straight up, and positive turns go clockwise on screen.
QPainterPath starPath(QPointF centre, double outer, double inner, int points, double turn) {
    QPainterPath path;
    for (int i = 0; i < 2 * points; ++i) {
        const double r = i % 2 == 0 ? outer : inner;
        const double a = turn + i * std::numbers::pi / points;
        const QPointF pt(centre.x() + r * std::sin(a), centre.y() - r * std::cos(a));
        if (i == 0)
            path.moveTo(pt);
        else
            path.lineTo(pt);
    }
    path.closeSubpath();
    return path;
}

// The classic parametric heart, fitted to a box of the given width.
QPainterPath heartPath(QPointF centre, double width) {
    QPainterPath path;
    // The curve spans 32 units across, from -16 to 16, so dividing by 34 leaves a small margin:
    // width 900 gives a heart about 847 wide.
    const double k = width / 34.0;
    for (int i = 0; i <= 360; ++i) {
        const double t = i * std::numbers::pi / 180.0;
        const double x = 16 * std::pow(std::sin(t), 3);
        // y runs from -17 at the lower tip to about 12 at the lobes. Adding 2 below roughly
        // centres that span, and the minus sign flips it because image y grows downwards.
        const double y = 13 * std::cos(t) - 5 * std::cos(2 * t) - 2 * std::cos(3 * t) - std::cos(4 * t);
        const QPointF pt(centre.x() + k * x, centre.y() - k * (y + 2));
        if (i == 0)
            path.moveTo(pt);
        else
            path.lineTo(pt);
    }
    path.closeSubpath();
    return path;
}

void drawCentredText(QPainter& p, const QRectF& box, const QString& text, int pixelSize, bool bold,
                     const QColor& colour) {
    // The size is set in pixels so that text scales with the image and not with the screen
    // resolution. The font and pen stay set on the painter afterwards.
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(pixelSize);
    font.setBold(bold);
    p.setFont(font);
    p.setPen(colour);
    p.drawText(box, Qt::AlignCenter, text);
}

} // namespace

QImage MakeSunsetLandscape(QSize size) {
    QImage image(size, QImage::Format_RGB32);
    const double w = size.width(), h = size.height(), s = w / 1600.0;
    const double horizon = h * 0.58;
    DemoRandom rng(0x5A4E5E7ull);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);

    QLinearGradient sky(0, 0, 0, horizon);
    sky.setColorAt(0.0, QColor(18, 28, 88));
    sky.setColorAt(0.35, QColor(110, 58, 140));
    sky.setColorAt(0.7, QColor(238, 106, 62));
    sky.setColorAt(1.0, QColor(255, 204, 92));
    // Runs one pixel past the horizon so that no uninitialised row can show at the seam; the sea
    // is painted over it later.
    p.fillRect(QRectF(0, 0, w, horizon + 1), sky);

    const QPointF sun(w * 0.62, horizon - 70 * s);
    SoftBlob(p, sun, 520 * s, 300 * s, QColor(255, 190, 90, 130));
    // This NoPen still holds for the distant range below, because SoftBlob restores the painter
    // state it changes.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 238, 170));
    p.drawEllipse(sun, 120 * s, 120 * s);

    // Thin streaks of cloud lit from below.
    for (int i = 0; i < 9; ++i) {
        const QPointF at(rng.range(0, w), rng.range(0.12, 0.42) * horizon + 60 * s);
        SoftBlob(p, at, rng.range(160, 320) * s, rng.range(12, 26) * s,
                 withAlpha(QColor(255, 150, 140), 110 + rng.below(80)));
    }

    // Far range behind the sea, then a near headland on the left.
    p.setBrush(QColor(92, 44, 96));
    // The range reaches 2 pixels below the horizon, and the sea fill that follows trims it to a
    // straight waterline. Drawing the sea first would leave that strip visible.
    p.drawPath(Ridge(w, horizon + 2, horizon - 70 * s, 45 * s, 0.5, rng));

    QLinearGradient sea(0, horizon, 0, h);
    sea.setColorAt(0.0, QColor(232, 128, 78));
    sea.setColorAt(0.35, QColor(96, 62, 110));
    sea.setColorAt(1.0, QColor(14, 34, 82));
    p.fillRect(QRectF(0, horizon, w, h - horizon), sea);
    for (int i = 0; i < 140; ++i) {
        const double t = rng.unit();
        // Squaring t crowds the glints near the horizon, and they grow longer, thicker and fainter
        // towards the viewer. At t = 0.5 a glint sits 20% of the way down, is 90 * s long and 6 *
        // s thick, and has alpha 140.
        const double y = horizon + 6 * s + t * t * (h - horizon) * 0.8;
        const double spread = (40 + 260 * t) * s;
        const double x = sun.x() + rng.range(-spread, spread);
        const double len = (30 + 120 * t) * s;
        p.setPen(QPen(QColor(255, 226, 150, 200 - int(120 * t)), (3 + 6 * t) * s));
        p.drawLine(QPointF(x - len / 2, y), QPointF(x + len / 2, y));
    }
    p.setPen(Qt::NoPen);

    // The outline climbs the left edge, slopes down across the waterline and returns to the bottom
    // edge, so it has to come after the sea and the glints it hides.
    QPainterPath headland;
    headland.moveTo(0, h);
    headland.lineTo(0, horizon - 260 * s);
    headland.cubicTo(160 * s, horizon - 300 * s, 380 * s, horizon - 140 * s, 560 * s, horizon + 40 * s);
    headland.cubicTo(640 * s, horizon + 160 * s, 520 * s, h - 180 * s, 420 * s, h);
    headland.closeSubpath();
    p.setBrush(QColor(34, 22, 46));
    p.drawPath(headland);

    QPainterPath hill;
    hill.moveTo(w * 0.55, h);
    hill.cubicTo(w * 0.7, h - 250 * s, w * 0.88, h - 330 * s, w, h - 300 * s);
    hill.lineTo(w, h);
    hill.closeSubpath();
    p.setBrush(QColor(24, 52, 38));
    p.drawPath(hill);
    // The painter is closed before AddGrain writes to the pixel rows directly.
    p.end();
    AddGrain(image, 3, rng);
    return image;
}

QImage MakeHeartGraphic(QSize size) {
    QImage image(size, QImage::Format_RGB32);
    const double w = size.width(), h = size.height(), s = w / 1600.0;
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);

    QLinearGradient bg(0, 0, w, h);
    bg.setColorAt(0.0, QColor(255, 214, 0));
    bg.setColorAt(0.5, QColor(255, 84, 150));
    bg.setColorAt(1.0, QColor(70, 40, 200));
    p.fillRect(image.rect(), bg);

    // Rays from the heart's centre, alternately lighter.
    const QPointF centre(w / 2, h / 2);
    p.setPen(Qt::NoPen);
    // Stepping by two leaves a 15-degree gap after each 15-degree ray, which makes 12 rays. At
    // length 2 * w they end well outside the picture: at 1600 by 1200 a corner is only 1000 pixels
    // from the centre.
    for (int i = 0; i < 24; i += 2) {
        QPainterPath ray(centre);
        const double a0 = i * std::numbers::pi / 12, a1 = (i + 1) * std::numbers::pi / 12;
        ray.lineTo(centre + QPointF(std::cos(a0), std::sin(a0)) * 2 * w);
        ray.lineTo(centre + QPointF(std::cos(a1), std::sin(a1)) * 2 * w);
        ray.closeSubpath();
        p.setBrush(QColor(255, 255, 255, 45));
        p.drawPath(ray);
    }

    // Positions are fractions of the picture, while radii are pixels at width 1600. At 800 by 600
    // the first dot is centred on (80, 90) with radius 65.
    const struct {
        double x, y, r;
        QColor colour;
    } dots[] = {{0.1, 0.15, 130, QColor(0, 200, 220)},  {0.9, 0.2, 110, QColor(120, 220, 40)},
                {0.12, 0.85, 120, QColor(255, 140, 0)}, {0.88, 0.82, 140, QColor(0, 90, 255)},
                {0.3, 0.05, 60, QColor(255, 255, 255)}, {0.72, 0.95, 70, QColor(255, 255, 255)}};
    for (const auto& d : dots) {
        p.setBrush(d.colour);
        p.setPen(QPen(Qt::white, 12 * s));
        p.drawEllipse(QPointF(d.x * w, d.y * h), d.r * s, d.r * s);
    }

    const QPainterPath heart = heartPath(centre, 900 * s);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(60, 0, 40, 110));
    // translated returns a shifted copy, so the shadow goes down first and the unshifted heart is
    // then drawn over it.
    p.drawPath(heart.translated(24 * s, 30 * s));
    QRadialGradient fill(centre - QPointF(140 * s, 160 * s), 620 * s);
    fill.setColorAt(0, QColor(255, 70, 90));
    fill.setColorAt(1, QColor(190, 0, 40));
    p.setBrush(fill);
    p.setPen(QPen(Qt::white, 28 * s));
    p.drawPath(heart);
    return image;
}

QImage MakeEmblem(QSize size) {
    QImage image(size, QImage::Format_ARGB32);
    // Clears the uninitialised pixels; what the badge does not cover stays transparent.
    image.fill(Qt::transparent);
    const double w = size.width(), h = size.height();
    // Taken from the shorter side, so the badge stays round and keeps a margin: at 1000 by 800 the
    // radius is 376, leaving 24 pixels above and below.
    const double r = std::min(w, h) * 0.47;
    const QPointF c(w / 2, h / 2);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);

    QRadialGradient gold(c - QPointF(r * 0.3, r * 0.3), r * 1.4);
    gold.setColorAt(0, QColor(255, 230, 120));
    gold.setColorAt(1, QColor(190, 120, 10));
    p.setBrush(gold);
    p.drawEllipse(c, r, r);

    // The smaller blue disc leaves the outer 12% of the gold one showing as a rim.
    QRadialGradient blue(c, r * 0.88);
    blue.setColorAt(0, QColor(40, 90, 200));
    blue.setColorAt(1, QColor(10, 24, 90));
    p.setBrush(blue);
    p.drawEllipse(c, r * 0.88, r * 0.88);

    p.setBrush(QColor(255, 236, 150));
    for (int i = 0; i < 24; ++i) {
        const double a = i * std::numbers::pi / 12;
        // The beads reach from 0.77 to 0.83 of the radius, inside the blue disc and clear of the
        // star, whose outlined tips end at 0.68.
        p.drawEllipse(c + QPointF(std::sin(a), -std::cos(a)) * r * 0.8, r * 0.03, r * 0.03);
    }

    p.setBrush(Qt::white);
    // Round joins keep the outline close to the sharp tips, where mitred corners would stick out.
    p.setPen(QPen(QColor(220, 30, 40), r * 0.04, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPath(starPath(c, r * 0.66, r * 0.27, 5, 0.0));
    return image;
}

QImage MakeWelcomeCard(QSize size, bool drawText) {
    QImage image(size, QImage::Format_RGB32);
    const double w = size.width(), h = size.height(), s = w / 1280.0;
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient bg(0, 0, w, h);
    bg.setColorAt(0, QColor(0, 128, 140));
    bg.setColorAt(1, QColor(20, 24, 90));
    p.fillRect(image.rect(), bg);
    DemoRandom rng(0x3E1C0ull);
    // Runs before the text choice, so both variants share the same background spots.
    for (int i = 0; i < 40; ++i) {
        const double r = rng.range(10, 70) * s;
        SoftBlob(p, QPointF(rng.range(0, w), rng.range(0, h)), r, r,
                 QColor::fromHsvF(float(rng.range(0.1, 0.6)), 0.6f, 1.0f, 0.45f));
    }
    p.setPen(QPen(QColor(255, 210, 80), 8 * s));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(QRectF(60 * s, 60 * s, w - 120 * s, h - 120 * s), 40 * s, 40 * s);
    if (drawText) {
        // The text boxes follow the height but the font follows the width, so they suit a wide
        // card: at 1280 by 720 the title is 150 pixels in a box about 259 high.
        drawCentredText(p, QRectF(0, h * 0.22, w, h * 0.36), QStringLiteral("Welcome"), int(150 * s), true,
                        Qt::white);
        drawCentredText(p, QRectF(0, h * 0.6, w, h * 0.16), QStringLiteral("Enjoy the event"), int(54 * s),
                        false, QColor(255, 220, 120));
    } else {
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::white);
        p.drawPath(starPath(QPointF(w / 2, h / 2), 200 * s, 80 * s, 5, 0.0));
    }
    return image;
}

QImage MakeSponsorCard(QSize size, bool drawText) {
    QImage image(size, QImage::Format_RGB32);
    const double w = size.width(), h = size.height(), s = w / 1280.0;
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient bg(0, 0, 0, h);
    bg.setColorAt(0, QColor(250, 250, 245));
    bg.setColorAt(1, QColor(215, 225, 235));
    p.fillRect(image.rect(), bg);

    // A made-up logo: a ring around a four-pointed star.
    const QPointF logo(drawText ? w * 0.25 : w / 2, h / 2);
    p.setPen(QPen(QColor(230, 120, 20), 30 * s));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(logo, 150 * s, 150 * s);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(20, 110, 90));
    // An eighth of a turn points the four tips along the diagonals. They end at 115 * s, inside
    // the ring's inner edge at 135 * s.
    p.drawPath(starPath(logo, 115 * s, 35 * s, 4, std::numbers::pi / 4));
    p.fillRect(QRectF(0, h - 70 * s, w, 70 * s), QColor(20, 70, 160));
    if (drawText) {
        drawCentredText(p, QRectF(w * 0.42, h * 0.28, w * 0.55, h * 0.24), QStringLiteral("Our Sponsor"),
                        int(96 * s), true, QColor(20, 40, 90));
        drawCentredText(p, QRectF(w * 0.42, h * 0.52, w * 0.55, h * 0.14),
                        QStringLiteral("Thank you for your support"), int(38 * s), false,
                        QColor(70, 80, 100));
    }
    return image;
}

} // namespace velmora
