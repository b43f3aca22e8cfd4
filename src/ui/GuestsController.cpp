/*
 * Connects the Guests tab with the photo desk, the guest server and the live show. sync() is the
 * centre: it makes the desk when it is first needed, reads the wanted settings and starts or stops
 * the server to match. Photos that wait come from the desk into the list, where the operator
 * approves or rejects them. In the other direction the desk is given the mosaic picture, the order
 * of the photos still to be shown and the tiles that have landed. Signals from the desk and the
 * event log arrive queued, so their handlers run from this object's event loop.
 */
#include "ui/GuestsController.h"

#include "config/LanguageFile.h"
#include "guests/GuestEventLog.h"
#include "guests/GuestPhotoDesk.h"
#include "guests/GuestServer.h"
#include "guests/GuestSign.h"
#include "guests/QrCode.h"
#include "live/PictureQueue.h"
#include "platform/SafeWrite.h"
#include "ui/ComViewer.h"
#include "ui/GuestQrOverlay.h"
#include "ui/LiveController.h"
#include "ui/MosaViewer.h"
#include "ui/OperatorMessages.h"
#include "ui/TForm1.h"

#include <QAbstractItemModel>
#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFutureWatcher>
#include <QImageReader>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QNetworkInterface>
#include <QPixmap>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QTimer>
#include <QtConcurrent/QtConcurrentRun>
#include <algorithm>
#include <utility>

namespace velmora {

namespace {

// The role under which a list item keeps the photo's id: addWaiting() finds duplicates by it, and
// approving or rejecting passes it back to the desk.
constexpr int IdRole = Qt::UserRole + 1;

} // namespace

// Looks up the controls by name and connects them. Neither desk nor server exists yet; sync()
// makes them, so the handlers here have to cope with a null desk_.
GuestsController::GuestsController(TForm1* window, LiveController* live)
    : QObject(window), w_(window), live_(live), events_(std::make_unique<GuestEventLog>()) {
    list_ = w_->findChild<QListWidget*>(QStringLiteral("GuestWaitingList"));
    connect(events_.get(), &GuestEventLog::eventsWaiting, this, &GuestsController::takeEvents,
            Qt::QueuedConnection);

    // The settings reader ticks Enabled last, changed or not: the desk is made then, once the
    // data folder is known, and the server follows the tab.
    if (auto* enabled = w_->findChild<QCheckBox*>(QStringLiteral("GuestEnabled")))
        connect(enabled, &QCheckBox::toggled, this, [this](bool on) {
            // wantedConfig() refuses to run without a valid code, so one is made before sync()
            // when the field holds none.
            if (on && !IsEventCode(w_->findChild<QLineEdit*>(QStringLiteral("GuestCode"))->text())) newCode();
            sync();
        });
    // editingFinished instead of valueChanged: typing 8090 must not restart the server at 8, 80
    // and 809.
    for (const char* name : {"GuestPort", "GuestMaxSize"})
        if (auto* spin = w_->findChild<QSpinBox*>(QLatin1String(name)))
            connect(spin, &QSpinBox::editingFinished, this, &GuestsController::sync);
    if (auto* b = w_->findChild<QPushButton*>(QStringLiteral("GuestNewCodeBtn")))
        connect(b, &QPushButton::clicked, this, [this] {
            // newCode() just fills the field; sync() then sees a key that differs from the running
            // one and starts the server with the new code.
            newCode();
            sync();
        });
    if (auto* moderate = w_->findChild<QCheckBox*>(QStringLiteral("GuestModerate")))
        connect(moderate, &QCheckBox::toggled, this, [this](bool on) {
            if (desk_) desk_->setModerate(on);
        });
    if (auto* show = w_->findChild<QCheckBox*>(QStringLiteral("GuestShowQr")))
        connect(show, &QCheckBox::toggled, this, &GuestsController::refreshQr);
    if (auto* corner = w_->findChild<QComboBox*>(QStringLiteral("GuestQrCorner")))
        connect(corner, &QComboBox::currentIndexChanged, this, &GuestsController::refreshQr);
    if (auto* b = w_->findChild<QPushButton*>(QStringLiteral("GuestSignButton")))
        connect(b, &QPushButton::clicked, this, &GuestsController::saveSign);
    // The commercials view is passed as the cover, so the code gives way while commercials are
    // shown.
    if (MosaViewer* viewer = w_->viewer()) overlay_ = new GuestQrOverlay(viewer, viewer->comViewer());
    addressCheck_ = new QTimer(this);
    // The computer's address can change while the server runs, for instance on joining another
    // network, so it is looked up again every ten seconds. refreshAddress() starts and stops this
    // timer.
    addressCheck_->setInterval(10000);
    connect(addressCheck_, &QTimer::timeout, this, &GuestsController::refreshAddress);
    if (auto* b = w_->findChild<QPushButton*>(QStringLiteral("GuestApproveBtn")))
        connect(b, &QPushButton::clicked, this, &GuestsController::approveSelected);
    if (auto* b = w_->findChild<QPushButton*>(QStringLiteral("GuestRejectBtn")))
        connect(b, &QPushButton::clicked, this, &GuestsController::rejectSelected);
    // Keys on the list, so typing elsewhere in the window never moderates.
    if (list_) list_->installEventFilter(this);

    if (live_)
        connect(live_, &LiveController::pictureLanded, this,
                [this](const QString& file, int column, int row) {
                    if (!desk_) return;
                    refreshSnapshot(); // the landed tile is drawn in; the crop a guest asks for shows it
                    desk_->noteLanded(file, column, row);
                    refreshShowQueue();
                });
    if (live_) connect(live_, &LiveController::keepUpChanged, this, &GuestsController::keepUpChanged);
    connect(w_, &TForm1::mosaicBuilt, this, &GuestsController::refreshSnapshot);
    // A single shot of zero length gathers a burst: a hundred changes in one pass of the event
    // loop restart the timer a hundred times and lead to one refresh.
    showQueueDue_ = new QTimer(this);
    showQueueDue_->setSingleShot(true);
    showQueueDue_->setInterval(0);
    connect(showQueueDue_, &QTimer::timeout, this, &GuestsController::refreshShowQueue);
    const auto showQueueChanged = [this] { showQueueDue_->start(); };
    // The Images grid's model follows every change of the picture queue.
    if (auto* grid = w_->findChild<QAbstractItemView*>(QStringLiteral("StringGrid")); grid && grid->model())
        connect(grid->model(), &QAbstractItemModel::dataChanged, this, showQueueChanged);
    for (const char* bar : {"BlendBar", "BoothBar", "FlyBar", "SleepBar"})
        if (auto* slider = w_->findChild<QSlider*>(QLatin1String(bar)))
            connect(slider, &QSlider::valueChanged, this, showQueueChanged);
    connect(w_, &TForm1::languageChanged, this, &GuestsController::refreshTexts);
    connect(qApp, &QCoreApplication::aboutToQuit, this, &GuestsController::stopServer);
    // Last, because it goes through refreshAddress(), which uses addressCheck_ without testing it.
    refreshTexts();
}

GuestsController::~GuestsController() {
    // The server was given references to the desk and the event log, so it is stopped before any
    // member is destroyed.
    stopServer();
}

// A approves and R rejects the current photo. Returning true keeps the key from the list, whose
// own search by typed letters would otherwise move the selection.
bool GuestsController::eventFilter(QObject* watched, QEvent* event) {
    if (watched == list_ && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->modifiers() == Qt::NoModifier && key->key() == Qt::Key_A) {
            approveSelected();
            return true;
        }
        if (key->modifiers() == Qt::NoModifier && key->key() == Qt::Key_R) {
            rejectSelected();
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}

bool GuestsController::serverRunning() const {
    return server_ && server_->isRunning();
}

quint16 GuestsController::serverPort() const {
    return server_ ? server_->port() : 0;
}

// Takes the first IPv4 address of an interface that is up, running and not loopback, in the order
// Qt lists them; with several networks connected, the first one wins. The loopback address at the
// end works on this computer alone.
QString GuestsController::lanAddress() {
    for (const QNetworkInterface& i : QNetworkInterface::allInterfaces()) {
        const auto flags = i.flags();
        if (!flags.testFlag(QNetworkInterface::IsUp) || !flags.testFlag(QNetworkInterface::IsRunning) ||
            flags.testFlag(QNetworkInterface::IsLoopBack))
            continue;
        for (const QNetworkAddressEntry& e : i.addressEntries())
            if (e.ip().protocol() == QAbstractSocket::IPv4Protocol && !e.ip().isLoopback())
                return e.ip().toString();
    }
    return QStringLiteral("127.0.0.1");
}

// Makes the desk once. While the data folder is unknown desk_ stays null, so callers have to test
// it afterwards.
void GuestsController::ensureDesk() {
    if (desk_ || w_->folders().dataFolder.isEmpty()) return;
    desk_ = std::make_unique<GuestPhotoDesk>(
        w_->folders().dataFolder + QStringLiteral("/Guests"), [this](const GuestNote& note) {
            // The note is copied and posted to this object's thread, since its text needs the
            // window's language and the log belongs to the window.
            QMetaObject::invokeMethod(
                this, [this, note] { log(GuestNoteText(&w_->texts(), note)); }, Qt::QueuedConnection);
        });
    desk_->setModerate(checked("GuestModerate"));
    connect(desk_.get(), &GuestPhotoDesk::photoWaiting, this, &GuestsController::addWaiting,
            Qt::QueuedConnection);
    connect(desk_.get(), &GuestPhotoDesk::countsChanged, this, &GuestsController::refreshCounts,
            Qt::QueuedConnection);
    // Approving removed the photo's item from the list, so a failed delivery puts it back for
    // another try.
    connect(
        desk_.get(), &GuestPhotoDesk::deliveryFailed, this,
        [this](const QString& id) { addWaiting(id); }, // the desk has told why
        Qt::QueuedConnection);
    for (const QString& id : desk_->waitingIds())
        addWaiting(id); // left waiting when the program last ended
    refreshCounts();
}

// Reads the tab into a server configuration. No value means the server should be off: Enabled is
// not ticked or the code is not valid.
std::optional<GuestServerConfig> GuestsController::wantedConfig() {
    if (!checked("GuestEnabled")) return std::nullopt;
    const QString code = w_->findChild<QLineEdit*>(QStringLiteral("GuestCode"))->text();
    if (!IsEventCode(code)) return std::nullopt;
    GuestServerConfig c;
    c.port = quint16(number("GuestPort", 8090));
    c.code = code.toLatin1();
    // Widened before multiplying: 30 gives 31457280 bytes, while 2048 would already overflow a
    // 32-bit int.
    c.maxBytes = qint64(number("GuestMaxSize", 30)) * 1024 * 1024;
    c.incomingFolder = w_->folders().dataFolder + QStringLiteral("/Guests/Incoming");
    const QString languages = w_->folders().languagesFolder();
    c.english = GuestPageTexts::read(languages, QStringLiteral("English"));
    c.german = GuestPageTexts::read(languages, QStringLiteral("Deutsch"));
    return c;
}

// Brings desk and server in line with the tab. It may be called at any change, since a server
// already running with the same settings is left alone.
void GuestsController::sync() {
    // Off and never used: no Guests folder is made for it.
    if (!desk_ && !checked("GuestEnabled") &&
        !QFileInfo::exists(w_->folders().dataFolder + QStringLiteral("/Guests"))) {
        refreshAddress();
        return;
    }
    ensureDesk();
    if (!desk_) return;
    desk_->setBoothFolder(w_->folders().boothFolder);
    desk_->setModerate(checked("GuestModerate"));
    const std::optional<GuestServerConfig> config = wantedConfig();
    if (!config) {
        // Asked before stopServer(), so the line is logged just when a running server really ends.
        if (serverRunning()) log(message("GuestServerStopped", "The guest server stopped"));
        stopServer();
        stateText_.clear();
        refreshAddress();
        return;
    }
    // Port, code and size limit decide whether a restart is needed. Page texts are not part of the
    // key, so a change in them alone starts nothing; they are taken along at the next start.
    const QByteArray key =
        QByteArray::number(config->port) + ' ' + config->code + ' ' + QByteArray::number(config->maxBytes);
    if (serverRunning() && key == runningKey_) return;
    // Made once and started again for later settings; it keeps using the same desk and event log.
    if (!server_) server_ = std::make_unique<GuestServer>(*desk_, *events_);
    // After a failure runningKey_ is left as it was, so the next sync() with the refused settings
    // tries them again.
    if (const auto error = server_->start(*config)) {
        // A running server goes on as it was; the operator hears why the new one did not start.
        stateText_ = GuestStartErrorText(w_->texts(), *error);
        log(stateText_);
    } else {
        runningKey_ = key;
        stateText_.clear();
        log(message("GuestServerStarted", "The guest server listens on port %1").arg(server_->port()));
        // refreshSnapshot() does nothing while the server is off, so the desk gets the present
        // mosaic now instead of at the next landing.
        refreshShowQueue();
        refreshSnapshot();
    }
    refreshAddress();
}

void GuestsController::stopServer() {
    if (server_) server_->stop();
    runningKey_.clear();
}

// Changes the field and nothing else; the caller has to call sync() for the server to use the
// code.
void GuestsController::newCode() {
    w_->findChild<QLineEdit*>(QStringLiteral("GuestCode"))->setText(NewEventCode());
}

// Adds a waiting photo with its thumbnail and the guest's name. It does nothing when the id is
// already listed or the desk has no waiting file for it.
void GuestsController::addWaiting(const QString& id) {
    if (!list_ || !desk_) return;
    // The same id can come twice: from waitingIds() when the desk is made and from a photoWaiting
    // signal still in the queue.
    for (int i = 0; i < list_->count(); ++i)
        if (list_->item(i)->data(IdRole).toString() == id) return;
    const QString file = desk_->waitingFile(id);
    if (file.isEmpty()) return;
    QImageReader reader(file);
    const QSize size = reader.size();
    // Scaling is left to the reader, so a full-size photo need not be held just for its icon: 4000
    // x 3000 for a 160 x 160 icon is read as 160 x 120.
    if (size.isValid()) reader.setScaledSize(size.scaled(list_->iconSize(), Qt::KeepAspectRatio));
    const std::optional<GuestRecord> record = desk_->record(id);
    // A list item's text is never read as markup; the desk keeps the name on one line.
    auto* item =
        new QListWidgetItem(QIcon(QPixmap::fromImage(reader.read())), record ? record->name : QString());
    item->setData(IdRole, id);
    item->setToolTip(id);
    list_->addItem(item);
    // The first photo becomes the current one, so the keys and buttons have something to act on at
    // once.
    if (!list_->currentItem()) list_->setCurrentItem(item);
}

void GuestsController::approveSelected() {
    if (!desk_ || !list_ || !list_->currentItem()) return;
    // The booth folder may have changed since the last sync(), and approved photos have to go to
    // the present one.
    desk_->setBoothFolder(w_->folders().boothFolder);
    QListWidgetItem* item = list_->currentItem();
    // Deleting the item also takes it out of the list. If the desk does not accept the approval,
    // the photo stays there to be tried again.
    if (desk_->approve(item->data(IdRole).toString())) delete item;
}

void GuestsController::rejectSelected() {
    if (!desk_ || !list_ || !list_->currentItem()) return;
    QListWidgetItem* item = list_->currentItem();
    // As with approving, the item goes only when the desk reports success.
    if (desk_->reject(item->data(IdRole).toString())) delete item;
}

void GuestsController::refreshCounts() {
    auto* label = w_->findChild<QLabel*>(QStringLiteral("GuestCounts"));
    if (!label) return;
    // Before there is a desk, the label shows a default set of counts.
    const GuestPhotoDesk::Counts c = desk_ ? desk_->counts() : GuestPhotoDesk::Counts{};
    label->setText(message("GuestCounts", "Received %1, waiting %2, approved %3, rejected %4, shown %5")
                       .arg(c.received)
                       .arg(c.waiting)
                       .arg(c.approved)
                       .arg(c.rejected)
                       .arg(c.shown));
}

// Rebuilds the guests' address from the LAN address, the port and the code, and updates the
// labels. An empty address stands for a server that is off, and refreshQr() and saveSign() go by
// that.
void GuestsController::refreshAddress() {
    const QString code = w_->findChild<QLineEdit*>(QStringLiteral("GuestCode"))->text();
    const QString address =
        serverRunning() ? QStringLiteral("http://%1:%2/e/%3").arg(lanAddress()).arg(server_->port()).arg(code)
                        : QString();
    if (!serverRunning())
        addressCheck_->stop();
    else if (!addressCheck_->isActive())
        addressCheck_->start();
    // The codes are redrawn just when the address differs, so the regular check costs little while
    // nothing changes.
    if (address != address_) {
        address_ = address;
        if (auto* label = w_->findChild<QLabel*>(QStringLiteral("GuestAddress"))) label->setText(address_);
        refreshQr();
    }
    if (auto* state = w_->findChild<QLabel*>(QStringLiteral("GuestServerState"))) {
        // The reason for a failed start comes before the running state, because the earlier server
        // may still be running while the new settings were refused.
        if (!stateText_.isEmpty())
            state->setText(stateText_);
        else if (serverRunning())
            state->setText(message("GuestServerRunning", "The guest server is running."));
        else
            state->setText(message("GuestServerOff", "The guest server is off."));
    }
}

void GuestsController::refreshQr() {
    if (auto* label = w_->findChild<QLabel*>(QStringLiteral("GuestQrCode"))) {
        // The code is made in device pixels: a label 200 wide at a ratio of 1.5 allows 300, and
        // setting the ratio on the image brings it back within 200 on screen.
        const qreal ratio = label->devicePixelRatioF();
        QImage code = QrCode(address_.toUtf8()).imageWithin(int(label->width() * ratio));
        code.setDevicePixelRatio(ratio);
        label->setPixmap(QPixmap::fromImage(code));
    }
    if (auto* b = w_->findChild<QPushButton*>(QStringLiteral("GuestSignButton")))
        b->setEnabled(!address_.isEmpty());
    if (overlay_) {
        overlay_->setAddress(address_);
        if (auto* corner = w_->findChild<QComboBox*>(QStringLiteral("GuestQrCorner")))
            overlay_->setCorner(corner->currentIndex());
        // The tick box alone is not enough: without an address the overlay stays hidden.
        overlay_->setWanted(checked("GuestShowQr") && !address_.isEmpty());
    }
}

// Draws the sign for the present address and writes it as a PNG where the operator chooses. An
// empty path, as from a cancelled dialog, ends it without a message.
void GuestsController::saveSign() {
    if (address_.isEmpty()) return;
    const QString folder = w_->folders().dataFolder + QStringLiteral("/Guests");
    QDir().mkpath(folder);
    const QString code = w_->findChild<QLineEdit*>(QStringLiteral("GuestCode"))->text();
    const QString suggested = folder + QStringLiteral("/Sign_%1.png").arg(code);
    QString path;
    // When chooseSignPath_ is set it supplies the path and no dialog opens.
    if (chooseSignPath_)
        path = chooseSignPath_(suggested);
    else
        path = QFileDialog::getSaveFileName(w_, message("GuestSignTitle", "Save sign"), suggested,
                                            QStringLiteral("PNG (*.png)"));
    if (path.isEmpty()) return;
    // A name typed without a suffix gets one: "Door" becomes "Door.png".
    if (QFileInfo(path).suffix().isEmpty()) path += QStringLiteral(".png");

    GuestSign sign;
    sign.address = address_;
    sign.code = code;
    sign.invitation =
        message("GuestSignInvitation", "Send us your photos! Scan the code with your phone's camera.");
    sign.codeLabel = w_->texts().caption(QStringLiteral("GuestCodeLbl"));
    // A language without a caption for the code label falls back to English, so the code on the
    // sign is never left without a label.
    if (sign.codeLabel.isEmpty()) sign.codeLabel = QStringLiteral("Event code");
    QString error;
    if (!WritePictureSafely(path, sign.draw(), "PNG", -1, &error)) {
        messages::error(w_, error);
        return;
    }
    log(message("GuestSignSaved", "Sign for the guests saved: %1").arg(path));
}

void GuestsController::refreshTexts() {
    if (auto* corner = w_->findChild<QComboBox*>(QStringLiteral("GuestQrCorner"))) {
        // The order must stay that of GuestQrOverlay::Corner, because refreshQr() passes the combo
        // box index straight to setCorner(). Just the texts are replaced, so the chosen corner
        // survives a change of language.
        const char* const keys[][2] = {{"GuestCornerTopLeft", "Top left"},
                                       {"GuestCornerTopRight", "Top right"},
                                       {"GuestCornerBottomLeft", "Bottom left"},
                                       {"GuestCornerBottomRight", "Bottom right"}};
        for (int i = 0; i < corner->count() && i < 4; ++i)
            corner->setItemText(i, message(keys[i][0], keys[i][1]));
    }
    refreshCounts();
    refreshAddress();
    refreshKeepUp();
}

namespace {

// At a busy booth most photos still lie in the booth folder: the intake takes one per cycle,
// oldest first, after those queued.
QStringList BoothFolderOldestFirst(const QString& folder) {
    QFileInfoList files =
        QDir(folder).entryInfoList({QStringLiteral("*.jpg"), QStringLiteral("*.jpeg")}, QDir::Files);
    // Files with the same time are ordered by name, so repeated listings of an unchanged folder
    // agree.
    std::stable_sort(files.begin(), files.end(), [](const QFileInfo& a, const QFileInfo& b) {
        const qint64 ma = a.lastModified().toMSecsSinceEpoch(), mb = b.lastModified().toMSecsSinceEpoch();
        return ma != mb ? ma < mb : a.fileName() < b.fileName();
    });
    QStringList names;
    for (const QFileInfo& f : files)
        names << f.fileName();
    return names;
}

} // namespace

// The booth folder may be a share on the network or hold hundreds of photos: it is listed on the
// pool, so the show's frames never wait for it. Changes meanwhile ask for one listing more.
void GuestsController::refreshShowQueue() {
    // Works out which booth photos are still to come and gives the desk their order and the time
    // one cycle takes. At most one listing runs at a time; a non-null boothListing_ marks it.
    if (!desk_ || !live_) return;
    if (boothListing_) {
        listBoothAgain_ = true;
        return;
    }
    listBoothAgain_ = false;
    boothListing_ = new QFutureWatcher<QStringList>(this);
    connect(boothListing_, &QFutureWatcherBase::finished, this, [this] {
        const QStringList folder = boothListing_->result();
        // The watcher is still emitting its signal, so it is deleted later. The pointer is cleared
        // first, or the call to refreshShowQueue() below would take the old listing for a running
        // one.
        boothListing_->deleteLater();
        boothListing_ = nullptr;
        // Something changed during the listing, so this result is dropped and a fresh one is
        // fetched.
        if (listBoothAgain_) {
            refreshShowQueue();
            return;
        }
        if (!desk_ || !live_) return;
        QStringList booth;
        const PictureQueue& queue = live_->queue();
        // Queue rows count from 1. Booth photos already queued but not yet shown come first, then
        // the files still in the folder.
        for (int r = 1; r <= queue.newestPicture(); ++r)
            if (const QueueRow& row = queue.row(r); row.booth && row.shown == 0) booth << row.fileName;
        booth << folder;
        // A booth photo's cycle: blend in, still show, flight and pause in half-seconds, as the
        // show runs them now.
        const PhaseSettings t = live_->phaseTimes();
        // Half-seconds become seconds: 4 + 6 + 4 + 3 = 17 gives 8.5, where dividing by an integer
        // would lose the half.
        desk_->setShowQueue(booth, (t.blend + t.booth + t.fly + t.sleep) / 2.0);
    });
    // Set after connecting, so a listing that ends at once is not missed. The worker gets the
    // folder's name alone and touches neither window nor desk.
    boothListing_->setFuture(QtConcurrent::run(BoothFolderOldestFirst, w_->folders().boothFolder));
}

// A value of 100 is normal speed and less is faster. Going 100, 80, 60, 100 logs one line at 80
// and one at the final 100, which works because the old value is compared before it is replaced.
void GuestsController::keepUpChanged(int percent) {
    // One line when the show speeds up and one when it is back, not one per step.
    if (percent < 100 && keepUpPercent_ == 100)
        log(message("GuestKeepUpStarted", "Keep up: %1 photos wait, the show speeds up")
                .arg(live_->keepUp().backlog()));
    else if (percent == 100 && keepUpPercent_ < 100)
        log(message("GuestKeepUpEnded", "Keep up: the show is back at its normal speed"));
    keepUpPercent_ = percent;
    refreshKeepUp();
    // Other phase times change the length of a cycle, so the desk needs the queue's timing again.
    refreshShowQueue();
}

void GuestsController::refreshKeepUp() {
    // At normal speed the label is emptied instead of showing 100 %.
    if (auto* label = w_->findChild<QLabel*>(QStringLiteral("GuestKeepUpState")))
        label->setText(keepUpPercent_ < 100
                           ? message("GuestKeepUpPercent", "Keep up: %1 %").arg(keepUpPercent_)
                           : QString());
}

// Gives the desk the mosaic as the viewer has it, with the cell size by which one tile can be
// found in it. Without a running server nobody asks for it, so the work is saved.
void GuestsController::refreshSnapshot() {
    if (!desk_ || !serverRunning()) return;
    const MosaicGrid& grid = w_->mosaic().grid;
    desk_->setMosaicSnapshot(w_->viewer()->picture(), QSize(grid.cellWidth, grid.cellHeight));
}

void GuestsController::takeEvents() {
    for (const GuestEvent& e : events_->take())
        log(GuestEventText(w_->texts(), e));
}

void GuestsController::log(const QString& line) {
    // While the window is made, the log's start lines are still to be written over its last rows.
    if (!w_->flags().formReady) {
        // The first held line sets the timer and later ones just join the list. std::exchange
        // empties the list while handing it over, so the next first line sets a timer again.
        if (held_.isEmpty())
            QTimer::singleShot(0, this, [this] {
                for (const QString& l : std::exchange(held_, {}))
                    w_->EventLogAppend(l);
            });
        held_ << line;
        return;
    }
    w_->EventLogAppend(line);
}

// Looks up a message by its key in the window's language; the English text goes along with the
// key.
QString GuestsController::message(const char* key, const char* english) const {
    return w_->texts().message(QLatin1String(key), QLatin1String(english));
}

bool GuestsController::checked(const char* name) const {
    auto* box = w_->findChild<QCheckBox*>(QLatin1String(name));
    // A box the window does not have counts as not ticked.
    return box && box->isChecked();
}

int GuestsController::number(const char* name, int fallback) const {
    // The name may belong to a spin box or a slider, tried in that order; the fallback serves when
    // neither exists.
    if (auto* spin = w_->findChild<QSpinBox*>(QLatin1String(name))) return spin->value();
    if (auto* slider = w_->findChild<QSlider*>(QLatin1String(name))) return slider->value();
    return fallback;
}

} // namespace velmora
