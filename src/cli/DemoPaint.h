#pragma once
// Drawing helpers shared by the demo tiles and the demo pictures. Pixel passes work on
// Format_RGB32 or Format_ARGB32 rows.

#include "cli/DemoRandom.h"

#include <QColor>
#include <QImage>
#include <QPainterPath>
#include <QPointF>
#include <vector>

class QPainter;

namespace velmora {

QColor Mix(const QColor& a, const QColor& b, double t);
// Turns the hue by degrees and scales saturation and value (results clamped).
QColor Shade(const QColor& c, double degrees, double saturation = 1.0, double value = 1.0);

// Smooth fractal value noise in [0, 1], width * height values row by row. cellSize is the
// lattice spacing of the coarsest octave in pixels.
std::vector<float> FractalNoise(int width, int height, double cellSize, int octaves, DemoRandom& rng);

// A blob whose colour fades out towards its edge.
void SoftBlob(QPainter& p, QPointF centre, double rx, double ry, const QColor& colour);
// A ridge line across the width, closed along the bottom edge; roughness 0..1.
QPainterPath Ridge(double width, double bottom, double baseY, double amplitude, double roughness,
                   DemoRandom& rng);

void AddGrain(QImage& image, int amount, DemoRandom& rng);
void Vignette(QImage& image, double strength);
// Moves the mean colour to target, flattening contrast near black and white so that it fits.
void SetMeanColour(QImage& image, const QColor& target);
QColor MeanColour(const QImage& image);

} // namespace velmora
