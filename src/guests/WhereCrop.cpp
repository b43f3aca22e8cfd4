#include "guests/WhereCrop.h"

#include <QBuffer>
#include <QPainter>
#include <cmath>

namespace velmora {

namespace {

// Cells shown each way around the photo's: enough for a guest to find the spot on the wall.
constexpr int CellsAcross = 3;
constexpr int CellsDown = 2;

} // namespace

QByteArray WhereJpeg(const QImage& mosaic, const QRect& cell) {
    if (mosaic.isNull() || cell.isEmpty() || !mosaic.rect().contains(cell)) return {};
    QRect area = cell.adjusted(-CellsAcross * cell.width(), -CellsDown * cell.height(),
                               CellsAcross * cell.width(), CellsDown * cell.height());
    // Moved inside the picture rather than cut, so a corner cell shows as many neighbours.
    area.moveLeft(std::clamp(area.left(), 0, std::max(0, mosaic.width() - area.width())));
    area.moveTop(std::clamp(area.top(), 0, std::max(0, mosaic.height() - area.height())));
    area = area.intersected(mosaic.rect());

    const double scale = double(WhereMaxSide) / std::max(area.width(), area.height());
    const QSize size(std::max(1, int(std::lround(area.width() * scale))),
                     std::max(1, int(std::lround(area.height() * scale))));
    QImage out = mosaic.copy(area)
                     .convertToFormat(QImage::Format_RGB32)
                     .scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    const QRectF mark((cell.left() - area.left()) * scale, (cell.top() - area.top()) * scale,
                      cell.width() * scale, cell.height() * scale);
    QPainter painter(&out);
    painter.setRenderHint(QPainter::Antialiasing);
    // Yellow on black shows on any photo.
    painter.setPen(QPen(Qt::black, 7));
    painter.drawRect(mark.adjusted(-3, -3, 3, 3));
    painter.setPen(QPen(QColor(255, 221, 0), 4));
    painter.drawRect(mark.adjusted(-3, -3, 3, 3));
    painter.end();

    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!out.save(&buffer, "JPG", 80)) return {};
    return bytes;
}

} // namespace velmora
