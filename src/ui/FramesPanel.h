#pragma once
// The frame of the flying tile: the MaskBox choice, the photo frames of MultiFrame, and the frame
// bitmap at the tile's start size that the live sequence draws its pictures into.

#include "engine/Frames.h"

#include <QDateTime>
#include <QObject>
#include <QSet>

namespace velmora {

class TForm1;

class FramesPanel : public QObject {
    Q_OBJECT
public:
    explicit FramesPanel(TForm1* window);

    // FrameBorder 0 means the tile flies without a frame, also when a photo frame is chosen but
    // cannot serve. FrameBitmap is null until a mosaic gives the start size.
    const QImage& FrameBitmap() const { return frame_.frameBitmap; }
    int FrameBorder() const { return frame_.frameBorder; }
    const CellFrame& cellFrame() const { return frame_; }
    // What a fly-in draws its picture into: null when the tile flies unframed.
    QImage frameForTile() const { return frame_.frameBorder > 0 ? frame_.frameBitmap : QImage(); }

    // Rebuilds the frame at the start size the mosaic and StartSizeBar give now.
    void BuildCellFrame();
    void CreateNewMask();
    void MultiFrameClick();

    QSize startTileSize() const;
    QString selectedPhotoFramePath() const;

signals:
    void frameRebuilt();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    int maskItem() const;
    const PhotoFrame& photoFrame(const QString& path);
    // Once per frame file and problem, so an evening of automatic mosaics does not stop on it.
    void warnOnce(const QString& path, PhotoFrameProblem problem);
    QString text(int n, const char* english) const;
    void refreshPreview();

    TForm1* window_;
    CellFrame frame_;
    PhotoFrame photo_;
    QString photoPath_;
    QDateTime photoStamp_;
    QSet<QString> warned_;
};

} // namespace velmora
