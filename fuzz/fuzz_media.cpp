// Video files dropped into the commercials folder: opened, probed, decoded and converted as the
// player and its first-frame loads do, sound included, within a short deadline and a small
// frame size so each input stays quick.
#include "FuzzKit.h"
#include "media/MediaInput.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/log.h>
}

using namespace velmora;

namespace {

// Both the frame read and the sound path get these limits. The largest seed, 90 x 60 = 5400
// pixels, is well below 256 * 256 = 65536.
constexpr player::ReadLimits Limits{256 * 256, 2000};
constexpr int FramesDecoded = 4;
// Counts packets of every stream, so video packets in the file use up this number too.
constexpr int SoundPackets = 16;

// Tiny videos of several containers, codecs and sizes, made by the ffmpeg program if present.
void WriteSeeds(const QString& folder) {
    const QString ffmpeg = QStandardPaths::findExecutable(QStringLiteral("ffmpeg"));
    // Without the program there are no video seeds, and the fuzzer still runs.
    if (ffmpeg.isEmpty()) return;
    struct Seed {
        const char* name;
        const char* size;
        QStringList codec;
        bool sound;
    };
    // At 25 fps, 0.2 s gives five frames, one more than FramesDecoded. The odd and very narrow
    // sizes are there for the edge cases of scaling and row handling.
    const Seed seeds[] = {
        {"mpeg4-2x2.avi", "2x2", {"-c:v", "mpeg4"}, false},
        {"mpeg4-90x60.avi", "90x60", {"-c:v", "mpeg4"}, false},
        {"raw-1x40.avi", "1x40", {"-c:v", "rawvideo", "-pix_fmt", "bgr24"}, false},
        {"ffv1-33x7.mkv", "33x7", {"-c:v", "ffv1"}, false},
        {"mpeg1-16x16.mpg", "16x16", {"-c:v", "mpeg1video"}, false},
        {"wmv2-16x16.wmv", "16x16", {"-c:v", "wmv2", "-f", "asf"}, false},
        {"mjpeg-6x6.mov", "6x6", {"-c:v", "mjpeg"}, false},
        {"gif-8x8.gif", "8x8", {}, false},
        {"sound-16x16.mp4", "16x16", {"-c:v", "mpeg4", "-c:a", "aac", "-shortest"}, true},
        {"sound-16x16.avi", "16x16", {"-c:v", "mpeg4", "-c:a", "pcm_s16le", "-shortest"}, true},
    };
    for (const Seed& s : seeds) {
        const QString out = folder + QLatin1Char('/') + QLatin1String(s.name);
        QStringList args{"-v",
                         "error",
                         "-y",
                         "-f",
                         "lavfi",
                         "-i",
                         QStringLiteral("testsrc=size=%1:rate=25:duration=0.2").arg(QLatin1String(s.size))};
        // The tone is a second input, so it has to come before the codec options: ffmpeg applies
        // options to the next file named, and those belong to the output.
        if (s.sound)
            args << "-f"
                 << "lavfi"
                 << "-i"
                 << "sine=frequency=440:sample_rate=8000:duration=0.2";
        args << s.codec << out;
        // Any result but 0, a failed start included, removes what was written, so a partial file
        // does not become a seed.
        if (QProcess::execute(ffmpeg, args) != 0) QFile::remove(out);
    }
}

// The sound path of the player: its decoder and the conversion to the output's samples.
void DecodeSound(const QString& path) {
    QString error;
    const auto input = player::MediaInput::open(path, true, error, Limits);
    // Files that do not open, or that have no sound, end here.
    if (!input || !input->audio()) return;
    // The output format is fixed at 48000 Hz, two channels, 16 bit, whatever the file holds; the
    // 8000 Hz seeds therefore need resampling.
    player::SoundConverter converter(input->audio(), 48000, 2, player::SoundConverter::Sample::Int16);
    player::PacketPtr packet = player::NewPacket();
    player::FramePtr frame = player::NewFrame();
    // Two bounds: the packet count, and the input's deadline, checked before each read.
    for (int n = 0; n < SoundPackets && !input->expired(); ++n) {
        if (av_read_frame(input->format(), packet.get()) < 0) break;
        // One packet can give no frame or several, so frames are taken until the decoder returns a
        // negative code. A packet the decoder refuses is skipped and the loop goes on.
        if (packet->stream_index == input->audioStream() &&
            avcodec_send_packet(input->audio(), packet.get()) >= 0)
            while (avcodec_receive_frame(input->audio(), frame.get()) >= 0) {
                (void)input->audioUnits(frame->best_effort_timestamp);
                // Decoding goes on without a usable converter, so the decoder is still exercised.
                if (converter.valid()) (void)converter.convert(frame.get());
                av_frame_unref(frame.get());
            }
        // Outside the stream test, because packets of other streams hold a reference that must be
        // released before the next read as well.
        av_packet_unref(packet.get());
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // Set before the seed check, so it also holds in plain fuzzing runs, where damaged input would
    // otherwise fill the log.
    av_log_set_level(AV_LOG_QUIET);
    const QString seeds = fuzz::SeedFolder();
    if (!seeds.isEmpty()) WriteSeeds(seeds);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The extension names no container, so the name gives no hint of the format.
    const QString path = fuzz::WriteInput(data, size, "video");
    QString error;
    (void)player::ReadFrameAt(path, FramesDecoded - 1, error, Limits);
    // Opens the file afresh, so sound is read from the start whatever the frame read did.
    DecodeSound(path);
    return 0;
}
