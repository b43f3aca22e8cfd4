#pragma once
// Converts a recording to an H.264 MP4 with the ffmpeg program: started directly with an argument
// list (no shell, no script), run asynchronously so the window keeps working, its progress read
// from ffmpeg's machine-readable progress output.

#include <QObject>
#include <QProcess>
#include <QString>

namespace velmora {

class ConversionJob : public QObject {
    Q_OBJECT
public:
    explicit ConversionJob(QObject* parent = nullptr);
    ~ConversionJob() override; // a conversion still running is cancelled

    static QStringList Arguments(const QString& input, const QString& output);

    // False, with the reason, when ffmpeg cannot be started: not on the search path, no input.
    bool start(const QString& input, const QString& output, QString* error = nullptr);
    bool running() const;
    // Ends a running conversion without a report; its unfinished output is removed, since a
    // cut-off MP4 cannot be played.
    void cancel();
    QString output() const { return output_; }

signals:
    void progress(int percent);
    // Once per started conversion; `reason` says why it failed (ffmpeg's last words).
    void finished(bool ok, const QString& reason);

private:
    void readProgress();
    void readErrors();
    void done(bool ok, const QString& reason);

    QProcess* process_;
    QString output_;
    QByteArray errors_; // the tail of ffmpeg's messages
    QByteArray progressLine_;
    qint64 totalUs_ = 0;
    bool reported_ = false;
};

} // namespace velmora
