#pragma once
// Reads the maker's update information page and downloads the update it names. A download is
// accepted only with a valid detached signature (the file's address + ".sig"); until then it lives
// under a temporary name beside the target, and a file that fails is deleted. Every transfer is
// bounded in size and time, and nothing here blocks: the results come as signals.

#include "platform/UpdateInfo.h"

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QUrl>

class QFile;
class QNetworkAccessManager;
class QNetworkReply;

namespace velmora {

class UpdateClient : public QObject {
    Q_OBJECT
public:
    enum class Failure {
        NoConnection,
        Timeout,
        HttpError,
        NoTags,
        TooLarge,
        BadAddress,
        NoKey,
        NoSignature,
        BadSignature,
        WriteFailed,
    };
    Q_ENUM(Failure)

    struct Limits {
        qint64 pageBytes = 1 << 20;
        qint64 fileBytes = qint64(512) << 20;
        qint64 signatureBytes = 4096;
        int timeoutMs = 10'000; // the whole page; a download only while no byte arrives
    };

    explicit UpdateClient(QObject* parent = nullptr);
    ~UpdateClient() override;

    void setLimits(const Limits& limits) { limits_ = limits; }
    void setPublicKey(const QByteArray& key) { key_ = key; }
    void setInstalledVersion(const QString& version) { installed_ = version; }

    // A redirection named by the page is followed once.
    void fetchInfo(const QUrl& page);
    // Relative addresses are taken from the page that was read.
    void download(const QString& address, const QString& target);
    // Stops whatever runs, without a signal; a partial download is removed.
    void cancel();

    bool busy() const { return stage_ != Stage::Idle; }
    const UpdateInfo& info() const { return info_; }
    // The download address of the page, resolved against it; empty when it is not a web address.
    QUrl downloadAddress() const;

signals:
    void infoRead(const velmora::UpdateInfo& info);
    void updateAvailable(const velmora::UpdateInfo& info);
    void checkFailed(velmora::UpdateClient::Failure failure, const QString& detail);
    void downloadStarted(const QString& target);
    void progress(qint64 received, qint64 total); // total -1 while unknown
    void downloadVerified(const QString& target);
    void downloadFailed(velmora::UpdateClient::Failure failure, const QString& detail);

private:
    enum class Stage { Idle, Page, File, Signature, Verify };

    void start(const QUrl& url, Stage stage);
    void onReadyRead();
    void onFinished();
    // Takes a chunk of the body; a failure when it breaks a limit or cannot be written.
    bool take(const QByteArray& chunk);
    void abortWith(Failure failure, const QString& detail = {});
    qint64 limit() const;
    void fail(Failure failure, const QString& detail);
    void pageRead(const QUrl& from);
    void fileRead();
    void signatureRead();
    void verified(int check);
    void dropPartFile();

    QNetworkAccessManager* network_;
    QPointer<QNetworkReply> reply_;
    QTimer deadline_;
    Limits limits_;
    QByteArray key_;
    QString installed_;

    Stage stage_ = Stage::Idle;
    QByteArray body_;
    qint64 received_ = 0;
    bool aborted_ = false;
    Failure abortFailure_ = Failure::NoConnection;
    QString abortDetail_;
    bool redirected_ = false;

    UpdateInfo info_;
    QUrl pageUrl_;
    QUrl fileUrl_;
    QString target_;
    QFile* part_ = nullptr;
    quint64 verification_ = 0; // a result of an earlier run is ignored
};

} // namespace velmora
