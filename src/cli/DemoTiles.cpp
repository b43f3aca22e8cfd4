/*
 * Turns a tile index into a finished picture. DemoTileLookFor derives the mean colour, style and
 * orientation from the index alone, and MakeDemoTile then runs the chosen style on a Canvas in two
 * stages: a fill that writes pixels directly, then a paint stage using QPainter. Both stages draw
 * from one generator seeded by the index, so a tile does not depend on which others were made
 * before it. Vignette, grain and finally the mean colour correction finish the image.
 */
#include "cli/DemoTiles.h"

#include "cli/DemoPaint.h"
#include "cli/DemoRandom.h"

#include <QLinearGradient>
#include <QPainter>
#include <QRadialGradient>
#include <algorithm>
#include <cmath>

namespace velmora {

namespace {

const QColor White(255, 255, 255);

QColor withAlpha(QColor c, int alpha) {
    c.setAlpha(alpha);
    return c;
}

// Everything a style needs: the canvas, its size, a scale against the 480-pixel tile, colours.
struct Canvas {
    // The references are borrowed from MakeDemoTile and live only for one stage. During the fill
    // stage p is a painter that was never opened, so fills must write through image, while paint
    // functions must draw through p.
    QImage& image;
    QPainter& p;
    double w, h, s;
    QColor base;
    DemoRandom& rng;
};

void verticalGradient(Canvas& c, double y0, double y1, const QColor& top, const QColor& bottom) {
    QLinearGradient g(0, y0, 0, y1);
    g.setColorAt(0, top);
    g.setColorAt(1, bottom);
    c.p.fillRect(QRectF(0, y0, c.w, y1 - y0), g);
}

void clouds(Canvas& c, double maxY, const QColor& colour) {
    // Gives 2 to 6 clusters of 4 to 9 overlapping flattened puffs; their partial alpha makes the
    // cloud denser where they overlap.
    const int clusters = 2 + c.rng.below(5);
    for (int i = 0; i < clusters; ++i) {
        const QPointF at(c.rng.range(0, c.w), c.rng.range(0, maxY));
        const int puffs = 4 + c.rng.below(6);
        for (int k = 0; k < puffs; ++k) {
            const double rx = c.rng.range(25, 70) * c.s;
            SoftBlob(c.p, at + QPointF(c.rng.range(-70, 70) * c.s, c.rng.range(-15, 15) * c.s), rx,
                     rx * c.rng.range(0.45, 0.7), withAlpha(colour, 90 + c.rng.below(110)));
        }
    }
}

void noiseFill(Canvas& c, const QColor& dark, const QColor& light, double cell, int octaves, double rings) {
    const int w = c.image.width(), h = c.image.height();
    const std::vector<float> n = FractalNoise(w, h, cell * c.s, octaves, c.rng);
    for (int y = 0; y < h; ++y) {
        auto* row = reinterpret_cast<QRgb*>(c.image.scanLine(y));
        const float* nr = &n[std::size_t(y) * w];
        for (int x = 0; x < w; ++x) {
            double t = nr[x];
            // The sine folds the smooth noise into bands: rings = 28 gives about 4.5 light-dark
            // cycles over the full noise range. The x term makes the bands drift sideways, and
            // dividing by s keeps that drift the same across tile sizes.
            if (rings > 0) t = 0.5 + 0.5 * std::sin(t * rings + x * 0.01 / c.s);
            row[x] = qRgb(dark.red() + int((light.red() - dark.red()) * t),
                          dark.green() + int((light.green() - dark.green()) * t),
                          dark.blue() + int((light.blue() - dark.blue()) * t));
        }
    }
}

void sky(Canvas& c) {
    verticalGradient(c, 0, c.h, Shade(c.base, -12, 1.2, 0.7), Mix(c.base, White, 0.45));
    // About one tile in three gets a disc. The draws for its position happen only then, so the
    // clouds after it also differ.
    if (c.rng.below(3) == 0)
        SoftBlob(c.p, QPointF(c.rng.range(0, c.w), c.rng.range(0, c.h * 0.4)), 40 * c.s, 40 * c.s,
                 withAlpha(Mix(c.base, White, 0.9), 220));
    clouds(c, c.h * 0.9, Mix(c.base, White, 0.8));
}

void field(Canvas& c) {
    const double horizon = c.h * c.rng.range(0.3, 0.5);
    verticalGradient(c, 0, horizon, Shade(c.base, 180, 0.5, 1.1), Mix(Shade(c.base, 180, 0.3), White, 0.5));
    clouds(c, horizon * 0.7, White);
    verticalGradient(c, horizon, c.h, Shade(c.base, 0, 0.9, 0.8), Shade(c.base, 8, 1.1, 1.0));
    const QPointF vanish(c.rng.range(0.2, 0.8) * c.w, horizon);
    c.p.setPen(QPen(Shade(c.base, 0, 1.1, 0.6), 3 * c.s));
    // The 61 lines fan out from the horizon to points 40 * s apart on the bottom edge. They run
    // far beyond both sides, from -960 to 1440 on a 480-pixel tile, so that the outer parts of the
    // field are lined too.
    for (int i = -30; i <= 30; ++i)
        c.p.drawLine(vanish, QPointF(c.w / 2 + i * 40 * c.s, c.h));
    if (c.rng.below(2) == 0)
        SoftBlob(c.p, QPointF(c.rng.range(0, c.w), horizon - 20 * c.s), 30 * c.s, 35 * c.s,
                 Shade(c.base, 30, 1.0, 0.35));
}

void sunset(Canvas& c) {
    const double horizon = c.h * c.rng.range(0.55, 0.75);
    QLinearGradient g(0, 0, 0, horizon);
    g.setColorAt(0, Shade(c.base, -35, 1.1, 0.4));
    g.setColorAt(0.6, c.base);
    g.setColorAt(1, Mix(Shade(c.base, 25, 1.2, 1.3), QColor(255, 230, 120), 0.5));
    // Only the area down to just below the horizon is filled here; the two ridges cover the
    // ground, the nearer one lower and darker.
    c.p.fillRect(QRectF(0, 0, c.w, horizon + 2), g);
    const QPointF sun(c.rng.range(0.25, 0.75) * c.w, horizon - c.rng.range(0, 40) * c.s);
    SoftBlob(c.p, sun, 160 * c.s, 110 * c.s, withAlpha(Mix(c.base, QColor(255, 220, 120), 0.6), 120));
    SoftBlob(c.p, sun, 32 * c.s, 32 * c.s, Mix(c.base, QColor(255, 250, 220), 0.85));
    c.p.setPen(Qt::NoPen);
    c.p.setBrush(Shade(c.base, -20, 1.0, 0.45));
    c.p.drawPath(Ridge(c.w, c.h, horizon - 10 * c.s, 30 * c.s, 0.6, c.rng));
    c.p.setBrush(Shade(c.base, -20, 1.0, 0.15));
    c.p.drawPath(Ridge(c.w, c.h, horizon + 30 * c.s, 25 * c.s, 0.8, c.rng));
}

void portrait(Canvas& c) {
    QRadialGradient bg(QPointF(c.w * c.rng.range(0.2, 0.8), c.h * 0.3), std::max(c.w, c.h));
    bg.setColorAt(0, Shade(c.base, 30, 0.8, 1.2));
    bg.setColorAt(1, Shade(c.base, 50, 1.0, 0.6));
    c.p.fillRect(QRectF(0, 0, c.w, c.h), bg);
    for (int i = 0; i < 6; ++i)
        SoftBlob(c.p, QPointF(c.rng.range(0, c.w), c.rng.range(0, c.h)), 60 * c.s, 60 * c.s,
                 withAlpha(Shade(c.base, c.rng.range(-60, 60), 1.0, 1.3), 80));
    const double cx = c.w * c.rng.range(0.4, 0.6);
    // Based on the shorter side, so the head fits both orientations.
    const double headR = std::min(c.w, c.h) * c.rng.range(0.16, 0.21);
    const QColor skin = Mix(QColor(222, 170, 138), c.base, 0.3);
    const QColor cloth = Shade(c.base, 160, 1.0, 0.8);
    // The order matters, as each blob covers part of the one before: shoulders, neck, hair, face,
    // highlight. The hair is larger than the face and centred higher, so it shows mainly on top:
    // at 480 by 360 with headR 72 it rises about 32 pixels above the face but reaches only 4 below
    // it.
    SoftBlob(c.p, QPointF(cx, c.h * 1.02), c.w * 0.42, c.h * 0.36, cloth);
    SoftBlob(c.p, QPointF(cx, c.h * 0.68), headR * 0.55, headR * 0.9, skin.darker(115));
    SoftBlob(c.p, QPointF(cx, c.h * 0.42), headR * 1.25, headR * 1.55, Shade(c.base, 10, 0.6, 0.35));
    SoftBlob(c.p, QPointF(cx, c.h * 0.46), headR, headR * 1.3, skin);
    SoftBlob(c.p, QPointF(cx - headR * 0.25, c.h * 0.4), headR * 0.5, headR * 0.5,
             withAlpha(skin.lighter(115), 160));
}

void textureFill(Canvas& c) {
    const bool wood = c.rng.below(2) == 0;
    // Wood uses large noise cells folded into bands; the other variant uses smaller cells and no
    // bands.
    noiseFill(c, Shade(c.base, -10, 1.1, 0.5), Shade(c.base, 10, 0.8, 1.35), wood ? 200 : 90, 5,
              wood ? 28.0 : 0.0);
}

void stripes(Canvas& c) {
    c.p.fillRect(QRectF(0, 0, c.w, c.h), c.base.darker(140));
    c.p.save();
    c.p.translate(c.w / 2, c.h / 2);
    c.p.rotate(c.rng.range(-60, 60));
    const double width = c.rng.range(12, 40) * c.s;
    const QColor tones[3] = {c.base.lighter(140), Shade(c.base, 25, 1.0, 1.1), c.base.darker(170)};
    // Width plus height exceeds the half diagonal, so the bars cover the corners at any rotation:
    // 840 against 300 for a 480 by 360 tile.
    const double reach = c.w + c.h;
    int k = 0;
    for (double x = -reach; x < reach; x += width, ++k) {
        QLinearGradient g(x, 0, x + width, 0);
        g.setColorAt(0, tones[k % 3]);
        g.setColorAt(1, tones[k % 3].darker(125));
        // Each bar fills 60 to 100% of its pitch, and the dark background shows in the gaps.
        c.p.fillRect(QRectF(x, -reach, width * c.rng.range(0.6, 1.0), 2 * reach), g);
    }
    c.p.restore();
}

void bokeh(Canvas& c) {
    verticalGradient(c, 0, c.h, Shade(c.base, 0, 1.0, 0.25), Shade(c.base, 20, 1.0, 0.45));
    const int n = 25 + c.rng.below(35);
    for (int i = 0; i < n; ++i) {
        const double r = c.rng.range(10, 55) * c.s;
        const QPointF at(c.rng.range(0, c.w), c.rng.range(0, c.h));
        const QColor col = Shade(c.base, c.rng.range(-45, 45), 0.9, 1.6);
        const int a = 60 + c.rng.below(120);
        QRadialGradient g(at, r);
        // The disc is stronger near its rim than at its centre, like an out-of-focus light: a =
        // 120 gives alpha 80 in the middle, 120 at 85% of the radius and 0 at the edge.
        g.setColorAt(0, withAlpha(col, a * 2 / 3));
        g.setColorAt(0.85, withAlpha(col, a));
        g.setColorAt(1, withAlpha(col, 0));
        c.p.setPen(Qt::NoPen);
        c.p.setBrush(g);
        c.p.drawEllipse(at, r, r);
    }
}

void grainFill(Canvas& c) {
    noiseFill(c, Shade(c.base, -25, 1.0, 0.6), Shade(c.base, 25, 1.0, 1.3), 140, 3, 0.0);
    AddGrain(c.image, 28, c.rng);
}

void sea(Canvas& c) {
    const double horizon = c.h * c.rng.range(0.35, 0.55);
    verticalGradient(c, 0, horizon, Mix(Shade(c.base, -20, 0.8, 1.0), White, 0.2), Mix(c.base, White, 0.6));
    clouds(c, horizon * 0.8, White);
    verticalGradient(c, horizon, c.h, Shade(c.base, 10, 1.1, 0.9), Shade(c.base, 10, 1.2, 0.45));
    const QColor glint = Mix(c.base, White, 0.7);
    for (int i = 0; i < 220; ++i) {
        const double y = c.rng.range(horizon, c.h);
        // Runs from 0 at the horizon to 1 at the bottom edge. Dashes lengthen from 6 to 46 and
        // thicken from 1 to 3, all times s, to suggest distance.
        const double depth = (y - horizon) / (c.h - horizon);
        const double len = (6 + 40 * depth) * c.s;
        // Starting up to one length left of the tile lets dashes be cut by the left edge as they
        // are by the right.
        const double x = c.rng.range(-len, c.w);
        c.p.setPen(QPen(withAlpha(glint, 60 + c.rng.below(120)), (1 + 2 * depth) * c.s));
        c.p.drawLine(QPointF(x, y), QPointF(x + len, y));
    }
}

void mountains(Canvas& c) {
    verticalGradient(c, 0, c.h, Mix(Shade(c.base, 200, 0.4), White, 0.5), Mix(c.base, White, 0.7));
    const int layers = 3 + c.rng.below(2);
    c.p.setPen(Qt::NoPen);
    for (int i = 0; i < layers; ++i) {
        // Layers go from far to near: t rises to 1, moving from a pale haze to the dark tone,
        // while each ridge sits 17% of the height lower and is less tall than the one behind.
        const double t = double(i + 1) / layers;
        c.p.setBrush(Mix(Mix(c.base, White, 0.55), Shade(c.base, 0, 1.1, 0.45), t));
        c.p.drawPath(Ridge(c.w, c.h, c.h * (0.3 + 0.17 * i), (70 - 10 * i) * c.s, 0.7, c.rng));
    }
}

void city(Canvas& c) {
    verticalGradient(c, 0, c.h, Shade(c.base, 180, 0.5, 0.6), Shade(c.base, 150, 0.4, 1.0));
    double x = -10 * c.s;
    while (x < c.w) {
        const double bw = c.rng.range(40, 110) * c.s;
        const double top = c.h * c.rng.range(0.15, 0.6);
        const QColor wall = Shade(c.base, c.rng.range(-15, 15), 0.8, c.rng.range(0.4, 0.9));
        c.p.fillRect(QRectF(x, top, bw, c.h - top), wall);
        const QColor lit = Mix(c.base, QColor(255, 230, 150), 0.6);
        // Both limits stop short of the wall's end so that a whole window fits: one 7 * s wide
        // starting before x + bw - 10 * s ends at least 3 * s inside the wall.
        for (double wy = top + 8 * c.s; wy < c.h - 12 * c.s; wy += 16 * c.s)
            for (double wx = x + 6 * c.s; wx < x + bw - 10 * c.s; wx += 14 * c.s)
                c.p.fillRect(QRectF(wx, wy, 7 * c.s, 9 * c.s), c.rng.below(3) == 0 ? lit : wall.darker(140));
        x += bw + c.rng.range(0, 8) * c.s;
    }
}

void meadowFill(Canvas& c) {
    noiseFill(c, Shade(c.base, 0, 1.0, 0.55), Shade(c.base, 15, 0.9, 1.1), 60, 4, 0.0);
}

void meadow(Canvas& c) {
    const double horizon = c.h * c.rng.range(0.15, 0.35);
    // Covers only the sky; below the horizon the noise from meadowFill remains as grass under the
    // flowers.
    verticalGradient(c, 0, horizon, Mix(Shade(c.base, 180, 0.4), White, 0.5), White);
    const QColor petals[2] = {Shade(c.base, 150, 1.2, 1.4), Mix(c.base, White, 0.85)};
    for (int i = 0; i < 260; ++i) {
        const double y = c.rng.range(horizon, c.h);
        const double depth = (y - horizon) / (c.h - horizon);
        const double r = (2 + 9 * depth) * c.s;
        SoftBlob(c.p, QPointF(c.rng.range(0, c.w), y), r, r * 0.8, petals[c.rng.below(2)]);
    }
}

// Fills the unused stage of a style so that both pointers can be called without a null check.
void nothing(Canvas&) {}

// Pixel fills run before the painter opens; the painter then draws on top.
struct Style {
    void (*fill)(Canvas&);
    void (*paint)(Canvas&);
};
// Indexed by DemoTileLook::style, so reordering rows changes which tiles get which style.
// DemoTileStyles has to equal the number of rows: a larger value would leave null pointers at the
// end that MakeDemoTile would call.
constexpr Style Styles[DemoTileStyles] = {{nothing, sky},       {nothing, field},       {nothing, sunset},
                                          {nothing, portrait},  {textureFill, nothing}, {nothing, stripes},
                                          {nothing, bokeh},     {grainFill, nothing},   {nothing, sea},
                                          {nothing, mountains}, {nothing, city},        {meadowFill, meadow}};

} // namespace

DemoTileLook DemoTileLookFor(int index) {
    // Halton(0) is 0 in every base, so counting starts at 1. Bases 2, 3 and 5 spread luma, hue and
    // saturation without locking them together; the first lumas are 129, 67.5 and 190.5.
    const int n = index + 1;
    const double luma = 6 + 246 * Halton(n, 2);
    const double hue = Halton(n, 3);
    const double saturation = Halton(n, 5);
    // Pure hue minus its own luma gives a direction of zero brightness; go along it as far as
    // the colour cube allows, scaled by the saturation.
    const QColor pure = QColor::fromHsvF(float(hue), 1.0f, 1.0f);
    const double p[3] = {double(pure.red()), double(pure.green()), double(pure.blue())};
    const double pl = 0.299 * p[0] + 0.587 * p[1] + 0.114 * p[2];
    // Ends up as the largest step that keeps all channels within 0..255. For index 0 luma is 129,
    // hue 1/3 is pure green and saturation 0.2; red and blue limit reach to 129 / 149.685, about
    // 0.862, and the colour becomes (103, 147, 103), whose luma is still about 129.
    double reach = 1e9;
    for (double v : p) {
        const double d = v - pl;
        if (d > 1e-9)
            reach = std::min(reach, (255 - luma) / d);
        else if (d < -1e-9)
            reach = std::min(reach, luma / -d);
    }
    double rgb[3];
    for (int i = 0; i < 3; ++i)
        rgb[i] = std::clamp(std::nearbyint(luma + saturation * reach * (p[i] - pl)), 0.0, 255.0);

    DemoTileLook look;
    look.meanColour = QColor(int(rgb[0]), int(rgb[1]), int(rgb[2]));
    // The offset keeps a style from always meeting the same half of the brightness range.
    look.style = (index + index / DemoTileStyles) % DemoTileStyles;
    look.portrait = index % 6 == 5;
    return look;
}

QImage MakeDemoTile(int index, QSize landscapeSize) {
    const DemoTileLook look = DemoTileLookFor(index);
    const QSize size = look.portrait ? landscapeSize.transposed() : landscapeSize;
    QImage image(size, QImage::Format_RGB32);
    // Gives each pixel a defined value, since a style may not cover the whole tile.
    image.fill(look.meanColour);
    DemoRandom rng(0x5EED0000ull + std::uint64_t(index) * 7919u);
    // Scaling by the longer side gives a tile and its transposed portrait the same detail size.
    const double w = size.width(), h = size.height(), scale = std::max(w, h) / 480.0;
    const Style& style = Styles[look.style];
    {
        // Left unopened on purpose: fills write to the scan lines, and the real painter opens only
        // once they are done.
        QPainter none;
        Canvas c{image, none, w, h, scale, look.meanColour, rng};
        style.fill(c);
    }
    {
        // The inner scope closes this painter before the passes below touch the pixels directly.
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        Canvas c{image, p, w, h, scale, look.meanColour, rng};
        style.paint(c);
    }
    Vignette(image, 0.35);
    AddGrain(image, 5, rng);
    // Has to come last, because the style, the vignette and the grain all move the mean away from
    // the colour the look promises.
    SetMeanColour(image, look.meanColour);
    return image;
}

} // namespace velmora
