/*
 * Reads how a stream wants its pictures turned and applies that turn to 32-bit images.
 * StreamOrientation finds the display matrix or the tag, FromDisplayMatrix splits a matrix into a
 * quarter turn and an optional flip, and Oriented moves the pixels. Input that cannot be
 * understood gives the default orientation, which leaves pictures as they are.
 */
#include "media/VideoOrientation.h"

#include <QByteArray>
#include <algorithm>
#include <cmath>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/dict.h>
#include <libavutil/display.h>
}

namespace velmora::player {

Orientation Orientation::clockwise(double degrees) {
    if (!std::isfinite(degrees)) return {};
    // The added 4 brings negative turns into 0 to 3: -90 gives -1, then 3. 350 rounds to 4
    // quarters and becomes 0.
    const int quarters = int((std::lround(std::fmod(degrees, 360.0) / 90.0) % 4 + 4) % 4);
    switch (quarters) {
    case 1:
        return {0, 1, -1, 0};
    case 2:
        return {-1, 0, 0, -1};
    case 3:
        return {0, -1, 1, 0};
    default:
        return {};
    }
}

Orientation Orientation::mirrored() const {
    // Only the entries that feed the shown x change sign; the shown rows stay where they are.
    return {-xx, xy, -yx, yy};
}

Orientation FromDisplayMatrix(const int32_t* matrix) {
    if (!matrix) return {};
    // A negative determinant is a turn followed by a flip of the shown picture's columns: the
    // turn is read from the matrix with that flip undone.
    const double determinant = double(matrix[0]) * matrix[4] - double(matrix[1]) * matrix[3];
    // A matrix that squashes the picture to a line or a point holds no turn to read.
    if (determinant == 0) return {};
    const bool flipped = determinant < 0;
    int32_t turn[9];
    std::copy(matrix, matrix + 9, turn);
    // Entries 0, 3 and 6 make up the shown x. INT32_MIN has no positive counterpart, so it becomes
    // INT32_MAX instead of overflowing.
    if (flipped)
        for (int i : {0, 3, 6})
            turn[i] = turn[i] == INT32_MIN ? INT32_MAX : -turn[i];
    const double counterclockwise = av_display_rotation_get(turn);
    if (!std::isfinite(counterclockwise)) return {};
    // The angle's sign is turned round for clockwise(): 90 counterclockwise becomes -90, which is
    // three quarters clockwise.
    const Orientation o = Orientation::clockwise(-counterclockwise);
    return flipped ? o.mirrored() : o;
}

Orientation StreamOrientation(const AVStream* stream) {
    if (!stream) return {};
    constexpr size_t MatrixBytes = 9 * sizeof(int32_t);
#if LIBAVCODEC_VERSION_INT >= AV_VERSION_INT(60, 30, 100)
    const AVPacketSideData* side = av_packet_side_data_get(
        stream->codecpar->coded_side_data, stream->codecpar->nb_coded_side_data, AV_PKT_DATA_DISPLAYMATRIX);
    // Side data too short for nine numbers is not read, and the tag gets its chance.
    if (side && side->size >= MatrixBytes)
        return FromDisplayMatrix(reinterpret_cast<const int32_t*>(side->data));
#else
    size_t size = 0;
    const uint8_t* matrix = av_stream_get_side_data(stream, AV_PKT_DATA_DISPLAYMATRIX, &size);
    if (matrix && size >= MatrixBytes) return FromDisplayMatrix(reinterpret_cast<const int32_t*>(matrix));
#endif
    if (const AVDictionaryEntry* tag = av_dict_get(stream->metadata, "rotate", nullptr, 0)) {
        bool ok = false;
        const double degrees = QByteArray(tag->value).trimmed().toDouble(&ok);
        if (ok) return Orientation::clockwise(degrees);
    }
    return {};
}

QImage Oriented(const QImage& picture, Orientation o) {
    // Pixels are moved as quint32 below, so other depths are handed back unturned.
    if (o.upright() || picture.isNull() || picture.depth() != 32) return picture;
    const int w = picture.width(), h = picture.height();
    QImage out(o.shown(picture.size()), picture.format());
    if (out.isNull()) return {};
    auto* target = reinterpret_cast<quint32*>(out.bits());
    const qsizetype stride = out.bytesPerLine() / 4;
    // Where source pixel (0, 0) lands, and how far one source column and one source row move it.
    const qsizetype origin = (o.xx < 0 ? w - 1 : 0) + (o.yx < 0 ? h - 1 : 0) +
                             ((o.xy < 0 ? w - 1 : 0) + (o.yy < 0 ? h - 1 : 0)) * stride;
    // A 4 x 3 picture turned clockwise is 3 wide. With a stride of 3, origin is 2, column is 3 and
    // row is -1: source (0, 0) lands top right and (3, 2) lands at 2 - 2 + 9 = 9, bottom left.
    const qsizetype column = o.xx + o.xy * stride;
    const qsizetype row = o.yx + o.yy * stride;
    // In tiles: a quarter turn writes down a column, which is only quick while those rows stay cached.
    constexpr int Tile = 64;
    for (int top = 0; top < h; top += Tile) {
        const int bottom = std::min(h, top + Tile);
        for (int left = 0; left < w; left += Tile) {
            const int right = std::min(w, left + Tile);
            for (int y = top; y < bottom; ++y) {
                const auto* source = reinterpret_cast<const quint32*>(picture.constScanLine(y));
                qsizetype at = origin + y * row + left * column;
                for (int x = left; x < right; ++x, at += column)
                    target[at] = source[x];
            }
        }
    }
    return out;
}

} // namespace velmora::player
