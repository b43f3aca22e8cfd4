#pragma once
// The Camera tab at work: the camera and format lists, switching the camera on and off, the live
// preview with its corrections, the status bar's camera panel and the snapshots into the booth
// folder. Capture itself runs in src/media; nothing here waits for a device.

#include "media/CameraSources.h"

#include <QFutureWatcher>
#include <QImage>
#include <QList>
#include <QObject>

class QAbstractButton;
class QComboBox;
class QLabel;
class QSpinBox;
class QTimer;

namespace velmora {

class CameraCapture;
class PicturePreview;
class TForm1;

class CameraController : public QObject {
    Q_OBJECT
public:
    explicit CameraController(TForm1* window);
    ~CameraController() override;

    void InitiateCam();
    void ShowVideoFormats();
    void Connect();
    void Disconnect();
    void CamViewDblClick();
    void SetWebcamSize();
    void CamViewDShowNewFrame();
    void CBSnapClick();
    void SnapshotTimer();

    bool cameraConnected() const { return cameraConnected_; }
    int cameraWidth() const { return cameraWidth_; }
    int cameraHeight() const { return cameraHeight_; }
    const QList<CameraSource>& sources() const { return sources_; }
    QTimer* snapshotTimer() const { return snapshot_; }
    CameraCapture* capture() const { return capture_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

signals:
    void formatsShown();                       // the format list of the chosen camera is filled
    void snapshotWritten(const QString& path); // or its failure logged

private:
    struct Probe {
        QList<CameraFormat> formats;
        QString error;
        bool noAnswer = false;
    };

    // Snapshots run exactly while the show runs, the camera is on and CBSnap is checked.
    void applySnapshotRule();
    void showFormats(const Probe& probe);
    void takeSelectedFormat();
    void fitViewHeight();
    void drawCameraOff();
    void setCamPanel(bool on);
    void cameraFailed(const QString& key, const QString& english, const QString& reason);
    QString reasonText(const QString& reason) const;
    QString noAnswerText(int seconds) const;
    QString sourceText() const;

    TForm1* w_;
    CameraCapture* capture_;
    QTimer* snapshot_;
    QComboBox* camBox_ = nullptr;
    QComboBox* formatBox_ = nullptr;
    PicturePreview* view_ = nullptr;
    QAbstractButton* interOn_ = nullptr;
    QAbstractButton* mirror_ = nullptr;
    QAbstractButton* snap_ = nullptr;
    QSpinBox* snapEdit_ = nullptr;
    QLabel* camPanel_ = nullptr;

    QList<CameraSource> sources_;
    QList<CameraFormat> formats_;
    QFutureWatcher<Probe> formatProbe_;
    int probedSource_ = -1;
    bool fillingLists_ = false;
    QImage picture_; // the view's picture: the last frame with its corrections, or the "off" picture
    int cameraWidth_ = 0;
    int cameraHeight_ = 0;
    bool cameraConnected_ = false;
    bool frameSinceConnect_ = false; // until then the view still shows the "off" picture
};

} // namespace velmora
