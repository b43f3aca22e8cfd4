#pragma once
// The sources panel's preview player: one VideoPlayer driven by the panel's player buttons, its
// frames shown in the preview, its end handed back to the panel.

#include <QObject>
#include <QString>

namespace velmora {

class PicturePreview;
class SourcesPanel;
class TForm1;
class VideoPlayer;

class PreviewPlayer : public QObject {
    Q_OBJECT
public:
    PreviewPlayer(TForm1* window, SourcesPanel* panel);

    VideoPlayer* player() const { return player_; }

    void open(const QString& path, bool muted);
    void play();
    void pause();
    void rewind(); // stop, back to the start, paused
    void close();  // the workers stopped and joined

private:
    void showFrame();
    void takeEvents();

    TForm1* window_;
    SourcesPanel* panel_;
    VideoPlayer* player_;
};

} // namespace velmora
