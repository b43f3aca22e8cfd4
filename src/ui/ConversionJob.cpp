/*
 * Converts a recording to H.264 by running ffmpeg as a child process, one conversion at a time.
 * start checks the input and launches; after that, standard error supplies the total duration and
 * the failure text, and standard output the position from which the percentage is worked out. The
 * outcome goes through done, where reported_ lets finished be emitted at most once per start.
 * cancel sets that flag itself, so a cancelled job ends without the signal.
 */
#include "ui/ConversionJob.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStandardPaths>

namespace velmora {

namespace {

constexpr qsizetype KeptErrorBytes = 4096;

// ffmpeg ends a failure with "Conversion failed!"; the line before names the cause ("No space left
// on device").
QString causeLine(const QByteArray& text) {
    const QList<QByteArray> lines = text.trimmed().split('\n');
    for (qsizetype i = lines.size() - 1; i >= 0; --i) {
        const QByteArray line = lines.at(i).trimmed();
        if (!line.isEmpty() && line != "Conversion failed!") return QString::fromUtf8(line);
    }
    return {};
}

} // namespace

ConversionJob::ConversionJob(QObject* parent) : QObject(parent), process_(new QProcess(this)) {
    process_->setProcessChannelMode(QProcess::SeparateChannels);
    connect(process_, &QProcess::readyReadStandardOutput, this, &ConversionJob::readProgress);
    connect(process_, &QProcess::readyReadStandardError, this, &ConversionJob::readErrors);
    // QProcess emits no finished signal when the program fails to start, so that case is reported
    // here. A crash does emit it and is left to the handler below.
    connect(process_, &QProcess::errorOccurred, this, [this](QProcess::ProcessError e) {
        if (e == QProcess::FailedToStart) done(false, process_->errorString());
    });
    connect(process_, &QProcess::finished, this, [this](int code, QProcess::ExitStatus status) {
        // Takes in what is still in the pipe, so causeLine sees the last lines. The partial output
        // is removed before done, so a receiver of finished does not find it.
        readErrors();
        if (status != QProcess::NormalExit || code != 0) QFile::remove(output_); // cut off: no result
        if (status != QProcess::NormalExit)
            done(false, QStringLiteral("ffmpeg ended abnormally"));
        else if (code != 0)
            done(false, QStringLiteral("ffmpeg exit code %1: %2").arg(code).arg(causeLine(errors_)));
        else
            done(true, {});
    });
}

ConversionJob::~ConversionJob() {
    cancel();
}

void ConversionJob::cancel() {
    if (process_->state() == QProcess::NotRunning) return;
    // Set before the kill, because waitForFinished can deliver the finished signal, which would
    // otherwise report an abnormal end. The call may block for up to 3 seconds; the file is
    // removed after the wait, as some systems refuse to delete one still open.
    reported_ = true;
    process_->kill();
    process_->waitForFinished(3000);
    QFile::remove(output_);
}

// Progress comes as key=value lines on standard output, which keeps standard error for messages.
// The crop drops an odd last column or row, so 1281 x 721 becomes 1280 x 720, and the sound is
// left out.
QStringList ConversionJob::Arguments(const QString& input, const QString& output) {
    return {QStringLiteral("-nostdin"), QStringLiteral("-hide_banner"), QStringLiteral("-nostats"),
            QStringLiteral("-progress"), QStringLiteral("pipe:1"), QStringLiteral("-i"), input,
            QStringLiteral("-c:v"), QStringLiteral("libx264"),
            // What phones, browsers and venue players take: 4:2:0 in whole 2 x 2 blocks. swscale
            // moves full-range MJPEG into the video range on the way, so the colours stay.
            QStringLiteral("-pix_fmt"), QStringLiteral("yuv420p"), QStringLiteral("-vf"),
            QStringLiteral("crop=trunc(iw/2)*2:trunc(ih/2)*2"), QStringLiteral("-an"), QStringLiteral("-y"),
            output};
}

bool ConversionJob::start(const QString& input, const QString& output, QString* error) {
    // A false return means nothing was launched and no signal will follow.
    auto fail = [error](const QString& why) {
        if (error) *error = why;
        return false;
    };
    if (running()) return fail(QStringLiteral("a conversion is already running"));
    // The search path only, not the current folder: a file dropped there is not run.
    const QString program = QStandardPaths::findExecutable(QStringLiteral("ffmpeg"));
    if (program.isEmpty()) return fail(QStringLiteral("ffmpeg was not found on the search path"));
    if (!QFileInfo(input).isFile()) return fail(QStringLiteral("no recording to convert: %1").arg(input));
    // Absolute paths: a name starting with "-" or holding "name:" is never read as an option or protocol.
    output_ = QFileInfo(output).absoluteFilePath();
    errors_.clear();
    progressLine_.clear();
    totalUs_ = 0;
    reported_ = false;
    // Returns without waiting for the launch to succeed; a failure there is reported through
    // finished, not through error.
    process_->start(program, Arguments(QFileInfo(input).absoluteFilePath(), output_), QIODevice::ReadOnly);
    return true;
}

bool ConversionJob::running() const {
    return process_->state() != QProcess::NotRunning;
}

void ConversionJob::readErrors() {
    errors_ += process_->readAllStandardError();
    if (totalUs_ == 0) {
        static const QRegularExpression duration(
            QStringLiteral("Duration: (\\d+):(\\d\\d):(\\d\\d)\\.(\\d\\d)"));
        const QRegularExpressionMatch m = duration.match(QString::fromUtf8(errors_));
        // Converts to microseconds: 00:01:30.50 is 90 seconds and 50 hundredths, which gives
        // 90500000.
        if (m.hasMatch())
            totalUs_ = ((m.captured(1).toLongLong() * 60 + m.captured(2).toLongLong()) * 60 +
                        m.captured(3).toLongLong()) *
                           1'000'000 +
                       m.captured(4).toLongLong() * 10'000;
    }
    // Trimmed only after the search, so the duration is looked for in the full text before its
    // beginning is dropped.
    if (errors_.size() > KeptErrorBytes) errors_ = errors_.right(KeptErrorBytes);
}

void ConversionJob::readProgress() {
    progressLine_ += process_->readAllStandardOutput();
    qsizetype end;
    // Only whole lines are taken; a piece without its line end waits in progressLine_ for the next
    // read.
    while ((end = progressLine_.indexOf('\n')) >= 0) {
        const QByteArray line = progressLine_.left(end).trimmed();
        progressLine_.remove(0, end + 1);
        if (line.startsWith("out_time_us=") && totalUs_ > 0) {
            // 12 is the length of "out_time_us=". At 45250000 of 90500000 the result is 50; until
            // the duration is known no percentage is sent.
            const qint64 us = line.mid(12).toLongLong();
            emit progress(int(std::clamp<qint64>(us * 100 / totalUs_, 0, 100)));
        } else if (line == "progress=end") {
            emit progress(100);
        }
    }
}

void ConversionJob::done(bool ok, const QString& reason) {
    if (reported_) return;
    reported_ = true;
    emit finished(ok, reason);
}

} // namespace velmora
