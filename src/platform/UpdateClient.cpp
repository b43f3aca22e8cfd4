#include "platform/UpdateClient.h"

#include "platform/UpdateSignature.h"

#include <QDir>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTemporaryFile>
#include <QThreadPool>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <unistd.h>

namespace velmora {

// Carries a result from the thread pool back to the client's thread; a client gone by then
// takes its connection with it.
class VerificationDone : public QObject {
    Q_OBJECT
signals:
    void finished(int check);
};

namespace {

bool isWebAddress(const QUrl& url) {
    const QString scheme = url.scheme().toLower();
    return url.isValid() && !url.host().isEmpty() &&
           (scheme == QLatin1String("http") || scheme == QLatin1String("https"));
}

QUrl signatureAddress(QUrl file) {
    file.setPath(file.path() + QStringLiteral(".sig"));
    return file;
}

} // namespace

UpdateClient::UpdateClient(QObject* parent)
    : QObject(parent), network_(new QNetworkAccessManager(this)), installed_(QStringLiteral("4.1.0.101")) {
    deadline_.setSingleShot(true);
    connect(&deadline_, &QTimer::timeout, this, [this] { abortWith(Failure::Timeout); });
}

UpdateClient::~UpdateClient() {
    cancel();
}

void UpdateClient::fetchInfo(const QUrl& page) {
    cancel();
    redirected_ = false;
    info_ = {};
    pageUrl_.clear();
    if (!isWebAddress(page)) {
        emit checkFailed(Failure::BadAddress, page.toString());
        return;
    }
    start(page, Stage::Page);
}

QUrl UpdateClient::downloadAddress() const {
    if (info_.download.isEmpty()) return {};
    const QUrl url = pageUrl_.resolved(QUrl(info_.download));
    return isWebAddress(url) ? url : QUrl();
}

void UpdateClient::download(const QString& address, const QString& target) {
    if (busy()) return;
    const QUrl url = pageUrl_.resolved(QUrl(address));
    if (!isWebAddress(url)) {
        emit downloadFailed(Failure::BadAddress, address);
        return;
    }
    if (key_.size() != UpdateKeyBytes) {
        emit downloadFailed(Failure::NoKey, {});
        return;
    }
    const QFileInfo where(target);
    auto* part = new QTemporaryFile(where.absolutePath() + QStringLiteral("/.") + where.fileName() +
                                        QStringLiteral(".XXXXXX.part"),
                                    this);
    part->setAutoRemove(false);
    if (!part->open()) {
        const QString why = part->errorString();
        delete part;
        emit downloadFailed(Failure::WriteFailed, where.absolutePath() + QStringLiteral(": ") + why);
        return;
    }
    part_ = part;
    fileUrl_ = url;
    target_ = where.absoluteFilePath();
    emit downloadStarted(target_);
    start(url, Stage::File);
}

void UpdateClient::cancel() {
    deadline_.stop();
    if (reply_) {
        QNetworkReply* r = reply_;
        reply_ = nullptr;
        r->disconnect(this);
        r->abort();
        r->deleteLater();
    }
    stage_ = Stage::Idle;
    dropPartFile();
}

void UpdateClient::start(const QUrl& url, Stage stage) {
    stage_ = stage;
    body_.clear();
    received_ = 0;
    aborted_ = false;
    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    request.setMaximumRedirectsAllowed(5);
    request.setTransferTimeout(limits_.timeoutMs);
    request.setHeader(QNetworkRequest::UserAgentHeader, QStringLiteral("Velmora/%1").arg(installed_));
    QNetworkReply* reply = network_->get(request);
    reply_ = reply;
    connect(reply, &QNetworkReply::metaDataChanged, this, [this, reply] {
        const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
        if (length.isValid() && length.toLongLong() > limit()) abortWith(Failure::TooLarge);
    });
    connect(reply, &QNetworkReply::readyRead, this, &UpdateClient::onReadyRead);
    connect(reply, &QNetworkReply::finished, this, &UpdateClient::onFinished);
    if (stage == Stage::File)
        connect(reply, &QNetworkReply::downloadProgress, this,
                [this](qint64 received, qint64 total) { emit progress(received, total > 0 ? total : -1); });
    if (stage == Stage::Page) deadline_.start(limits_.timeoutMs);
}

qint64 UpdateClient::limit() const {
    switch (stage_) {
    case Stage::Page:
        return limits_.pageBytes;
    case Stage::File:
        return limits_.fileBytes;
    default:
        return limits_.signatureBytes;
    }
}

void UpdateClient::abortWith(Failure failure, const QString& detail) {
    if (!reply_ || aborted_) return;
    aborted_ = true;
    abortFailure_ = failure;
    abortDetail_ = detail;
    reply_->abort(); // finishes the reply, which reports the failure
}

bool UpdateClient::take(const QByteArray& chunk) {
    received_ += chunk.size();
    if (received_ > limit()) {
        abortFailure_ = Failure::TooLarge;
        return false;
    }
    if (stage_ != Stage::File) {
        body_ += chunk;
        return true;
    }
    if (part_->write(chunk) != chunk.size()) {
        abortFailure_ = Failure::WriteFailed;
        abortDetail_ = part_->fileName() + QStringLiteral(": ") + part_->errorString();
        return false;
    }
    return true;
}

void UpdateClient::onReadyRead() {
    if (!reply_ || aborted_) return;
    // An error page's body is not the file.
    if (reply_->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() >= 300) {
        reply_->readAll();
        return;
    }
    abortDetail_.clear();
    if (!take(reply_->readAll())) abortWith(abortFailure_, abortDetail_);
}

void UpdateClient::onFinished() {
    deadline_.stop();
    QNetworkReply* reply = reply_;
    if (!reply) return;
    reply_ = nullptr;
    reply->deleteLater();
    if (aborted_) return fail(abortFailure_, abortDetail_);

    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (status >= 300) {
        const QString detail =
            QStringLiteral("HTTP %1 %2")
                .arg(status)
                .arg(reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString());
        return fail(stage_ == Stage::Signature ? Failure::NoSignature : Failure::HttpError, detail.trimmed());
    }
    if (reply->error() != QNetworkReply::NoError) {
        const bool timedOut = reply->error() == QNetworkReply::OperationCanceledError ||
                              reply->error() == QNetworkReply::TimeoutError;
        if (stage_ == Stage::Signature) return fail(Failure::NoSignature, reply->errorString());
        return fail(timedOut ? Failure::Timeout : Failure::NoConnection, reply->errorString());
    }
    abortDetail_.clear();
    if (!take(reply->readAll())) return fail(abortFailure_, abortDetail_);

    switch (stage_) {
    case Stage::Page:
        return pageRead(reply->url());
    case Stage::File:
        return fileRead();
    case Stage::Signature:
        return signatureRead();
    case Stage::Idle:
    case Stage::Verify:
        return;
    }
}

void UpdateClient::fail(Failure failure, const QString& detail) {
    const bool checking = stage_ == Stage::Page;
    stage_ = Stage::Idle;
    dropPartFile();
    if (checking)
        emit checkFailed(failure, detail);
    else
        emit downloadFailed(failure, detail);
}

void UpdateClient::pageRead(const QUrl& from) {
    const std::optional<UpdateInfo> page = ParseUpdatePage(body_);
    if (!page) return fail(Failure::NoTags, from.toString());
    if (!page->redirection.isEmpty() && !redirected_) {
        const QUrl next = from.resolved(QUrl(page->redirection));
        if (!isWebAddress(next)) return fail(Failure::BadAddress, page->redirection);
        redirected_ = true;
        return start(next, Stage::Page);
    }
    if (page->version.isEmpty()) return fail(Failure::NoTags, from.toString());
    stage_ = Stage::Idle;
    info_ = *page;
    pageUrl_ = from;
    emit infoRead(info_);
    if (IsNewerVersion(info_.version, installed_)) emit updateAvailable(info_);
}

void UpdateClient::fileRead() {
    bool written = part_->flush() && ::fsync(part_->handle()) == 0;
    const QString why = written ? QString() : QString::fromLocal8Bit(std::strerror(errno));
    part_->close();
    if (!written || part_->error() != QFileDevice::NoError)
        return fail(Failure::WriteFailed,
                    part_->fileName() + QStringLiteral(": ") + (why.isEmpty() ? part_->errorString() : why));
    start(signatureAddress(fileUrl_), Stage::Signature);
}

void UpdateClient::signatureRead() {
    // Hashing a large file takes a while; the window goes on meanwhile.
    stage_ = Stage::Verify;
    const quint64 run = ++verification_;
    auto* done = new VerificationDone;
    connect(done, &VerificationDone::finished, this, [this, run](int check) {
        if (run == verification_ && stage_ == Stage::Verify) verified(check);
    });
    QThreadPool::globalInstance()->start([done, path = part_->fileName(), signature = body_, key = key_] {
        emit done->finished(int(VerifyFileSignature(path, signature, key)));
        done->deleteLater();
    });
}

void UpdateClient::verified(int result) {
    const auto check = SignatureCheck(result);
    if (check != SignatureCheck::Valid)
        return fail(Failure::BadSignature,
                    check == SignatureCheck::Malformed
                        ? QStringLiteral("the signature is not %1 bytes").arg(UpdateSignatureBytes)
                        : QString());
    // rename(2) replaces an older file of the name in one step.
    if (std::rename(QFile::encodeName(part_->fileName()).constData(),
                    QFile::encodeName(target_).constData()) != 0)
        return fail(Failure::WriteFailed,
                    target_ + QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(errno)));
    delete part_;
    part_ = nullptr;
    stage_ = Stage::Idle;
    emit downloadVerified(target_);
}

void UpdateClient::dropPartFile() {
    if (!part_) return;
    part_->close();
    QFile::remove(part_->fileName());
    delete part_;
    part_ = nullptr;
}

} // namespace velmora

#include "UpdateClient.moc"
