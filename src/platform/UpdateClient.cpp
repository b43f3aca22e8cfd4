/*
 * Runs an update as a chain of steps tracked in stage_: a page is read and parsed, then a download
 * passes through file, signature and verification before it is copied to its target. start()
 * begins each transfer, and onFinished() passes the result to the handler for that stage, which
 * starts the next step or goes idle. Once a transfer runs, failures meet in fail(), which resets
 * the state before it signals. fd_ and runFolder_ belong to the download in progress until
 * verified() hands the descriptor to verified_. Only the signature check leaves the client's
 * thread.
 */
#include "platform/UpdateClient.h"

#include "platform/PrivateFolder.h"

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
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace velmora {

// Carries a result from the thread pool back to the client's thread; a client gone by then
// takes its connection with it.
class VerificationDone : public QObject {
    Q_OBJECT
signals:
    // The result travels as an int, a type Qt can queue between threads without registration.
    void finished(int check);
};

namespace {

bool isWebAddress(const QUrl& url) {
    const QString scheme = url.scheme().toLower();
    return url.isValid() && !url.host().isEmpty() &&
           (scheme == QLatin1String("http") || scheme == QLatin1String("https"));
}

// The suffix goes on the path, not on the whole address, so a query stays behind it: /a.bin?x=1
// becomes /a.bin.minisig?x=1.
QUrl signatureAddress(QUrl file) {
    file.setPath(file.path() + QStringLiteral(".minisig"));
    return file;
}

inline constexpr const char* ProductName = "Velmora";

QString systemError() {
    return QString::fromLocal8Bit(std::strerror(errno));
}

bool writeAll(int fd, const char* data, qint64 size) {
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size_t(size));
        if (n < 0 && errno == EINTR) continue;
        // Zero counts as failure too, or the loop might never end.
        if (n <= 0) return false;
        data += n;
        size -= n;
    }
    return true;
}

} // namespace

// The user id in the folder's name keeps users who share a temporary directory apart;
// MakePrivateRunFolder() would refuse a folder that belongs to someone else.
UpdateClient::UpdateClient(QObject* parent)
    : QObject(parent), network_(new QNetworkAccessManager(this)), installed_(QStringLiteral("4.1.0.101")),
      workFolder_(QDir::tempPath() + QStringLiteral("/velmora-updates-%1").arg(::geteuid())) {
    deadline_.setSingleShot(true);
    connect(&deadline_, &QTimer::timeout, this, [this] { abortWith(Failure::Timeout); });
}

UpdateClient::~UpdateClient() {
    cancel();
    closeVerified();
}

void UpdateClient::fetchInfo(const QUrl& page) {
    // Whatever ran before is stopped and the old page forgotten before the address is checked, so
    // even a refused address leaves no stale update information behind.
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

std::pair<const char*, const char*> UpdateClient::failureWords(Failure failure, const QString& detail) {
    switch (failure) {
    case Failure::NoConnection:
        return {"UpdateNoConnection", "No connection to the update server"};
    case Failure::Timeout:
        return {"UpdateTimeout", "The update server did not answer in time"};
    case Failure::HttpError:
        return {"UpdateHttpError", "The update server answered with an error"};
    case Failure::NoTags:
        return {"UpdateNoTags", "The update page holds no update information"};
    case Failure::TooLarge:
        return {"UpdateTooLarge", "The update page or file is larger than allowed"};
    case Failure::BadAddress:
        // An empty detail means the page gave no address at all; otherwise the detail holds the
        // address that was refused.
        return detail.isEmpty() ? std::pair{"UpdateNoDownload", "The update page names no download"}
                                : std::pair{"UpdateBadAddress", "The update address is not a web address"};
    case Failure::NoKey:
        return {"UpdateNoKey", "The update key in the settings is not a valid minisign public key"};
    case Failure::NoSignature:
        return {"UpdateNoSignature", "The download has no signature; it was deleted"};
    case Failure::BadSignature:
        return {"UpdateBadSignature", "The signature does not match the download; it was deleted"};
    case Failure::Refused:
        return {"UpdateRefused", "The signed download is not the update the page offers; it was deleted"};
    case Failure::WriteFailed:
        return {"UpdateWriteFailed", "The download could not be written"};
    }
    return {"", ""};
}

QUrl UpdateClient::downloadAddress() const {
    if (info_.download.isEmpty()) return {};
    // A relative address is completed from the page: v5/app.bin on /upd/index.html becomes
    // /upd/v5/app.bin.
    const QUrl url = pageUrl_.resolved(QUrl(info_.download));
    return isWebAddress(url) ? url : QUrl();
}

void UpdateClient::download(const QString& address, const QString& target) {
    // A call during another transfer or a verification is dropped without a signal.
    if (busy()) return;
    const QUrl url = pageUrl_.resolved(QUrl(address));
    if (!isWebAddress(url)) {
        emit downloadFailed(Failure::BadAddress, address);
        return;
    }
    // Without a key nothing could be verified, so the download stops before a folder or file is
    // made.
    if (!key_) {
        emit downloadFailed(Failure::NoKey, {});
        return;
    }
    closeVerified();
    QString why;
    runFolder_ = MakePrivateRunFolder(workFolder_, &why);
    if (runFolder_.isEmpty()) {
        emit downloadFailed(Failure::WriteFailed, why);
        return;
    }
    // The file keeps the address's name, so a document opens with the program its kind calls for.
    QString name = url.fileName();
    // An address ending in a slash has no file name, and a leading dot would give a hidden file or
    // a name such as "..".
    if (name.isEmpty() || name.startsWith(QLatin1Char('.'))) name = QStringLiteral("update");
    filePath_ = runFolder_ + QLatin1Char('/') + name;
    // O_EXCL insists on a new file, and O_NOFOLLOW refuses a link in its place. Mode 0600 holds
    // until the checks are passed.
    fd_ = ::open(QFile::encodeName(filePath_).constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW,
                 0600);
    if (fd_ < 0) {
        why = filePath_ + QStringLiteral(": ") + systemError();
        // Removes the run folder just made; the reason was built first because this may change
        // errno.
        dropDownload();
        emit downloadFailed(Failure::WriteFailed, why);
        return;
    }
    fileUrl_ = url;
    // Made absolute now, so a later change of the working directory cannot move the target.
    target_ = QFileInfo(target).absoluteFilePath();
    emit downloadStarted(target_);
    start(url, Stage::File);
}

void UpdateClient::cancel() {
    deadline_.stop();
    if (reply_) {
        // abort() emits finished at once. Clearing reply_ and disconnecting first keeps
        // onFinished() from reporting a failure for a deliberate stop.
        QNetworkReply* r = reply_;
        reply_ = nullptr;
        r->disconnect(this);
        r->abort();
        r->deleteLater();
    }
    // Leaving Verify also makes the result of a check still running on the pool count for nothing.
    stage_ = Stage::Idle;
    dropDownload();
}

void UpdateClient::start(const QUrl& url, Stage stage) {
    stage_ = stage;
    body_.clear();
    received_ = 0;
    aborted_ = false;
    QNetworkRequest request(url);
    // Redirects by the server are followed up to five times, but not from https down to http. The
    // redirection named inside a page is separate and handled in pageRead().
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    request.setMaximumRedirectsAllowed(5);
    request.setTransferTimeout(limits_.timeoutMs);
    request.setHeader(QNetworkRequest::UserAgentHeader, QStringLiteral("Velmora/%1").arg(installed_));
    QNetworkReply* reply = network_->get(request);
    // The network stops reading once this much waits unread, so an endless page costs no memory.
    reply->setReadBufferSize(limits_.readBufferBytes);
    reply_ = reply;
    // A declared length over the limit ends the transfer before its body is read. A server may
    // leave the length out, so take() counts the bytes as well.
    connect(reply, &QNetworkReply::metaDataChanged, this, [this, reply] {
        const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
        if (length.isValid() && length.toLongLong() > limit()) abortWith(Failure::TooLarge);
    });
    connect(reply, &QNetworkReply::readyRead, this, &UpdateClient::onReadyRead);
    connect(reply, &QNetworkReply::finished, this, &UpdateClient::onFinished);
    if (stage == Stage::File)
        connect(reply, &QNetworkReply::downloadProgress, this,
                [this](qint64 received, qint64 total) { emit progress(received, total > 0 ? total : -1); });
    // The transfer timeout restarts whenever bytes arrive, so a page trickling in slowly would
    // escape it. This timer limits the page as a whole; a large file may take as long as data
    // keeps coming.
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
    // The first reason wins: a later timeout or limit must not overwrite it while the reply is
    // finishing.
    if (!reply_ || aborted_) return;
    aborted_ = true;
    abortFailure_ = failure;
    abortDetail_ = detail;
    reply_->abort(); // finishes the reply, which reports the failure
}

// Only records the reason for a failure; onReadyRead() then aborts the reply, while onFinished(),
// whose reply is already done, fails directly.
bool UpdateClient::take(const QByteArray& chunk) {
    received_ += chunk.size();
    // Checked before the chunk is stored, so neither body_ nor the file grows past the limit.
    if (received_ > limit()) {
        abortFailure_ = Failure::TooLarge;
        return false;
    }
    if (stage_ != Stage::File) {
        body_ += chunk;
        return true;
    }
    if (!writeAll(fd_, chunk.constData(), chunk.size())) {
        abortFailure_ = Failure::WriteFailed;
        abortDetail_ = filePath_ + QStringLiteral(": ") + systemError();
        return false;
    }
    return true;
}

void UpdateClient::onReadyRead() {
    if (!reply_ || aborted_) return;
    // An error page's body is not the file.
    if (reply_->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() >= 300) {
        // The body is still drained, because a full read buffer would stall the reply and delay
        // its finish.
        reply_->readAll();
        return;
    }
    // Exceeding the limit sets no detail of its own, so an older one must not linger.
    abortDetail_.clear();
    if (!take(reply_->readAll())) abortWith(abortFailure_, abortDetail_);
}

void UpdateClient::onFinished() {
    deadline_.stop();
    QNetworkReply* reply = reply_;
    if (!reply) return;
    // Released before the handlers run, since they may start the next transfer and put its reply
    // here.
    reply_ = nullptr;
    reply->deleteLater();
    // Comes first because an aborted reply also carries an error of its own, which would hide the
    // real reason.
    if (aborted_) return fail(abortFailure_, abortDetail_);

    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // Qt reports a status such as 404 as a reply error too. Testing the status first gives the
    // HTTP words instead of a missing connection.
    if (status >= 300) {
        const QString detail =
            QStringLiteral("HTTP %1 %2")
                .arg(status)
                .arg(reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString());
        return fail(stage_ == Stage::Signature ? Failure::NoSignature : Failure::HttpError, detail.trimmed());
    }
    if (reply->error() != QNetworkReply::NoError) {
        // Qt ends a reply that ran into the transfer timeout as a cancelled operation. Deliberate
        // aborts were dealt with above.
        const bool timedOut = reply->error() == QNetworkReply::OperationCanceledError ||
                              reply->error() == QNetworkReply::TimeoutError;
        if (stage_ == Stage::Signature) return fail(Failure::NoSignature, reply->errorString());
        return fail(timedOut ? Failure::Timeout : Failure::NoConnection, reply->errorString());
    }
    abortDetail_.clear();
    // Bytes that no readyRead delivered are still in the reply and would otherwise be missing from
    // the end.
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
    // Read before the stage is reset, since it decides which signal goes out. The state is clean
    // by the time a slot runs, so the slot may start anew.
    const bool checking = stage_ == Stage::Page;
    stage_ = Stage::Idle;
    dropDownload();
    if (checking)
        emit checkFailed(failure, detail);
    else
        emit downloadFailed(failure, detail);
}

void UpdateClient::pageRead(const QUrl& from) {
    const std::optional<UpdateInfo> page = ParseUpdatePage(body_);
    if (!page) return fail(Failure::NoTags, from.toString());
    // After one redirection a further one is ignored and the page is judged by its own version, so
    // two pages naming each other cannot loop.
    if (!page->redirection.isEmpty() && !redirected_) {
        const QUrl next = from.resolved(QUrl(page->redirection));
        if (!isWebAddress(next)) return fail(Failure::BadAddress, page->redirection);
        redirected_ = true;
        return start(next, Stage::Page);
    }
    if (page->version.isEmpty()) return fail(Failure::NoTags, from.toString());
    stage_ = Stage::Idle;
    info_ = *page;
    // The address after any redirects, because relative download addresses resolve against the
    // page that really answered.
    pageUrl_ = from;
    emit infoRead(info_);
    if (IsNewerVersion(info_.version, installed_)) emit updateAvailable(info_);
}

void UpdateClient::fileRead() {
    // Brings out late write errors before the signature is fetched.
    if (::fsync(fd_) != 0)
        return fail(Failure::WriteFailed, filePath_ + QStringLiteral(": ") + systemError());
    // The same file read-only: a program cannot be started while a descriptor may still write it.
    const int reading =
        ::open(QByteArray("/proc/self/fd/" + QByteArray::number(fd_)).constData(), O_RDONLY | O_CLOEXEC);
    if (reading < 0) return fail(Failure::WriteFailed, filePath_ + QStringLiteral(": ") + systemError());
    ::close(fd_);
    fd_ = reading;
    start(signatureAddress(fileUrl_), Stage::Signature);
}

void UpdateClient::signatureRead() {
    QString why;
    const auto signature = ParseMinisignature(body_, &why);
    if (!signature) return fail(Failure::BadSignature, why);
    signature_ = *signature;
    // Hashing a large file takes a while; the window goes on meanwhile.
    stage_ = Stage::Verify;
    // The worker gets a descriptor of its own, so cancel() can close fd_ while hashing goes on.
    const int fd = ::fcntl(fd_, F_DUPFD_CLOEXEC, 0);
    if (fd < 0) return fail(Failure::WriteFailed, systemError());
    // If run 1 is cancelled and run 2 is already verifying, a late result of run 1 differs from
    // verification_ and is dropped; the stage alone could not tell them apart.
    const quint64 run = ++verification_;
    auto* done = new VerificationDone;
    connect(done, &VerificationDone::finished, this, [this, run](int check) {
        if (run == verification_ && stage_ == Stage::Verify) verified(check);
    });
    // The worker captures copies and never touches the client, which may be destroyed meanwhile.
    // The result is queued to the client's thread because it is emitted from another one.
    QThreadPool::globalInstance()->start([done, fd, signature = signature_, key = *key_] {
        const SignatureCheck check = VerifyMinisign(fd, signature, key);
        ::close(fd);
        emit done->finished(int(check));
        done->deleteLater();
    });
}

void UpdateClient::verified(int result) {
    // Only Valid goes on; the other results end in fail(), which deletes the download.
    switch (SignatureCheck(result)) {
    case SignatureCheck::Valid:
        break;
    case SignatureCheck::Legacy:
        return fail(Failure::BadSignature,
                    QStringLiteral("a legacy signature (not prehashed) is refused; sign with minisign 0.11 "
                                   "or later, without -l"));
    case SignatureCheck::OtherKey:
        return fail(Failure::BadSignature,
                    QStringLiteral("signed with the key %1, not %2")
                        .arg(MinisignKeyIdText(signature_.keyId), MinisignKeyIdText(key_->keyId)));
    case SignatureCheck::Mismatch:
        return fail(Failure::BadSignature, {});
    case SignatureCheck::CommentMismatch:
        return fail(Failure::BadSignature, QStringLiteral("the trusted comment is not the one signed"));
    case SignatureCheck::Unreadable:
        return fail(Failure::WriteFailed, filePath_ + QStringLiteral(": ") + systemError());
    }
    QString why;
    // The comment is parsed only after the check has covered it, so its fields can be held against
    // the page.
    const auto release = ParseTrustedComment(signature_.trustedComment, &why);
    if (!release) return fail(Failure::Refused, why);
    why = refusal(*release);
    if (!why.isEmpty()) return fail(Failure::Refused, why);
    // Read-only from here on; the owner may still start it.
    if (::fchmod(fd_, 0500) != 0 || !copyToTarget(&why)) return fail(Failure::WriteFailed, why);
    // The descriptor changes owner here. With fd_ and runFolder_ cleared, a later cancel() neither
    // closes it nor deletes the file; the folder stays until a later download clears out old runs.
    verified_ = {fd_, filePath_, target_, release->version, release->runParameters};
    fd_ = -1;
    runFolder_.clear();
    stage_ = Stage::Idle;
    emit downloadVerified(target_);
}

// Returns the first mismatch as text, or an empty string when the release fits.
QString UpdateClient::refusal(const SignedRelease& release) const {
    if (release.product != QLatin1String(ProductName))
        return QStringLiteral("signed for the product %1").arg(release.product);
    // A genuine signature of another release is not enough: it must be for the version the page
    // announced.
    if (release.version != info_.version)
        return QStringLiteral("signed as version %1, the page offers %2").arg(release.version, info_.version);
    // Needed even when page and signature agree, since both could name an old release.
    if (!IsNewerVersion(release.version, installed_))
        return QStringLiteral("version %1 is not newer than the installed %2")
            .arg(release.version, installed_);
    if (release.file != fileUrl_.fileName())
        return QStringLiteral("signed as the file %1, the download is %2")
            .arg(release.file, fileUrl_.fileName());
    return {};
}

bool UpdateClient::copyToTarget(QString* why) {
    const QFileInfo where(target_);
    // The hidden temporary file sits in the target's own folder because a rename cannot cross file
    // systems. Until the rename succeeds, each early return lets QTemporaryFile delete the partial
    // copy.
    QTemporaryFile copy(where.absolutePath() + QStringLiteral("/.") + where.fileName() +
                        QStringLiteral(".XXXXXX.part"));
    if (!copy.open()) {
        *why = where.absolutePath() + QStringLiteral(": ") + copy.errorString();
        return false;
    }
    QByteArray block(1 << 16, Qt::Uninitialized);
    for (off_t offset = 0;;) {
        // Reads through the verified descriptor, not the path. pread takes its own offset, so it
        // does not matter where hashing left the file position.
        const ssize_t n = ::pread(fd_, block.data(), size_t(block.size()), offset);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 || (n > 0 && copy.write(block.constData(), n) != n)) {
            *why = copy.fileName() + QStringLiteral(": ") + (n < 0 ? systemError() : copy.errorString());
            return false;
        }
        if (n == 0) break;
        offset += n;
    }
    // flush() moves Qt's buffer to the system first; fsync alone would miss those bytes.
    if (!copy.flush() || ::fsync(copy.handle()) != 0) {
        *why = copy.fileName() + QStringLiteral(": ") + systemError();
        return false;
    }
    // rename(2) replaces an older file of the name in one step.
    if (std::rename(QFile::encodeName(copy.fileName()).constData(), QFile::encodeName(target_).constData()) !=
        0) {
        *why = target_ + QStringLiteral(": ") + systemError();
        return false;
    }
    // The file now bears the target's name, so there is no temporary file left to remove.
    copy.setAutoRemove(false);
    return true;
}

void UpdateClient::dropDownload() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    // The test for empty matters: QDir with an empty path means the current directory, which would
    // then be deleted.
    if (!runFolder_.isEmpty()) QDir(runFolder_).removeRecursively();
    runFolder_.clear();
}

// Ends the life of the descriptor given out through verifiedUpdate(); a new download or the
// destructor gets here, but cancel() alone does not.
void UpdateClient::closeVerified() {
    if (verified_.fd >= 0) ::close(verified_.fd);
    verified_ = {};
}

} // namespace velmora

#include "UpdateClient.moc"
