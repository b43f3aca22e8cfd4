/*
 * Builds the frame bitmap a flying tile is drawn into and keeps the FramePreview sample in step
 * with the controls. BuildCellFrame() stores the frame in use and announces it with frameRebuilt.
 * refreshPreview() builds a second frame of its own for the preview and leaves the stored one
 * alone. Both take the MaskBox choice, the start size and the photo picked in MultiFrame, and both
 * read photo files through the one-entry cache in photoFrame().
 */
#include "ui/FramesPanel.h"

#include "engine/Composition.h"
#include "ui/OperatorMessages.h"
#include "ui/SettingsBinder.h"
#include "ui/TForm1.h"
#include "ui/panels/PicturePreview.h"

#include <QComboBox>
#include <QEvent>
#include <QFileInfo>
#include <QListWidget>
#include <QPainter>
#include <QSlider>

namespace velmora {

// Controls are looked up by object name, and one that is not there is skipped, so the panel also
// works in a window without them.
FramesPanel::FramesPanel(TForm1* window) : QObject(window), window_(window) {
    setObjectName(QStringLiteral("FramesPanel"));
    if (auto* box = window->findChild<QComboBox*>(QStringLiteral("MaskBox")))
        connect(box, &QComboBox::currentIndexChanged, this, &FramesPanel::CreateNewMask);
    if (auto* list = window->findChild<QListWidget*>(QStringLiteral("MultiFrame")))
        connect(list, &QListWidget::itemClicked, this, &FramesPanel::MultiFrameClick);
    // The frame is made at the start size, so it follows that size.
    if (auto* bar = window->findChild<QSlider*>(QStringLiteral("StartSizeBar")))
        connect(bar, &QSlider::valueChanged, this, &FramesPanel::BuildCellFrame);
    if (auto* preview = window->findChild<PicturePreview*>(QStringLiteral("FramePreview")))
        preview->installEventFilter(this);
}

int FramesPanel::maskItem() const {
    return int(ControlValue(window_, "MaskBox", NoFrameItem));
}

QSize FramesPanel::startTileSize() const {
    const MosaicGrid& g = window_->mosaic().grid;
    // No mosaic yet gives a default QSize, which is not valid; callers must test isValid() before
    // using it.
    if (g.mosaicWidth < 1 || g.mosaicHeight < 1 || g.cellWidth < 1 || g.cellHeight < 1) return {};
    const TileStartSize s = StartTileSize(g.mosaicWidth, g.mosaicHeight, g.cellWidth, g.cellHeight,
                                          int(ControlValue(window_, "StartSizeBar", 100)));
    return {s.width, s.height};
}

// MultiFrame lists the file names of the Frames folder.
QString FramesPanel::selectedPhotoFramePath() const {
    const auto* list = window_->findChild<QListWidget*>(QStringLiteral("MultiFrame"));
    const QListWidgetItem* item = list ? list->currentItem() : nullptr;
    // No list, no current row or no frames folder gives an empty path, which photoFrame() turns
    // into an empty PhotoFrame.
    if (!item || window_->folders().framesFolder.isEmpty()) return {};
    return window_->folders().framesFolder + QLatin1Char('/') + item->text();
}

const PhotoFrame& FramesPanel::photoFrame(const QString& path) {
    const QDateTime stamp = QFileInfo(path).lastModified();
    // The time stamp is compared too, so a file replaced under the same name is read again. The
    // result refers to the single cached photo: a call with another path overwrites it, so copy it
    // to keep it.
    if (path != photoPath_ || stamp != photoStamp_ || path.isEmpty()) {
        photo_ = path.isEmpty() ? PhotoFrame{} : LoadPhotoFrame(path);
        photoPath_ = path;
        photoStamp_ = stamp;
    }
    return photo_;
}

QString FramesPanel::text(int n, const char* english) const {
    const QString t = window_->texts().text(n);
    return t.trimmed().isEmpty() ? QString::fromUtf8(english) : t;
}

void FramesPanel::warnOnce(const QString& path, PhotoFrameProblem problem) {
    if (problem == PhotoFrameProblem::None) return;
    // Path, file time and problem form the key, so an edited file or a different problem warns
    // again, while repeated builds with the same file stay quiet.
    const QString key = QStringLiteral("%1|%2|%3")
                            .arg(path, QFileInfo(path).lastModified().toString(Qt::ISODateWithMs))
                            .arg(int(problem));
    if (warned_.contains(key)) return;
    warned_.insert(key);
    const QString name = path.isEmpty() ? text(245, "Photo frame") : QFileInfo(path).fileName();
    QString message;
    if (problem == PhotoFrameProblem::Unreadable)
        message = text(281, "Could not read the picture") + QStringLiteral(": ") + name;
    else
        message = name + QLatin1Char('\n') +
                  text(241, "Photo frames must be square and inside must be made transparent");
    // simplified() turns the line break into a space, so the log gets one line where the message
    // box shows two.
    window_->EventLogAppend(message.simplified());
    messages::warning(window_, message);
}

void FramesPanel::BuildCellFrame() {
    const int item = maskItem();
    const QSize size = startTileSize();
    QString path;
    PhotoFrame photo;
    // Without a valid size the photo is not read, and the matching test below keeps an unbuilt
    // mosaic from raising a warning about it.
    if (item == PhotoFrameItem && size.isValid()) {
        path = selectedPhotoFramePath();
        photo = photoFrame(path);
    }
    // The namespace is needed: the method of the same name hides the free function here.
    frame_ = velmora::BuildCellFrame(item, size, photo);
    if (item == PhotoFrameItem && size.isValid()) warnOnce(path, frame_.problem);
    refreshPreview();
    emit frameRebuilt();
}

void FramesPanel::CreateNewMask() {
    // A picture being put into the current frame keeps it; the new choice comes with the next build.
    if (!window_->flags().preparingPicture)
        BuildCellFrame();
    else
        refreshPreview();
}

// A click on the list changes the preview alone; the stored frame takes the new photo at the next
// BuildCellFrame().
void FramesPanel::MultiFrameClick() {
    const QString path = selectedPhotoFramePath();
    if (path.isEmpty()) return;
    const QSize size = photoFrame(path).picture.size(); // read once, through the checked reader
    // An unreadable picture is 0 x 0, so its sides are equal and it goes on to warnOnce(). A
    // picture that is not square is reported at each click instead, since the operator has just
    // chosen it.
    if (size.isValid() && size.width() != size.height()) {
        messages::warning(window_, text(243, "This photo frame is not square.") + QLatin1Char('\n') +
                                       text(244, "Choose a square frame with a transparent inside."));
    } else {
        warnOnce(path, photoFrame(path).problem);
    }
    refreshPreview();
}

bool FramesPanel::eventFilter(QObject* watched, QEvent* event) {
    // refreshPreview() does nothing while the preview is hidden, so changes made meanwhile are
    // caught up when it is shown.
    if (event->type() == QEvent::Show) refreshPreview();
    return QObject::eventFilter(watched, event);
}

// The correction sample in the chosen frame, as a flying tile would look.
void FramesPanel::refreshPreview() {
    auto* preview = window_->findChild<PicturePreview*>(QStringLiteral("FramePreview"));
    if (!preview || !preview->isVisible()) return;
    const int item = maskItem();
    QSize size = startTileSize();
    if (!size.isValid()) size = QSize(480, 360);
    const QString path = item == PhotoFrameItem ? selectedPhotoFramePath() : QString();
    const CellFrame shown =
        velmora::BuildCellFrame(item, size, item == PhotoFrameItem ? photoFrame(path) : PhotoFrame{});
    QImage tile = shown.frameBitmap.convertToFormat(QImage::Format_RGB32);
    const int b = shown.frameBorder;
    // A border of 20 on a 480 x 360 tile leaves 440 x 320 at (20, 20). A border that eats the
    // whole tile gives an invalid rectangle, and the sample is left out.
    const QRect inside(b, b, size.width() - 2 * b, size.height() - 2 * b);
    const auto* sample = window_->findChild<PicturePreview*>(QStringLiteral("FilterImg"));
    if (sample && !sample->picture().isNull() && inside.isValid()) {
        const QImage picture =
            sample->picture().scaled(inside.size(), Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
        QPainter p(&tile);
        // The sample covers the opening and its overhang is cut evenly: 600 x 400 scaled for 440 x
        // 320 becomes 480 x 320, and the part drawn starts at x = 20.
        p.drawImage(inside, picture,
                    QRect((picture.width() - inside.width()) / 2, (picture.height() - inside.height()) / 2,
                          inside.width(), inside.height()));
    }
    preview->setPicture(tile);
}

} // namespace velmora
