/*
 * Handles the operator's actions on the source and commercial lists, the preview player's controls
 * and the Images grid. The constructor looks widgets up by object name and connects those it
 * finds, so an absent widget leaves its feature idle. Mouse releases over the check lists pass
 * through the event filter to queued handlers, which read the check marks from SourceLists and
 * store the current index in the window's flags. Player clicks are mapped to zones and then to
 * PlayVideo, PauseVideo or StopVideo; these emit the preview signals and keep player_ in step.
 * Loading a source is left to the window's LoadPicture.
 */
#include "ui/SourcesPanel.h"

#include "live/LibraryQueueNames.h"
#include "media/CommercialKinds.h"
#include "media/VideoPlayer.h"
#include "ui/ImageListModel.h"
#include "ui/OperatorMessages.h"
#include "ui/PlayerControls.h"
#include "ui/SourceLists.h"
#include "ui/TForm1.h"
#include "ui/WindowLayout.h"
#include "ui/panels/PicturePreview.h"

#include <QAction>
#include <QCheckBox>
#include <QDate>
#include <QFileInfo>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>

namespace velmora {

SourcesPanel::SourcesPanel(TForm1* window) : QObject(window), window_(window), lists_(window->sourceLists()) {
    setObjectName(QStringLiteral("SourcesPanel"));

    // Released over the list: the view has toggled the check box by the time the queued call runs.
    auto watch = [this](const char* name) -> QObject* {
        // Without the list the stored viewport stays null. The filter compares it with the watched
        // object, which is not null, so the missing list simply never matches.
        QListWidget* l = list(name);
        if (!l) return nullptr;
        l->viewport()->installEventFilter(this);
        return l->viewport();
    };
    sourceViewport_ = watch("MultiSource");
    frameViewport_ = watch("MultiFrame");
    videoViewport_ = watch("MultiVideo");

    const struct {
        const char* name;
        SourceLists::Set set;
        bool select;
    } buttons[] = {{"SelAllBtn1", SourceLists::Set::Sources, true},
                   {"DeselAllBtn1", SourceLists::Set::Sources, false},
                   {"SelAllBtn2", SourceLists::Set::Commercials, true},
                   {"DeselAllBtn2", SourceLists::Set::Commercials, false}};
    // Set and select are copied into the slot because b refers to a local array that is gone when
    // the constructor returns.
    for (const auto& b : buttons)
        if (auto* button = window_->findChild<QPushButton*>(QLatin1String(b.name)))
            connect(button, &QPushButton::clicked, this,
                    [this, set = b.set, select = b.select] { lists_->SelectAllOrNot(set, select); });

    // Both boxes share one click handler. The item is turned into its row at the moment of the
    // click, so rows inserted or removed earlier do not matter.
    for (const char* name : {"SourceBox", "VideoBox"})
        if (QListWidget* box = list(name))
            connect(box, &QListWidget::itemClicked, this,
                    [this, box](QListWidgetItem* item) { SourceBoxClick(box, box->row(item)); });
    if (QListWidget* box = list("SourceBox"))
        connect(box, &QListWidget::itemDoubleClicked, this,
                [this, box](QListWidgetItem* item) { SourceBoxDoubleClick(box->row(item)); });
    if (QListWidget* box = list("VideoBox"))
        connect(box, &QListWidget::itemDoubleClicked, this,
                [this, box](QListWidgetItem* item) { VideoBoxDoubleClick(box->row(item)); });

    if (auto* b = window_->findChild<QPushButton*>(QStringLiteral("SwitchBtn")))
        connect(b, &QPushButton::clicked, this, [this] { SwitchSourceTab(true); });
    if (auto* b = window_->findChild<QPushButton*>(QStringLiteral("SwitchBtn2")))
        connect(b, &QPushButton::clicked, this, [this] { SwitchSourceTab(false); });

    // Mouse tracking makes move events arrive with no button held; without it the cursor could not
    // change on hovering. The widget is kept as a plain QObject and cast back wherever it is drawn
    // or shown.
    if (auto* player = window_->findChild<PicturePreview*>(QStringLiteral("PlayerImg"))) {
        player->setMouseTracking(true);
        player->installEventFilter(this);
        playerImg_ = player;
        showPlayerPicture(0);
    }

    // The model must be found before SetStringGrids runs, since that returns at once while model_
    // is null. Later language changes call it again through languageChanged.
    if (auto* grid = window_->findChild<QTableView*>(QStringLiteral("StringGrid")))
        model_ = qobject_cast<ImageListModel*>(grid->model());
    if (model_) model_->setQueue(&window_->pictureQueue());
    SetStringGrids();
    connect(window_, &TForm1::languageChanged, this, &SourcesPanel::SetStringGrids);
    connect(window_, &TForm1::mosaicShown, this, &SourcesPanel::FillImagesGrid);
    connect(window_, &TForm1::stopVideoRequested, this, &SourcesPanel::StopVideo);
    if (QAction* exportList = window_->menu().exportImages)
        connect(exportList, &QAction::triggered, this, [this] { ExportImageList(); });
}

QListWidget* SourcesPanel::list(const char* name) const {
    return window_->findChild<QListWidget*>(QLatin1String(name));
}

QString SourcesPanel::text(int n) const {
    return window_->texts().text(n);
}

bool SourcesPanel::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseButtonRelease) {
        // A release over the frame list runs the same check as one over the source list. The
        // queued call is needed because the filter sees the release before the view does.
        if (watched == sourceViewport_ || watched == frameViewport_)
            QMetaObject::invokeMethod(this, &SourcesPanel::MultiSourceMouseUp, Qt::QueuedConnection);
        else if (watched == videoViewport_)
            QMetaObject::invokeMethod(this, &SourcesPanel::MultiVideoMouseUp, Qt::QueuedConnection);
    } else if (watched == playerImg_ &&
               (event->type() == QEvent::MouseMove || event->type() == QEvent::MouseButtonPress)) {
        const QPoint at = static_cast<QMouseEvent*>(event)->position().toPoint();
        if (event->type() == QEvent::MouseMove)
            PlayerImgMouseMove(at.x(), at.y());
        else
            PlayerImgMouseDown(at.x(), at.y());
    }
    // The event is passed on, so the view still receives the release that toggles its check box.
    return QObject::eventFilter(watched, event);
}

void SourcesPanel::MultiSourceMouseUp() {
    // The first checked row wins, and -1 means none: checks of false, false, true give 2.
    const int first = int(lists_->sourceChecks().indexOf(true));
    if (first >= 0) {
        // Not loaded now: the next automatic mosaic continues from here.
        window_->flags().currentSourceIndex = first;
        return;
    }
    if (lists_->sourceCount() == 0) return; // nothing there to have unchecked
    messages::warning(window_, text(150) + QLatin1Char('\n') + text(151));
    // At least one source has to stay checked, so the first row is checked again after the warning
    // and the current index follows it to 0.
    if (QListWidget* l = list("MultiSource")) {
        l->item(0)->setCheckState(Qt::Checked);
        l->setCurrentRow(0);
    }
    window_->flags().currentSourceIndex = 0;
}

void SourcesPanel::MultiVideoMouseUp() {
    const int first = int(lists_->commercialChecks().indexOf(true));
    if (first >= 0) {
        window_->flags().currentCommercialIndex = first;
        return;
    }
    // Unlike the sources, the commercials may all stay unchecked; -1 records that none is current.
    // The signal goes out before the warning and also for an empty list, where the warning is left
    // out.
    window_->flags().currentCommercialIndex = -1;
    emit noCommercialChecked();
    if (lists_->commercialCount() > 0) messages::warning(window_, text(153) + QLatin1Char('\n') + text(154));
}

void SourcesPanel::SourceBoxClick(QListWidget* box, int row) {
    if (!box || row < 0) return;
    // The object name tells which box was clicked, and with it which check list's thumbnails the
    // row refers to. Any box not named VideoBox counts as sources.
    const bool commercials = box->objectName() == QLatin1String("VideoBox");
    const QImage picture = lists_->thumbnail(commercials ? "MultiVideo" : "MultiSource", row);
    if (auto* preview = window_->findChild<PicturePreview*>(QStringLiteral("Previewer")))
        preview->setPicture(picture);
    // Every video the commercials list takes plays in the preview, whatever the case of its name.
    const bool video = commercials && CommercialKindOf(box->item(row)->text()) == CommercialKind::Video;
    // The player controls are visible only for a commercial that is a video; a click on a source
    // or a still commercial hides them.
    if (auto* player = qobject_cast<QWidget*>(playerImg_)) player->setVisible(video);
}

void SourcesPanel::SourceBoxDoubleClick(int row) {
    // A running show keeps its source, so the double click is ignored then, as is a row beyond the
    // list.
    if (window_->flags().dynamicsRunning || row < 0 || row >= lists_->sourceCount()) return;
    // The index is set first because LoadPicture reads the path from it. The start offer is
    // withdrawn since the built mosaic belongs to the former source.
    window_->flags().currentSourceIndex = row;
    if (QListWidget* l = list("MultiSource")) l->setCurrentRow(row);
    window_->WithdrawStart();
    window_->LoadPicture();
}

void SourcesPanel::VideoBoxDoubleClick(int row) {
    QListWidget* box = list("VideoBox");
    if (!box || row < 0 || row >= box->count()) return;
    if (CommercialKindOf(box->item(row)->text()) != CommercialKind::Video) return;
    // A clip that is playing is stopped before the next one is opened; one that is paused or
    // stopped is replaced directly.
    if (player_ == Player::Playing) emit previewStop();
    auto* mute = window_->findChild<QCheckBox*>(QStringLiteral("CBMute"));
    // With no mute box the clip opens with sound.
    emit previewOpen(lists_->commercialPath(row), mute && mute->isChecked());
    emit previewPlay();
    player_ = Player::Playing;
}

void SourcesPanel::PlayVideo() {
    // Nothing has been opened yet, so the current row is tried as if double-clicked. The state
    // stays Closed when there is no current row (-1) or it is not a video, and then there is
    // nothing to play.
    if (player_ == Player::Closed) {
        if (QListWidget* box = list("VideoBox")) VideoBoxDoubleClick(box->currentRow());
        if (player_ == Player::Closed) return;
    }
    emit previewPlay();
    player_ = Player::Playing;
}

void SourcesPanel::PauseVideo() {
    // Before a first clip is opened there is nothing to pause, and the state must remain Closed so
    // that PlayVideo still opens one.
    if (player_ == Player::Closed) return;
    emit previewPause();
    player_ = Player::Paused;
}

void SourcesPanel::StopVideo() {
    // The idle controls are shown before the state is checked, so they appear even if no clip was
    // ever opened. Stopped differs from Closed: PlayVideo then plays again without reopening.
    showPlayerPicture(0);
    if (player_ == Player::Closed) return;
    emit previewStop();
    player_ = Player::Stopped;
}

void SourcesPanel::PreviewerDShowEvent(int code) {
    // Other event codes are ignored. At the end the state becomes Paused, and the picture is set
    // after that to show the idle controls.
    if (code != VideoPlayer::Complete) return;
    PauseVideo();
    showPlayerPicture(0);
}

void SourcesPanel::PlayerImgMouseDown(int x, int y) {
    // Control pictures by action: 0 after Stop, 2 for Play and 3 for Pause. StopVideo sets its own
    // picture, so that case does not.
    switch (PlayerZoneAt(x, y)) {
    case PlayerZone::Stop:
        StopVideo();
        break;
    case PlayerZone::Play:
        PlayVideo();
        showPlayerPicture(2);
        break;
    case PlayerZone::Pause:
        PauseVideo();
        showPlayerPicture(3);
        break;
    case PlayerZone::None:
        break;
    }
}

void SourcesPanel::PlayerImgMouseMove(int x, int y) {
    auto* player = qobject_cast<QWidget*>(playerImg_);
    if (!player) return;
    if (PlayerZoneAt(x, y) == PlayerZone::None)
        player->unsetCursor();
    else
        player->setCursor(Qt::PointingHandCursor);
}

void SourcesPanel::showPlayerPicture(int index) {
    // The index is remembered even when there is no player widget, so playerPicture() answers all
    // the same.
    playerPicture_ = index;
    if (auto* player = qobject_cast<PicturePreview*>(playerImg_))
        player->setPicture(PlayerControlsPicture(index));
}

void SourcesPanel::SwitchSourceTab(bool toList) {
    WindowLayout* layout = window_->windowLayout();
    if (!layout) return;
    // The layout is told the view first, then the tab is turned: toList true gives
    // showSourceView(false) and the page TabSource2.
    layout->showSourceView(!toList);
    if (QWidget* page =
            window_->findChild<QWidget*>(toList ? QStringLiteral("TabSource2") : QStringLiteral("TabSource")))
        layout->pageControl3()->setCurrentWidget(page);
}

void SourcesPanel::SetStringGrids() {
    // Until a language is applied the grid keeps its own titles.
    if (!model_ || window_->texts().isEmpty()) return;
    model_->setTitles({QLatin1Char(' ') + text(140), QLatin1Char(' ') + text(124),
                       QLatin1Char(' ') + text(142), QLatin1Char(' ') + text(143)});
}

void SourcesPanel::FillImagesGrid() {
    const QStringList names = LibraryQueueNames(window_->mosaic().library, window_->folders().initialFolder);
    // The shuffle draws from the window's own generator, so the queue shares one random sequence
    // with the window's other users of it.
    RandomGenerator& random = window_->random();
    window_->pictureQueue().refillRandom(names, [&random](int n) { return random.next(n); });
}

QString SourcesPanel::ExportImageList() {
    if (!model_) return {};
    QString error;
    const QString path =
        WriteImageList(*model_, window_->folders().documentsFolder, QDate::currentDate(), &error);
    // An empty path is the sign of failure; the reason is then in error and is shown before the
    // empty string is returned.
    if (path.isEmpty()) {
        messages::error(window_, error);
        return {};
    }
    messages::information(window_, text(110) + QStringLiteral(": ") + path);
    return path;
}

} // namespace velmora
