#pragma once
// What can be captured: the V4L2 capture devices and the FFmpeg inputs the operator lists in the
// settings, and the video formats each offers.

#include <QList>
#include <QSize>
#include <QString>

namespace velmora {

struct CameraSource {
    QString text;        // as shown in the camera list
    QString inputFormat; // FFmpeg input format ("v4l2", "lavfi"), empty to let FFmpeg find out
    QString url;         // device path, filter graph or address
    bool isV4l2() const;
};

struct CameraFormat {
    QString name;
    int width = 0;
    int height = 0;
    QString pixelFormat; // what the V4L2 input is asked for; empty: the device's own choice
    QString text() const { return QStringLiteral("%1 %2x%3").arg(name).arg(width).arg(height); }
};

// /dev/video* that can capture, in device-number order, by card name.
QList<CameraSource> ListCaptureDevices(const QString& deviceFolder = QStringLiteral("/dev"));

// The entries of [Camera] "Extra sources", separated by ";". "lavfi:graph" (any FFmpeg input
// format before the colon) forces that input; an address with "://" or a path is probed.
QList<CameraSource> ParseExtraSources(const QString& setting);

// The formats in the device's order. A V4L2 device is asked directly; any other source is opened
// once and reports the one format it delivers. Blocks up to timeoutMs: call it off the UI thread.
// noAnswer tells a source that stayed silent that long from one that refused.
QList<CameraFormat> ListCameraFormats(const CameraSource& source, QString* error = nullptr,
                                      int timeoutMs = 10000, bool* noAnswer = nullptr);

// The first format of the largest width; -1 for none.
int FirstOfWidest(const QList<CameraFormat>& formats);

// The height a view of that width needs to show the camera in its proportions.
int ViewHeightFor(int viewWidth, int cameraWidth, int cameraHeight);

} // namespace velmora
