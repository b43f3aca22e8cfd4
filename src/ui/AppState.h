#pragma once
// The window's shared state besides the engine tables: flags, counters and shared pictures.

#include <QImage>
#include <QString>

namespace velmora {

struct AppFlags {
    bool formReady = false;
    bool activatedOnce = false;
    bool libraryAnalysed = false;
    bool autoRebuilding = false;
    bool dynamicsRunning = false;
    bool sourceHasAlpha = false;
    bool preparingPicture = false; // a fly-in is being prepared: a new cell frame waits
    bool acceptSnapshots = true;
    int commercialTriggerMode = 0; // 1: the end of a rebuild round makes the interlude due
    bool reverseFlying = false;
    bool isBoothPicture = false; // the picture the live show took last was a booth picture
    int currentSourceIndex = 0;
    int currentCommercialIndex = -1;
    int sourceCount = 0;
    int commercialCount = 0;
    int waitBarPosition = 0;
    int skinIndex = 4;
    int codecIndex = 0;
    QString languageName = QStringLiteral("English");
    QString sourcePicturePath;
};

struct SharedPictures {
    QImage sourcePicture;     // RGB888, grey when forced
    QImage blurredSource;     // at mosaic size
    QImage transparencyMask;  // alpha as grey, white when the source has none
    QImage cleanMosaic;       // the composed mosaic
    QImage targetCellPicture; // the source under the cell a picture flies to
};

} // namespace velmora
