#pragma once
// The "Check for update" dialog: shows what the maker's page offers, downloads it on request and
// opens it once its signature holds. Not modal: the show goes on while it checks and downloads.

#include "config/LanguageFile.h"
#include "platform/UpdateClient.h"

#include <QDialog>
#include <functional>

class QLabel;
class QProgressBar;
class QPushButton;

namespace velmora {

class UpdateDialog : public QDialog {
    Q_OBJECT
public:
    // Takes the client; closing the dialog stops what it runs.
    UpdateDialog(const InterfaceTexts& texts, UpdateClient* client, QWidget* parent = nullptr);

    void check(const QUrl& page);
    UpdateClient* client() const { return client_; }

    // The folder the save dialog starts in.
    QString startFolder;
    // Asks for the file to save to; empty when cancelled. Tests answer without a dialog.
    std::function<QString(QWidget* parent, const QString& suggestedPath)> chooseSaveName;
    // Opens a verified download with its signed run parameters. Tests record the call.
    std::function<bool(const VerifiedUpdate& update)> openDownload;

    // The client file name of the page, reduced to a bare name that cannot leave the folder.
    static QString SafeFileName(const QString& clientSideName, const QUrl& download);

signals:
    // A verified update was opened: the program ends as on "Exit".
    void updateOpened();

private:
    void AfterGetInfo(const UpdateInfo& info);
    void UpdateAvailable(const UpdateInfo& info);
    void StartDownload();
    void Download(qint64 received, qint64 total);
    void BeforeDownload(const QString& target);
    void AfterDownload(const QString& target);
    void checkFailed(UpdateClient::Failure failure, const QString& detail);
    void downloadFailed(UpdateClient::Failure failure, const QString& detail);

    QString failureText(UpdateClient::Failure failure, const QString& detail) const;
    void setStatus(const QString& text);
    void setDetail(const QString& text);
    QString updateText(int k) const { return texts_.updateText(k); }

    InterfaceTexts texts_;
    UpdateClient* client_;
    QLabel* status_;
    QLabel* detail_;
    QLabel* values_[4];
    QProgressBar* progress_;
    QPushButton* downloadBtn_;
    QPushButton* closeBtn_;
};

} // namespace velmora
