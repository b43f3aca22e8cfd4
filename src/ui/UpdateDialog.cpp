/*
 * Runs an update check and download in one small dialog, driven by the client's signals. check()
 * starts the fetch, the values read fill the table, and the download button becomes usable once
 * the client reports an update. StartDownload() asks where to save and hands over to the client,
 * whose signals then move the gauge and the two text lines. A verified download is opened at once,
 * and updateOpened tells the listeners when that worked.
 */
#include "ui/UpdateDialog.h"

#include "platform/OpenDownload.h"
#include "platform/VersionText.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <climits>

namespace velmora {

namespace {

QLabel* label(QWidget* parent, const char* name, int left, int top, int width) {
    auto* l = new QLabel(parent);
    l->setObjectName(QLatin1String(name));
    // The page's values and addresses are the maker's text, never markup to render.
    l->setTextFormat(Qt::PlainText);
    l->setGeometry(left, top, width, 16);
    return l;
}

QPushButton* button(QWidget* parent, const char* name, const QString& text, int left) {
    auto* b = new QPushButton(text, parent);
    b->setObjectName(QLatin1String(name));
    b->setGeometry(left, 212, 90, 25);
    b->setCursor(Qt::PointingHandCursor);
    // Push buttons in a QDialog are auto-default, so without this the Enter key could start a
    // download or close the window.
    b->setAutoDefault(false);
    return b;
}

} // namespace

// The window flags give a title bar without a close button, so the dialog has its own.
UpdateDialog::UpdateDialog(const InterfaceTexts& texts, UpdateClient* client, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowStaysOnTopHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      texts_(texts), client_(client) {
    setObjectName(QStringLiteral("UpdateDialog"));
    // The dialog deletes itself on closing, so it must be created with new, and a caller must not
    // use its pointer after that.
    setAttribute(Qt::WA_DeleteOnClose);
    setFixedSize(520, 250);
    // The dialog takes over the client, which is destroyed with it.
    client_->setParent(this);

    auto* box = new QGroupBox(QLatin1Char(' ') + updateText(17) + QLatin1Char(' '), this);
    box->setObjectName(QStringLiteral("UpdateBox"));
    box->setGeometry((520 - 493) / 2, 8, 493, 195);
    const char* names[4] = {"ProductLbl", "ClientNameLbl", "InstalledLbl", "AvailableLbl"};
    const int tops[4] = {24, 40, 78, 94};
    // Row i takes its caption from text 10 + i, so texts 10 to 13 must stay in the order in which
    // AfterGetInfo() fills values_.
    for (int i = 0; i < 4; ++i) {
        label(box, "", 15, tops[i], 280)->setText(updateText(10 + i) + QLatin1Char(':'));
        values_[i] = label(box, names[i], 300, tops[i], 185);
    }
    status_ = label(box, "UpdateStatusLbl", 15, 132, 470);
    QFont bold = status_->font();
    bold.setBold(true);
    bold.setPointSize(10);
    status_->setFont(bold);
    status_->setFixedHeight(18);
    QPalette grey = status_->palette();
    grey.setColor(QPalette::WindowText, QColor(69, 69, 69));
    status_->setPalette(grey);
    detail_ = label(box, "UpdateDetailLbl", 15, 151, 470); // under the taller bold status line
    progress_ = new QProgressBar(box);
    progress_->setObjectName(QStringLiteral("UpdateProg"));
    progress_->setGeometry(8, 170, 476, 16);
    progress_->setRange(0, 100);
    progress_->setValue(0);
    progress_->setTextVisible(false);

    downloadBtn_ = button(this, "DownloadBtn", updateText(15), 53);
    closeBtn_ = button(this, "UpdateCloseBtn", updateText(16), 383);
    connect(downloadBtn_, &QPushButton::clicked, this, &UpdateDialog::StartDownload);
    connect(closeBtn_, &QPushButton::clicked, this, &QDialog::close);

    // An empty result stands for a cancelled box, which StartDownload() takes as no download.
    chooseSaveName = [](QWidget* p, const QString& suggested) {
        QFileDialog dialog(p, QStringLiteral("Save file"), suggested, QStringLiteral("Zipped files (*.zip)"));
        dialog.setObjectName(QStringLiteral("SaveUpdateDlg"));
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        return dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty()
                   ? dialog.selectedFiles().first()
                   : QString();
    };
    openDownload = &OpenVerifiedUpdate;

    connect(client_, &UpdateClient::infoRead, this, &UpdateDialog::AfterGetInfo);
    connect(client_, &UpdateClient::updateAvailable, this, &UpdateDialog::UpdateAvailable);
    connect(client_, &UpdateClient::checkFailed, this, &UpdateDialog::checkFailed);
    connect(client_, &UpdateClient::downloadStarted, this, &UpdateDialog::BeforeDownload);
    connect(client_, &UpdateClient::progress, this, &UpdateDialog::Download);
    connect(client_, &UpdateClient::downloadVerified, this, &UpdateDialog::AfterDownload);
    connect(client_, &UpdateClient::downloadFailed, this, &UpdateDialog::downloadFailed);
}

void UpdateDialog::check(const QUrl& page) {
    setStatus({});
    setDetail(updateText(18) + QStringLiteral("..."));
    downloadBtn_->setEnabled(false);
    // Paints at once instead of waiting for the event loop, so the new text is on screen before
    // the fetch begins.
    repaint();
    client_->fetchInfo(page);
}

// Has to come before UpdateAvailable() in a check: it overwrites both text lines and disables the
// button, and would undo what that method sets.
void UpdateDialog::AfterGetInfo(const UpdateInfo& info) {
    progress_->setValue(0);
    setStatus(updateText(19));
    setDetail(updateText(20));
    downloadBtn_->setEnabled(false);
    values_[0]->setText(info.product);
    values_[1]->setText(info.clientSideName);
    values_[2]->setText(QString::fromLatin1(InstalledVersion));
    values_[3]->setText(info.version);
}

void UpdateDialog::UpdateAvailable(const UpdateInfo&) {
    setStatus(updateText(21));
    setDetail(updateText(14));
    downloadBtn_->setEnabled(true);
}

// Reduces the page's name to its last component: "pub/x\setup.zip" gives "setup.zip". A name
// ending in a separator, such as "pub/", leaves nothing, so the file name of the download address
// is used. If that is empty too, or the result starts with a dot, the name becomes update.zip.
QString UpdateDialog::SafeFileName(const QString& clientSideName, const QUrl& download) {
    // Either separator: the name comes from a page written for any system.
    QString name = clientSideName.section(QLatin1Char('/'), -1).section(QLatin1Char('\\'), -1).trimmed();
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        name = download.fileName();
    if (name.isEmpty() || name.startsWith(QLatin1Char('.'))) name = QStringLiteral("update.zip");
    return name;
}

void UpdateDialog::StartDownload() {
    const UpdateInfo& info = client_->info();
    const QUrl address = client_->downloadAddress();
    // Checked before the save box opens, so nobody picks a file name for a download that cannot
    // start.
    if (address.isEmpty()) {
        setDetail(failureText(UpdateClient::Failure::BadAddress, info.download));
        return;
    }
    const QString suggested = QDir(startFolder).filePath(SafeFileName(info.clientSideName, address));
    const QString target = chooseSaveName(this, suggested);
    if (target.isEmpty()) return;
    // Disabled only after the box was accepted, so a cancel leaves the button usable;
    // downloadFailed() enables it again.
    downloadBtn_->setEnabled(false);
    client_->download(info.download, target);
}

// Both figures are shifted alike, so the proportion holds: a total of 3221225472 bytes exceeds an
// int and becomes 3145728.
void UpdateDialog::Download(qint64 received, qint64 total) {
    // The gauge counts in kilobytes past what an int holds.
    const int shift = total > INT_MAX ? 10 : 0;
    // An unknown total gives a maximum of 0, equal to the minimum, which QProgressBar shows as a
    // busy indicator.
    progress_->setMaximum(total > 0 ? int(total >> shift) : 0);
    progress_->setValue(int(received >> shift));
}

void UpdateDialog::BeforeDownload(const QString& target) {
    setDetail(QStringLiteral("%1: %2").arg(updateText(23), QFileInfo(target).fileName()));
}

void UpdateDialog::AfterDownload(const QString& target) {
    setStatus(updateText(22));
    setDetail({});
    // A maximum left at 0 would keep the busy indicator running, so the range is restored along
    // with the value.
    progress_->setMaximum(100);
    progress_->setValue(0);
    // What gets opened is the client's verified update, not the path from the signal; the path
    // serves only for the message.
    if (!openDownload(client_->verifiedUpdate())) {
        setDetail(texts_.message(QStringLiteral("UpdateOpenFailed"),
                                 QStringLiteral("The downloaded file could not be opened")) +
                  QStringLiteral(": ") + QDir::toNativeSeparators(target));
        // The download was verified but not opened, so the user may try again; updateOpened is not
        // emitted in this case.
        downloadBtn_->setEnabled(true);
        return;
    }
    emit updateOpened();
}

// Leaves the status line and the button as they are, since check() has already cleared the one and
// disabled the other.
void UpdateDialog::checkFailed(UpdateClient::Failure failure, const QString& detail) {
    setDetail(failureText(failure, detail));
}

// Failures to do with the signature, the key or a refusal show text 7 and the others text 6; the
// detail line gives the particular reason in both cases.
void UpdateDialog::downloadFailed(UpdateClient::Failure failure, const QString& detail) {
    const bool unverified =
        failure == UpdateClient::Failure::NoSignature || failure == UpdateClient::Failure::BadSignature ||
        failure == UpdateClient::Failure::Refused || failure == UpdateClient::Failure::NoKey;
    setStatus(updateText(unverified ? 7 : 6));
    setDetail(failureText(failure, detail));
    progress_->setMaximum(100);
    progress_->setValue(0);
    downloadBtn_->setEnabled(true);
}

// A lost connection prefers text 4 of the interface texts when it is not empty. Other failures
// look up a message by key, with the English words handed along, and a detail that is not empty
// follows after a colon.
QString UpdateDialog::failureText(UpdateClient::Failure failure, const QString& detail) const {
    QString text;
    if (failure == UpdateClient::Failure::NoConnection && !updateText(4).isEmpty()) {
        text = updateText(4);
    } else {
        const auto [key, english] = UpdateClient::failureWords(failure, detail);
        text = texts_.message(QLatin1String(key), QLatin1String(english));
    }
    return detail.isEmpty() ? text : text + QStringLiteral(": ") + detail;
}

void UpdateDialog::setStatus(const QString& text) {
    status_->setText(text);
}

// The cut is computed for the label's present font and width, so a later change of either would
// need the text set again.
void UpdateDialog::setDetail(const QString& text) {
    // One line: a long address is cut in the middle, the whole of it in the tooltip.
    detail_->setText(detail_->fontMetrics().elidedText(text, Qt::ElideMiddle, detail_->width()));
    detail_->setToolTip(text);
}

} // namespace velmora
