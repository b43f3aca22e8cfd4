/*
 * Makes a short test-pattern video by running the ffmpeg program, and leaves an existing file
 * alone. MakeDemoVideo looks for the target first and the program second, then hands runFfmpeg a
 * generated source and a ".part" name beside the target. Only a part file that was encoded and
 * flushed to disk is renamed to the final name, so a broken run cannot leave a half-written video
 * there.
 */
#include "cli/DemoVideo.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <unistd.h>

namespace velmora {

namespace {

// Arguments only, never a shell: the paths go to ffmpeg as they are.
bool runFfmpeg(const QString& program, const QStringList& filters, const QString& source, const QString& out,
               QString* why) {
    // The lavfi source is generated, so no input file is read. "-y" lets a second attempt
    // overwrite what the first left, and "-f mp4" further down is needed because the container
    // cannot be told from a name ending in ".part".
    QStringList args{"-v", "error", "-nostdin", "-y", "-f", "lavfi", "-i", source};
    if (!filters.isEmpty()) args << "-vf" << filters.join(QLatin1Char(','));
    // Bit-exact and single-threaded: the same demo gives the same bytes on every run.
    args << "-threads"
         << "1"
         << "-c:v"
         << "mpeg4"
         << "-q:v"
         << "3"
         << "-pix_fmt"
         << "yuv420p"
         << "-fflags"
         << "+bitexact"
         << "-flags:v"
         << "+bitexact"
         << "-f"
         << "mp4" << out;
    QProcess ffmpeg;
    ffmpeg.setProcessChannelMode(QProcess::MergedChannels);
    ffmpeg.start(program, args);
    if (!ffmpeg.waitForStarted(10000) || !ffmpeg.waitForFinished(300000)) {
        // The killed process is waited for, so it is no longer writing when the caller retries or
        // removes the same part file.
        ffmpeg.kill();
        ffmpeg.waitForFinished(5000);
        *why = QStringLiteral("ffmpeg did not finish");
        return false;
    }
    // With both channels merged, readAll holds the error text; its last non-blank line becomes the
    // reason.
    if (ffmpeg.exitStatus() != QProcess::NormalExit || ffmpeg.exitCode() != 0) {
        *why = QString::fromLocal8Bit(ffmpeg.readAll()).trimmed().section(QLatin1Char('\n'), -1);
        return false;
    }
    return true;
}

} // namespace

DemoVideoResult MakeDemoVideo(const QString& path, QSize size, int seconds, QString* note) {
    if (QFileInfo::exists(path)) return DemoVideoResult::Kept;
    const QString program = QStandardPaths::findExecutable(QStringLiteral("ffmpeg"));
    if (program.isEmpty()) {
        if (note) *note = QStringLiteral("no ffmpeg program: the demo has no video commercial");
        return DemoVideoResult::NoFfmpeg;
    }
    const QString part = path + QStringLiteral(".part");
    QFile::remove(part); // left by an interrupted run
    const QString source = QStringLiteral("testsrc2=size=%1x%2:rate=25:duration=%3")
                               .arg(size.width())
                               .arg(size.height())
                               .arg(seconds);
    // The name sways across the pattern; without a usable font the pattern alone will do.
    const QString title = QStringLiteral("drawtext=text=Velmora:fontsize=h/6:fontcolor=white:borderw=4:"
                                         "x=(w-tw)/2+w/6*sin(t*1.2):y=(h-th)/2");
    QString why;
    // The second run starts only if the first fails, and its reason then replaces the first one.
    bool ok = runFfmpeg(program, {title}, source, part, &why) || runFfmpeg(program, {}, source, part, &why);
    if (ok) {
        QFile written(part);
        ok = written.open(QIODevice::ReadOnly) && ::fsync(written.handle()) == 0;
        if (!ok) why = QStringLiteral("cannot flush to disk");
    }
    if (ok && !QFile::rename(part, path)) {
        ok = false;
        why = QStringLiteral("cannot rename into place");
    }
    if (!ok) {
        QFile::remove(part);
        if (note) *note = QStringLiteral("cannot make the demo video %1: %2").arg(path, why);
        return DemoVideoResult::Failed;
    }
    return DemoVideoResult::Made;
}

} // namespace velmora
