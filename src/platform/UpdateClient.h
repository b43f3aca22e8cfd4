#pragma once
// Reads the maker's update information page and downloads the update it names. A download is
// accepted only with a valid minisign signature (the file's address + ".minisig") whose trusted
// comment names this product, the version the page offers (newer than the installed one) and the
// file's name. The file is written into a folder only this user can write, checked through the
// descriptor it was written with, and only then copied to the name the operator chose. Every
// transfer is bounded in size and time, and nothing here blocks: the results come as signals.

#include "platform/UpdateInfo.h"
#include "platform/UpdateSignature.h"

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QUrl>
#include <utility>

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
        Refused, // validly signed, but not the release the page offers
        WriteFailed,
    };
    Q_ENUM(Failure)

    struct Limits {
        qint64 pageBytes = 1 << 20;
        qint64 fileBytes = qint64(512) << 20;
        qint64 signatureBytes = MinisignFileLimit;
        int timeoutMs = 10'000;            // the whole page; a download only while no byte arrives
        qint64 readBufferBytes = 64 << 10; // what the network may hold before it is read
    };

    explicit UpdateClient(QObject* parent = nullptr);
    ~UpdateClient() override;

    void setLimits(const Limits& limits) { limits_ = limits; }
    void setPublicKey(const std::optional<MinisignKey>& key) { key_ = key; }
    void setInstalledVersion(const QString& version) { installed_ = version; }
    // Where downloads are written and checked; made private (0700) on first use.
    void setWorkFolder(const QString& folder) { workFolder_ = folder; }

    // A redirection named by the page is followed once.
    void fetchInfo(const QUrl& page);
    // Relative addresses are taken from the page that was read, which must have been read first.
    void download(const QString& address, const QString& target);
    // Stops whatever runs, without a signal; a download not yet verified is removed.
    void cancel();

    // The language file's key for a failure and its English words.
    static std::pair<const char*, const char*> failureWords(Failure failure, const QString& detail);

    bool busy() const { return stage_ != Stage::Idle; }
    const UpdateInfo& info() const { return info_; }
    // The download address of the page, resolved against it; empty when it is not a web address.
    QUrl downloadAddress() const;
    // The last download that passed every check; fd -1 before.
    const VerifiedUpdate& verifiedUpdate() const { return verified_; }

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
    QString refusal(const SignedRelease& release) const;
    bool copyToTarget(QString* why);
    void dropDownload();
    void closeVerified();

    QNetworkAccessManager* network_;
    QPointer<QNetworkReply> reply_;
    QTimer deadline_;
    Limits limits_;
    std::optional<MinisignKey> key_;
    QString installed_;
    QString workFolder_;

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
    int fd_ = -1;       // the download being written, then read back
    QString runFolder_; // the private folder of this download
    QString filePath_;
    Minisignature signature_;
    VerifiedUpdate verified_;
    quint64 verification_ = 0; // a result of an earlier run is ignored
};

} // namespace velmora
