#pragma once
// Small MP4 videos turned by their display matrix, as a phone stores a video shot upright. The
// picture has four coloured quarters, red top left, green top right, blue bottom left and white
// bottom right, so its corners tell how it came out: "RG/BW" is the stored picture as it is.

#include <QColor>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QSize>
#include <QStandardPaths>
#include <QString>
#include <QtEndian>
#include <array>
#include <climits>

namespace turned {

// FFmpeg's display matrix, its rotation and scale part: source pixel (p, q) is shown at
// (a p + c q, b p + d q), in whole units.
struct Matrix {
    int a = 1, b = 0, c = 0, d = 1;
};

inline QString ffmpeg() {
    return QStandardPaths::findExecutable(QStringLiteral("ffmpeg"));
}

// The quartered picture, stored size, seconds long at 25 fps; error holds ffmpeg's complaint.
inline bool Make(const QString& path, QSize size, double seconds, QString* error) {
    const int w = size.width() / 2, h = size.height() / 2;
    const QString graph = QStringLiteral("color=c=red:s=%1x%2:r=25:d=%3,"
                                         "drawbox=x=%4:y=0:w=%4:h=%5:c=lime:t=fill,"
                                         "drawbox=x=0:y=%5:w=%4:h=%5:c=blue:t=fill,"
                                         "drawbox=x=%4:y=%5:w=%4:h=%5:c=white:t=fill")
                              .arg(size.width())
                              .arg(size.height())
                              .arg(seconds)
                              .arg(w)
                              .arg(h);
    QProcess p;
    p.start(ffmpeg(), {"-v", "error", "-y", "-f", "lavfi", "-i", graph, "-c:v", "mpeg4", "-q:v", "2",
                       "-pix_fmt", "yuv420p", path});
    if (!p.waitForFinished(60000) || p.exitCode() != 0) {
        *error = QString::fromLocal8Bit(p.readAllStandardError());
        return false;
    }
    return true;
}

// Writes matrix into the first track header of an MP4, where the demuxer finds the display matrix.
inline bool SetMatrix(const QString& path, Matrix m) {
    QFile file(path);
    if (!file.open(QIODevice::ReadWrite)) return false;
    QByteArray bytes = file.readAll();
    const qsizetype at = bytes.indexOf("tkhd");
    if (at < 0) return false;
    const bool wide = bytes.at(at + 4) == 1; // version 1: 64-bit times
    const qsizetype matrix = at + 4 + 4 + (wide ? 32 : 20) + 16;
    const std::array<qint32, 9> values{m.a * 65536, m.b * 65536, 0, m.c * 65536, m.d * 65536,
                                       0,           0,           0, 1 << 30};
    for (int i = 0; i < 9; ++i)
        qToBigEndian(values[i], bytes.data() + matrix + 4 * i);
    file.seek(0);
    return file.write(bytes) == bytes.size();
}

// R, G, B or W for the quarter colour nearest to colour.
inline char Quarter(QColor colour) {
    const std::array<std::pair<char, QColor>, 4> quarters{
        {{'R', Qt::red}, {'G', Qt::green}, {'B', Qt::blue}, {'W', Qt::white}}};
    char best = '?';
    int nearest = INT_MAX;
    for (const auto& [name, q] : quarters) {
        const int distance =
            qAbs(colour.red() - q.red()) + qAbs(colour.green() - q.green()) + qAbs(colour.blue() - q.blue());
        if (distance < nearest) {
            nearest = distance;
            best = name;
        }
    }
    return best;
}

// The four corners, top left and right, then bottom left and right: "RG/BW" for the stored picture.
inline QString Corners(const QImage& picture) {
    if (picture.isNull()) return QStringLiteral("null");
    const int x = picture.width() / 8, y = picture.height() / 8;
    const int r = picture.width() - 1 - x, b = picture.height() - 1 - y;
    QString out;
    out += QLatin1Char(Quarter(picture.pixelColor(x, y)));
    out += QLatin1Char(Quarter(picture.pixelColor(r, y)));
    out += QLatin1Char('/');
    out += QLatin1Char(Quarter(picture.pixelColor(x, b)));
    out += QLatin1Char(Quarter(picture.pixelColor(r, b)));
    return out;
}

} // namespace turned
