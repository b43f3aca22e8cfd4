#pragma once
// The status bar's panels, left to right: memory, status, mode, booth photos waiting, progress of a
// mosaic build, the recording, progress of a conversion, camera, speed, date.
// Each is one line: a photo's name with a line break in it is shown with the break escaped.

#include <QObject>

class QLabel;
class QProgressBar;
class QStatusBar;

namespace velmora {

class StatusBarPanels : public QObject {
    Q_OBJECT
public:
    explicit StatusBarPanels(QStatusBar* bar);

    QLabel* ramPanel() const { return ram_; }
    QLabel* statusPanel() const { return status_; }
    QLabel* modePanel() const { return mode_; }
    QLabel* waitPanel() const { return wait_; }
    QProgressBar* progGauge() const { return gauge_; }
    QLabel* recPanel() const { return rec_; }
    QProgressBar* convGauge() const { return conv_; }
    QLabel* camPanel() const { return cam_; }
    QLabel* fpsPanel() const { return fps_; }
    QLabel* datePanel() const { return date_; }

    void setStatus(const QString& text);
    void setMode(const QString& text);
    // Empty while no photo waits.
    void setWaiting(const QString& text);
    // The recording's panel: hidden while nothing is recorded. A failed recording stays in red,
    // with its cause, until the next one starts.
    void setRecording(const QString& text);
    void setRecordingFailed(const QString& text);
    void clearRecording();
    void refreshMemory();
    // "d MMMM yyyy  hh:mm", the panel 7.5 pixels wide per character.
    void refreshDate();
    static QString dateText(const QDateTime& now);

private:
    QLabel* ram_;
    QLabel* status_;
    QLabel* mode_;
    QLabel* wait_;
    QProgressBar* gauge_;
    QLabel* rec_;
    QProgressBar* conv_;
    QLabel* cam_;
    QLabel* fps_;
    QLabel* date_;
};

} // namespace velmora
