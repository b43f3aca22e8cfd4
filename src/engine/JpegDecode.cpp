#include "JpegDecode.h"

#include "ExifOrientation.h"
#include "PictureFiles.h"

#include <csetjmp>
#include <cstdio>
#include <jerror.h>
#include <jpeglib.h>
#include <vector>

namespace velmora {

namespace {

constexpr qint64 MaxJpegFileBytes = qint64(512) * 1024 * 1024;
// More scans than any encoder writes: a file with thousands of tiny scans only burns time.
constexpr int MaxScans = 500;

struct ErrorManager {
    jpeg_error_mgr pub;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
    bool endInvented = false; // the file ended before its end marker
    bool cutShort = false;    // the entropy data stopped before the last row of blocks
};

struct Session {
    jpeg_decompress_struct cinfo{};
    ErrorManager err{};
    jpeg_progress_mgr progress{};
    bool created = false;
    int orientation = 1;
    QString failure; // our own reason, when no libjpeg error is behind the failure
    QImage out;
    std::vector<JSAMPLE> row;
    ~Session() {
        if (created) jpeg_destroy_decompress(&cinfo);
    }
};

void errorExit(j_common_ptr c) {
    auto* err = reinterpret_cast<ErrorManager*>(c->err);
    (*c->err->format_message)(c, err->message);
    std::longjmp(err->jump, 1);
}

// Warnings are accepted (stray bytes, bad restart markers), except the entropy data running out:
// the decoder fills the rest with grey, and a picture missing more than its last row of blocks is
// a cut-short file, not a photo.
void emitMessage(j_common_ptr c, int level) {
    if (level >= 0) return; // trace messages
    ++c->err->num_warnings;
    auto* err = reinterpret_cast<ErrorManager*>(c->err);
    const int code = c->err->msg_code;
    if (code == JWRN_JPEG_EOF) err->endInvented = true;
    if (code != JWRN_JPEG_EOF && code != JWRN_HIT_MARKER) return;
    const auto* d = reinterpret_cast<j_decompress_ptr>(c);
    if (d->input_iMCU_row + 1 < d->total_iMCU_rows) err->cutShort = true;
}

void progressMonitor(j_common_ptr c) {
    const auto* d = reinterpret_cast<j_decompress_ptr>(c);
    if (d->input_scan_number > MaxScans) {
        auto* err = reinterpret_cast<ErrorManager*>(c->err);
        std::snprintf(err->message, sizeof err->message, "more than %d scans", MaxScans);
        std::longjmp(err->jump, 1);
    }
}

int orientationOf(const jpeg_decompress_struct& c) {
    for (jpeg_saved_marker_ptr m = c.marker_list; m; m = m->next)
        if (m->marker == JPEG_APP0 + 1) {
            const int o = ExifOrientation(m->data, m->data_length);
            if (o != 1) return o;
        }
    return 1;
}

// A progressive file that lost its end: complete only when every coefficient got its last bit.
bool allCoefficientsFinal(const jpeg_decompress_struct& c) {
    if (!c.progressive_mode || !c.coef_bits) return true;
    for (int ci = 0; ci < c.num_components; ++ci)
        for (int k = 0; k < DCTSIZE2; ++k)
            if (c.coef_bits[ci][k] != 0) return false;
    return true;
}

int scaledSize(int size, int num) {
    return int((qint64(size) * num + 7) / 8);
}

// Adobe's CMYK (what Photoshop and phones write) stores the channels inverted.
void cmykToRgb(const JSAMPLE* in, uchar* out, int width, bool inverted) {
    for (int x = 0; x < width; ++x, in += 4, out += 3) {
        const int k = inverted ? in[3] : 255 - in[3];
        for (int i = 0; i < 3; ++i) {
            const int ink = inverted ? in[i] : 255 - in[i];
            out[i] = uchar((ink * k + 127) / 255);
        }
    }
}

// All libjpeg calls live here, after the one setjmp: nothing with a destructor is created in
// this frame, so the jump back on an error skips no cleanup.
bool decode(Session& s, const QByteArray& data, int minWidth, int minHeight, bool headerOnly) {
    jpeg_decompress_struct& c = s.cinfo;
    c.err = jpeg_std_error(&s.err.pub);
    s.err.pub.error_exit = errorExit;
    s.err.pub.emit_message = emitMessage;
    if (setjmp(s.err.jump)) return false;
    jpeg_create_decompress(&c);
    s.created = true;
    s.progress.progress_monitor = progressMonitor;
    c.progress = &s.progress;
    jpeg_mem_src(&c, reinterpret_cast<const unsigned char*>(data.constData()),
                 static_cast<unsigned long>(data.size()));
    jpeg_save_markers(&c, JPEG_APP0 + 1, 0xFFFF);
    jpeg_read_header(&c, TRUE);
    s.orientation = orientationOf(c);
    const int w = int(c.image_width), h = int(c.image_height);
    if (w <= 0 || h <= 0) {
        s.failure = QStringLiteral("JPEG without pixels");
        return false;
    }
    if (qint64(w) * h > MaxJpegPixels) {
        s.failure = QStringLiteral("the picture is too large (%1 x %2 pixels, more than %3 megapixels)")
                        .arg(w)
                        .arg(h)
                        .arg(MaxJpegPixels / 1'000'000);
        return false;
    }
    if (headerOnly) return true;

    const bool swap = SwapsAxes(s.orientation);
    const int wantW = swap ? minHeight : minWidth, wantH = swap ? minWidth : minHeight;
    int num = 8;
    while (num > 1 && scaledSize(w, num - 1) >= wantW && scaledSize(h, num - 1) >= wantH)
        --num;
    c.scale_num = unsigned(num);
    c.scale_denom = 8;
    const bool cmyk = c.jpeg_color_space == JCS_CMYK || c.jpeg_color_space == JCS_YCCK;
    c.out_color_space = cmyk ? JCS_CMYK : JCS_RGB;
    // Arithmetic coding may legally run into the end marker and go on with zeros, so the decoder
    // never warns; reading the input row by row shows where the data stopped.
    c.buffered_image = c.arith_code;
    jpeg_start_decompress(&c);
    if (c.buffered_image) {
        for (;;) {
            const int r = jpeg_consume_input(&c);
            if (r == JPEG_REACHED_EOI || r == JPEG_SUSPENDED) break;
            const int m = c.unread_marker;
            const bool restart = m >= JPEG_RST0 && m <= JPEG_RST0 + 7;
            if (m != 0 && !restart && c.input_iMCU_row < c.total_iMCU_rows) s.err.cutShort = true;
            if (s.err.cutShort) return false;
        }
        jpeg_start_output(&c, c.input_scan_number);
    }
    if (s.err.endInvented && !allCoefficientsFinal(c)) s.err.cutShort = true;
    if (s.err.cutShort) return false;

    const int ow = int(c.output_width), oh = int(c.output_height);
    s.out = QImage(ow, oh, QImage::Format_RGB888);
    if (s.out.isNull()) {
        s.failure = QStringLiteral("out of memory for a %1 x %2 picture").arg(ow).arg(oh);
        return false;
    }
    if (cmyk) s.row.resize(size_t(ow) * 4);
    while (c.output_scanline < c.output_height) {
        const int y = int(c.output_scanline);
        JSAMPROW line = cmyk ? s.row.data() : s.out.scanLine(y);
        if (jpeg_read_scanlines(&c, &line, 1) != 1) break;
        if (cmyk) cmykToRgb(s.row.data(), s.out.scanLine(y), ow, c.saw_Adobe_marker);
        if (s.err.cutShort) return false; // no point decoding grey
    }
    return c.output_scanline == c.output_height;
}

QString reasonOf(const Session& s) {
    if (!s.failure.isEmpty()) return s.failure;
    if (s.err.cutShort) return QStringLiteral("damaged JPEG: the picture is cut short");
    if (s.err.message[0]) {
        const QString text = QString::fromLocal8Bit(s.err.message);
        // Failures before the first scan mean the bytes are no JPEG at all.
        return s.cinfo.global_state <= 202 // DSTATE_READY: the header was read, no more
                   ? QStringLiteral("not a readable JPEG: %1").arg(text)
                   : QStringLiteral("damaged JPEG: %1").arg(text);
    }
    return QStringLiteral("damaged JPEG");
}

} // namespace

bool LooksLikeJpeg(const QByteArray& data) {
    return data.size() >= 3 && uchar(data[0]) == 0xFF && uchar(data[1]) == 0xD8 && uchar(data[2]) == 0xFF;
}

bool ReadJpegInfo(const QString& path, JpegInfo* info, QString* error) {
    QByteArray data;
    if (!ReadRegularFile(path, MaxJpegFileBytes, &data, error)) return false;
    Session s;
    if (!decode(s, data, 0, 0, true)) {
        if (error) *error = reasonOf(s);
        return false;
    }
    const bool swap = SwapsAxes(s.orientation);
    info->width = int(swap ? s.cinfo.image_height : s.cinfo.image_width);
    info->height = int(swap ? s.cinfo.image_width : s.cinfo.image_height);
    info->orientation = s.orientation;
    return true;
}

QImage DecodeJpegDataAtLeast(const QByteArray& data, int minWidth, int minHeight, QString* error) {
    if (data.isEmpty()) {
        if (error) *error = QStringLiteral("empty JPEG");
        return {};
    }
    Session s;
    if (!decode(s, data, minWidth, minHeight, false)) {
        if (error) *error = reasonOf(s);
        return {};
    }
    QImage upright = UprightPicture(s.out, s.orientation);
    if (upright.isNull() && error) *error = QStringLiteral("out of memory for the upright picture");
    return upright;
}

QImage DecodeJpegAtLeast(const QString& path, int minWidth, int minHeight, QString* error) {
    QByteArray data;
    if (!ReadRegularFile(path, MaxJpegFileBytes, &data, error)) return {};
    QImage img = DecodeJpegDataAtLeast(data, minWidth, minHeight, error);
    if (img.isNull() && error && !error->contains(path)) *error = path + QStringLiteral(": ") + *error;
    return img;
}

} // namespace velmora
