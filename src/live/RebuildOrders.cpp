#include "RebuildOrders.h"

#include <cmath>

namespace velmora {

std::vector<BlockCell> BlockCells(QPoint origin, int n, int rows, QSize startSize) {
    std::vector<BlockCell> cells;
    if (n < 1) return cells;
    auto round = [](double v) { return int(std::nearbyint(v)); };
    const double w = double(startSize.width()) / n;
    const double h = double(startSize.height()) / n;
    const QSize size(round(w), round(h));
    for (int p = 1; p <= n; ++p)
        for (int q = 1; q <= n; ++q)
            cells.push_back({(origin.y() + q) + rows * (origin.x() + p - 1),
                             QRect(QPoint(round((p - 1) * w), round((q - 1) * h)), size)});
    return cells;
}

BlockPick NextRebuildBlock(const std::vector<QPoint>& order, int& pos,
                           const std::function<bool(QPoint)>& usable) {
    BlockPick pick;
    const int count = int(order.size());
    for (int tried = 0; tried < count; ++tried) {
        if (pos < 0 || pos >= count) pos = 0;
        const QPoint origin = order[std::size_t(pos)];
        if (++pos >= count) {
            pos = 0;
            pick.roundCompleted = true;
        }
        if (!usable || usable(origin)) {
            pick.found = true;
            pick.origin = origin;
            return pick;
        }
    }
    return pick;
}

CellPick NextRebuildCell(int& cursor, int count) {
    CellPick pick;
    if (count < 1) return pick;
    if (++cursor > count) {
        cursor = 1;
        pick.roundCompleted = true;
    }
    pick.entry = cursor;
    return pick;
}

int CutToSourceShape(QImage& layer, const QImage& mask, QRect maskRect, QColor background) {
    if (layer.isNull() || maskRect.width() < 1 || maskRect.height() < 1) return 0;
    layer = layer.convertToFormat(QImage::Format_ARGB32);
    const QImage m = mask.convertToFormat(QImage::Format_ARGB32);
    const int w = layer.width(), h = layer.height();
    const QRgb bg = background.rgb() & 0x00FFFFFF;
    // Nearest-pixel column of the mask for every layer column, once.
    std::vector<int> mx(static_cast<std::size_t>(w));
    for (int x = 0; x < w; ++x)
        mx[std::size_t(x)] = maskRect.x() + int(qint64(x) * maskRect.width() / w);
    int opaque = 0;
    for (int y = 0; y < h; ++y) {
        const int my = maskRect.y() + int(qint64(y) * maskRect.height() / h);
        const bool rowInside = my >= 0 && my < m.height();
        const auto* maskRow = rowInside ? reinterpret_cast<const QRgb*>(m.constScanLine(my)) : nullptr;
        auto* out = reinterpret_cast<QRgb*>(layer.scanLine(y));
        for (int x = 0; x < w; ++x) {
            const int c = mx[std::size_t(x)];
            // Outside the source there is nothing to show.
            const QRgb v = maskRow && c >= 0 && c < m.width() ? maskRow[c] : 0u;
            if (v == 0xFFFFFFFFu)
                ++opaque;
            else
                out[x] = bg | (QRgb(qRed(v)) << 24);
        }
    }
    return opaque;
}

int ChooseFlyOutEntry(int count, const std::function<bool(int)>& usable,
                      const std::function<int(int)>& random, int tries) {
    if (count < 1) return 0;
    for (int i = 0; i < tries; ++i) {
        const int k = 1 + random(count);
        if (usable(k)) return k;
    }
    const int start = random(count);
    for (int i = 0; i < count; ++i) {
        const int k = 1 + (start + i) % count;
        if (usable(k)) return k;
    }
    return 0;
}

QString RoundPictureName(const QString& folder, QTime time) {
    return QStringLiteral("%1/Velmora_%2_%3.jpg")
        .arg(folder)
        .arg(time.hour(), 2, 10, QLatin1Char('0'))
        .arg(time.minute(), 2, 10, QLatin1Char('0'));
}

} // namespace velmora
