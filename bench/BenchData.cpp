/*
 * Fills a folder with generated JPEG photos, each fixed by its size and number, so photos written
 * once serve later runs. EnsurePhotos first lists the missing numbers, then worker threads draw
 * each one with SyntheticPhoto, using the photo number as seed. The workers share just an atomic
 * failure count, which is read after the blocking map has returned.
 */
#include "BenchData.h"

#include <QDir>
#include <QFileInfo>
#include <QtConcurrent/QtConcurrentMap>
#include <cmath>
#include <vector>

namespace velmora::bench {

QImage SyntheticPhoto(int width, int height, int seed) {
    QImage img(width, height, QImage::Format_RGB888);
    uint32_t s = uint32_t(seed) * 2654435761u + 1;
    auto next = [&] { return (s = s * 1664525u + 1013904223u) >> 24; };
    const int r0 = int(next()), g0 = int(next()), b0 = int(next());
    const double fx = 2 + next() % 7, fy = 2 + next() % 5;
    for (int y = 0; y < height; ++y) {
        uchar* row = img.scanLine(y);
        const double v = double(y) / height;
        for (int x = 0; x < width; ++x) {
            const double u = double(x) / width;
            const int wave = int(40 * std::sin(fx * u * 6.283 + fy * v * 3.1) * std::cos(fy * v * 6.283));
            // The product wraps as unsigned and its top four bits give 0 to 15, so the noise runs
            // from -8 to 7.
            const int noise = int((x * 7 + y * 13 + seed) * 2654435761u >> 28) - 8;
            row[3 * x] = uchar(std::clamp(r0 / 2 + int(100 * u) + wave + noise, 0, 255));
            row[3 * x + 1] = uchar(std::clamp(g0 / 2 + int(100 * v) - wave + noise, 0, 255));
            row[3 * x + 2] = uchar(std::clamp(b0 / 2 + int(60 * (u + v)) + noise, 0, 255));
        }
    }
    return img;
}

bool EnsurePhotos(const QString& folder, int count, int width, int height, QString* error) {
    QDir().mkpath(folder);
    std::vector<int> missing;
    for (int i = 1; i <= count; ++i)
        if (!QFileInfo::exists(
                QDir(folder).filePath(QStringLiteral("photo_%1.jpg").arg(i, 4, 10, QLatin1Char('0')))))
            missing.push_back(i);
    std::atomic<int> failed{0};
    QtConcurrent::blockingMap(missing, [&](int i) {
        const QString path =
            QDir(folder).filePath(QStringLiteral("photo_%1.jpg").arg(i, 4, 10, QLatin1Char('0')));
        // The final name appears only after a complete save, so an interrupted write is not taken
        // for a finished photo next time. The format is named because the ".part" suffix says
        // nothing about it.
        if (!SyntheticPhoto(width, height, i).save(path + ".part", "JPG", 88) ||
            !QFile::rename(path + ".part", path))
            ++failed;
    });
    if (failed > 0 && error)
        *error = QStringLiteral("%1 photos could not be written in %2").arg(failed.load()).arg(folder);
    return failed == 0;
}

} // namespace velmora::bench
