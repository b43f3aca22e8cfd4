#pragma once
// The operator's side of the sources panel: check marks kept in step, "Select all" and
// "Deselect all", the warnings when nothing stays checked, the preview and its player buttons,
// the switch between the two tabs, and the Images grid with its export.

#include <QObject>
#include <QString>

class QListWidget;
class QListWidgetItem;

namespace velmora {

class ImageListModel;
class SourceLists;
class TForm1;

class SourcesPanel : public QObject {
    Q_OBJECT
public:
    enum class Player { Closed, Playing, Paused, Stopped };

    explicit SourcesPanel(TForm1* window);

    void MultiSourceMouseUp();
    void MultiVideoMouseUp();
    void SourceBoxClick(QListWidget* box, int row);
    void SourceBoxDoubleClick(int row);
    void VideoBoxDoubleClick(int row);
    void SwitchSourceTab(bool toList);

    // The preview player is driven through the preview* signals; playback itself belongs to the
    // media code, which connects to them.
    void PlayVideo();
    void PauseVideo();
    void StopVideo();
    // An event code of the preview player: at the end it pauses and shows the idle controls.
    void PreviewerDShowEvent(int code);
    void PlayerImgMouseDown(int x, int y);
    void PlayerImgMouseMove(int x, int y);
    Player player() const { return player_; }
    int playerPicture() const { return playerPicture_; }

    void SetStringGrids();
    // The library pictures in random order, after an operator's Initiate.
    void FillImagesGrid();
    // The path written, or an empty string when the file could not be written (reported).
    QString ExportImageList();
    ImageListModel* imageList() const { return model_; }

signals:
    void previewOpen(const QString& path, bool muted);
    void previewPlay();
    void previewPause();
    void previewStop(); // stop, rewind to the start, pause
    // Every commercial was unchecked: nothing is due until one is checked again.
    void noCommercialChecked();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QListWidget* list(const char* name) const;
    void showPlayerPicture(int index);
    QString text(int n) const;

    TForm1* window_;
    SourceLists* lists_;
    ImageListModel* model_ = nullptr;
    QObject* sourceViewport_ = nullptr;
    QObject* frameViewport_ = nullptr;
    QObject* videoViewport_ = nullptr;
    QObject* playerImg_ = nullptr;
    Player player_ = Player::Closed;
    int playerPicture_ = 0;
};

} // namespace velmora
