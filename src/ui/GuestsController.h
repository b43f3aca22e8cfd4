#pragma once
// Guest uploads in the window: owns the guest desk (DATA/Guests) and the guest server, starts and
// stops the server as the Guests tab says, tells the desk what the show does (landings, the booth
// queue, the mosaic) and lets the operator moderate. The server's and the desk's lines reach the
// event log on the UI thread.

#include <QFutureWatcher>
#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

class QListWidget;

class QTimer;

namespace velmora {

class GuestEventLog;
class GuestPhotoDesk;
class GuestQrOverlay;
class GuestServer;
class LiveController;
class TForm1;
struct GuestServerConfig;

class GuestsController : public QObject {
    Q_OBJECT
public:
    GuestsController(TForm1* window, LiveController* live);
    ~GuestsController() override;

    GuestPhotoDesk* desk() const { return desk_.get(); }
    bool serverRunning() const;
    quint16 serverPort() const;
    // The address guests use: the first IPv4 address of an interface that is up, not loopback.
    static QString lanAddress();

    // The photo selected in the moderation list.
    void approveSelected();
    void rejectSelected();

    // The address shown on the tab and in the QR codes; empty while the server is off.
    QString address() const { return address_; }
    GuestQrOverlay* qrOverlay() const { return overlay_; }
    // Asks where the sign goes (given the suggested path; empty: not saved) and writes it there.
    void saveSign();
    // Replaces the save dialog, for tests.
    void setSignPathChooser(std::function<QString(const QString&)> chooser) {
        chooseSignPath_ = std::move(chooser);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void ensureDesk();
    // Starts, restarts or stops the server to match the tab.
    void sync();
    void stopServer();
    std::optional<GuestServerConfig> wantedConfig();
    void newCode();
    void addWaiting(const QString& id);
    void refreshCounts();
    void refreshAddress();
    void refreshQr();
    void refreshTexts();
    void refreshShowQueue();
    void keepUpChanged(int percent);
    void refreshKeepUp();
    void refreshSnapshot();
    void takeEvents();
    void log(const QString& line);
    QString message(const char* key, const char* english) const;
    bool checked(const char* name) const;
    int number(const char* name, int fallback) const;

    TForm1* w_;
    LiveController* live_;
    QListWidget* list_ = nullptr;
    std::unique_ptr<GuestEventLog> events_;
    std::unique_ptr<GuestPhotoDesk> desk_;
    std::unique_ptr<GuestServer> server_; // after the desk and the log it uses: goes first
    QByteArray runningKey_;               // the config the server runs with
    QString stateText_;                   // the server's state or why it did not start
    QStringList held_;                    // log lines told before the window was ready
    int keepUpPercent_ = 100;
    // The picture queue changes cell by cell: its rows are read once per turn of the event loop.
    QTimer* showQueueDue_ = nullptr;
    QFutureWatcher<QStringList>* boothListing_ = nullptr;
    bool listBoothAgain_ = false;
    QString address_;
    GuestQrOverlay* overlay_ = nullptr;
    // The machine's address may change during an evening (another network, a new lease).
    QTimer* addressCheck_ = nullptr;
    std::function<QString(const QString&)> chooseSignPath_;
};

} // namespace velmora
