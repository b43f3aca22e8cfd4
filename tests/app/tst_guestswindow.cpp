#include "FileSizeLimit.h"
#include "QrReader.h"
#include "ShowFolders.h"
#include "TestPictures.h"
#include "config/IniFile.h"
#include "guests/GuestPhotoDesk.h"
#include "guests/UploadForm.h"
#include "ui/ComViewer.h"
#include "ui/EventLog.h"
#include "ui/GuestQrOverlay.h"
#include "ui/GuestsController.h"
#include "ui/LiveController.h"
#include "ui/MosaViewer.h"
#include "ui/OperatorMessages.h"
#include "ui/SettingsBinder.h"
#include "ui/TForm1.h"

#include <QBuffer>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QHttpMultiPart>
#include <QImageReader>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPushButton>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

using namespace velmora;

namespace {

constexpr char Code[] = "K7PX3QMR";

quint16 FreePort() {
    QTcpServer probe;
    probe.listen(QHostAddress::AnyIPv4, 0);
    return probe.serverPort();
}

QByteArray Jpeg(const QImage& image) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPG", 90);
    return bytes;
}

// A show's data folder whose settings switch guest uploads on, and the window built on it.
struct Stage {
    QTemporaryDir dir;
    std::unique_ptr<TForm1> window;
    GuestsController* guests = nullptr;
    QNetworkAccessManager net;
    QStringList told;

    explicit Stage(quint16 port, bool moderate = true) {
        messages::setSink([this](messages::Kind, const QString& text) {
            told << text;
            return true;
        });
        testing::MakeShowFolders(dir);
        const QString settings = dir.filePath("Settings/Velmora.ini");
        IniFile ini = IniFile::load(settings);
        ini.writeString("Guests", "Enabled", "1");
        ini.writeString("Guests", "Port", QString::number(port));
        ini.writeString("Guests", "Code", Code);
        ini.writeString("Guests", "Moderate", moderate ? "1" : "0");
        ini.save(settings);
        window = std::make_unique<TForm1>(dir.path());
        guests = window->findChild<GuestsController*>();
    }
    ~Stage() { messages::setSink({}); }

    template <typename T> T* control(const char* name) const {
        return window->findChild<T*>(QLatin1String(name));
    }
    QUrl url(const QString& rest) const {
        return QUrl(QStringLiteral("http://127.0.0.1:%1/e/%2%3").arg(guests->serverPort()).arg(Code, rest));
    }
    QNetworkReply* upload(const QByteArray& photo, const QByteArray& name) {
        QHttpMultiPart* form = GuestUploadForm(photo, name);
        QNetworkReply* reply = net.post(QNetworkRequest(url("/photos")), form);
        form->setParent(reply);
        return reply;
    }
    static bool finished(QNetworkReply* reply) {
        return QTest::qWaitFor([reply] { return reply->isFinished(); }, 30000);
    }
    QJsonObject status(const QString& id) {
        std::unique_ptr<QNetworkReply> reply(net.get(QNetworkRequest(url("/photos/" + id))));
        if (!finished(reply.get())) return {};
        return QJsonDocument::fromJson(reply->readAll()).object();
    }
    int logged(const QString& part) const {
        int n = 0;
        for (int r = 1; r <= window->eventLog()->eventCount(); ++r)
            n += window->eventLog()->entry(r).text.contains(part);
        return n;
    }
};

} // namespace

class GuestsWindow : public QObject {
    Q_OBJECT

private slots:
    // The whole way of a guest's photo through the window: sent over HTTP, shown for moderation
    // under the guest's name, approved into the booth folder, landed in the mosaic.
    void uploadIsModeratedAndLands() {
        Stage s(FreePort());
        QVERIFY(s.guests && s.guests->serverRunning());
        QVERIFY(s.control<QLabel>("GuestAddress")
                    ->text()
                    .endsWith(QStringLiteral(":%1/e/%2").arg(s.guests->serverPort()).arg(Code)));

        std::unique_ptr<QNetworkReply> reply(s.upload(Jpeg(testing::Patches(320, 240, 5)), "<b>Anna</b>"));
        QVERIFY(Stage::finished(reply.get()));
        QCOMPARE(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 201);
        const QString id = QJsonDocument::fromJson(reply->readAll()).object().value("id").toString();
        QVERIFY(!id.isEmpty());

        auto* list = s.control<QListWidget>("GuestWaitingList");
        QVERIFY(QTest::qWaitFor([list] { return list->count() == 1; }, 30000));
        QCOMPARE(list->item(0)->text(), QStringLiteral("<b>Anna</b>"));
        QVERIFY(!list->item(0)->icon().isNull());
        QCOMPARE(s.status(id).value("state").toString(), QStringLiteral("waiting"));
        QVERIFY(QDir(s.dir.filePath("Booth")).entryList(QDir::Files).isEmpty());

        list->setCurrentRow(0);
        list->setFocus();
        QTest::keyClick(list, Qt::Key_A);
        QCOMPARE(list->count(), 0);
        s.guests->desk()->finishWork();
        const QStringList booth = QDir(s.dir.filePath("Booth")).entryList({"Guest_*.jpg"}, QDir::Files);
        QCOMPARE(booth.size(), 1);
        QVERIFY(booth.first().contains(id));
        QCOMPARE(s.status(id).value("state").toString(), QStringLiteral("approved"));

        emit s.window->findChild<LiveController*>()->pictureLanded(booth.first(), 2, 3);
        const QJsonObject onWall = s.status(id);
        QCOMPARE(onWall.value("state").toString(), QStringLiteral("onwall"));
        QCOMPARE(onWall.value("column").toInt(), 3); // counted from 1 for the guest
        QCOMPARE(onWall.value("row").toInt(), 4);
        QTRY_VERIFY(s.control<QLabel>("GuestCounts")->text().contains(QStringLiteral("shown 1")));
    }

    // Reject by key keeps the photo under Rejected and out of the booth folder.
    void rejectedStaysOutOfTheShow() {
        Stage s(FreePort());
        std::unique_ptr<QNetworkReply> reply(s.upload(Jpeg(testing::Patches(320, 240, 6)), "x"));
        QVERIFY(Stage::finished(reply.get()));
        const QString id = QJsonDocument::fromJson(reply->readAll()).object().value("id").toString();
        auto* list = s.control<QListWidget>("GuestWaitingList");
        QVERIFY(QTest::qWaitFor([list] { return list->count() == 1; }, 30000));
        list->setCurrentRow(0);
        QTest::keyClick(list, Qt::Key_R);
        s.guests->desk()->finishWork();
        QCOMPARE(s.status(id).value("state").toString(), QStringLiteral("rejected"));
        QVERIFY(QDir(s.dir.filePath("Booth")).entryList(QDir::Files).isEmpty());
        QCOMPARE(QDir(s.dir.filePath("Guests/Rejected")).entryList(QDir::Files).size(), 1);
    }

    // Switching off closes the port; switching on again opens it.
    void switchingOffStopsTheServer() {
        const quint16 port = FreePort();
        Stage s(port);
        QVERIFY(s.guests->serverRunning());
        s.control<QCheckBox>("GuestEnabled")->setChecked(false);
        QVERIFY(!s.guests->serverRunning());
        QVERIFY(s.control<QLabel>("GuestAddress")->text().isEmpty());
        std::unique_ptr<QNetworkReply> reply(
            s.net.get(QNetworkRequest(QUrl(QStringLiteral("http://127.0.0.1:%1/e/%2").arg(port).arg(Code)))));
        QVERIFY(Stage::finished(reply.get()));
        QCOMPARE(reply->error(), QNetworkReply::ConnectionRefusedError);
        s.control<QCheckBox>("GuestEnabled")->setChecked(true);
        QVERIFY(s.guests->serverRunning());
        QCOMPARE(s.guests->serverPort(), port);
    }

    // A port another program holds is told in the log and on the tab; the setting stays.
    void takenPortIsTold() {
        QTcpServer holder;
        QVERIFY(holder.listen(QHostAddress::AnyIPv4, 0));
        Stage s(holder.serverPort());
        QVERIFY(!s.guests->serverRunning());
        const QString port = QString::number(holder.serverPort());
        QVERIFY(s.control<QLabel>("GuestServerState")->text().contains(port));
        QTRY_COMPARE(s.logged(s.control<QLabel>("GuestServerState")->text()), 1);
        QVERIFY(s.control<QCheckBox>("GuestEnabled")->isChecked());
        QCOMPARE(s.window->CurrentSettings().guests.port, int(holder.serverPort()));
        QVERIFY(s.told.isEmpty());
    }

    // A guest's place counts the booth photos still in the booth folder, which the intake takes
    // one per cycle before a later one, and the wait follows the bars.
    void placeCountsTheBoothFolder() {
        Stage s(FreePort(), false);
        for (int i = 1; i <= 3; ++i)
            QVERIFY(testing::Patches(320, 240, i)
                        .save(s.dir.filePath(QStringLiteral("Booth/booth%1.jpg").arg(i))));
        SetControlValue(s.window.get(), "BlendBar", 6); // a cycle of (6 + 10 + 10 + 10) / 2 s
        std::unique_ptr<QNetworkReply> reply(s.upload(Jpeg(testing::Patches(320, 240, 7)), "x"));
        QVERIFY(Stage::finished(reply.get()));
        const QString id = QJsonDocument::fromJson(reply->readAll()).object().value("id").toString();
        s.guests->desk()->finishWork();
        QTRY_COMPARE(s.status(id).value("state").toString(), QStringLiteral("approved"));
        // The booth folder is listed on the pool.
        QTRY_COMPARE(s.status(id).value("queuePlace").toInt(), 4);
        QCOMPARE(s.status(id).value("estimatedWaitSeconds").toInt(), 72);
    }

    // The tab shows Keep up's pace while it acts; the log gets a line when it starts and one when
    // the show is back at its speed, not one per step.
    void keepUpIsShownAndLoggedOnce() {
        Stage s(FreePort());
        auto* live = s.window->findChild<LiveController*>();
        auto* pace = s.control<QLabel>("GuestKeepUpState");
        QVERIFY(pace && pace->text().isEmpty());
        for (int percent : {90, 80, 70})
            emit live->keepUpChanged(percent);
        QCOMPARE(pace->text(), QStringLiteral("Keep up: 70 %"));
        QCOMPARE(s.logged("the show speeds up"), 1);
        for (int percent : {80, 90, 100})
            emit live->keepUpChanged(percent);
        QVERIFY(pace->text().isEmpty());
        QCOMPARE(s.logged("the show speeds up"), 1);
        QCOMPARE(s.logged("back at its normal speed"), 1);
    }

    // Settings go to the file as the tab holds them, a fresh code included.
    void newCodeIsStoredAndServed() {
        Stage s(FreePort());
        const QString before = s.control<QLineEdit>("GuestCode")->text();
        s.control<QPushButton>("GuestNewCodeBtn")->click();
        const QString after = s.control<QLineEdit>("GuestCode")->text();
        QVERIFY(IsEventCode(after));
        QVERIFY(after != before);
        QCOMPARE(s.window->CurrentSettings().guests.code, after);
        QVERIFY(s.control<QLabel>("GuestAddress")->text().endsWith("/e/" + after));
    }

    // The tab shows the code of the address it prints, follows a new code and shows none while
    // the server is off.
    void tabShowsTheAddressCode() {
        if (!testing::HaveQrReader()) QSKIP("zbarimg (Debian zbar-tools) is not installed");
        Stage s(FreePort());
        auto* qr = s.control<QLabel>("GuestQrCode");
        auto* sign = s.control<QPushButton>("GuestSignButton");
        auto* address = s.control<QLabel>("GuestAddress");
        const auto shown = [qr] { return testing::ReadQrCodes(qr->pixmap().toImage()); };
        QCOMPARE(shown(), QStringList{address->text()});
        QVERIFY(sign->isEnabled());

        s.control<QPushButton>("GuestNewCodeBtn")->click();
        QVERIFY(!address->text().endsWith(Code));
        QCOMPARE(shown(), QStringList{address->text()});

        s.control<QCheckBox>("GuestEnabled")->setChecked(false);
        QVERIFY(qr->pixmap().isNull());
        QVERIFY(!sign->isEnabled());
    }

    // With Show QR on, the code sits in the chosen corner of the viewer, large enough to read
    // across a room and readable in what the viewer shows; it is never in what a recording takes,
    // steps aside for a commercial and goes with the server.
    void viewerShowsTheCode_data() {
        QTest::addColumn<int>("corner");
        QTest::addColumn<bool>("right");
        QTest::addColumn<bool>("bottom");
        QTest::newRow("top left") << 0 << false << false;
        QTest::newRow("top right") << 1 << true << false;
        QTest::newRow("bottom left") << 2 << false << true;
        QTest::newRow("bottom right") << 3 << true << true;
    }
    void viewerShowsTheCode() {
        QFETCH(int, corner);
        QFETCH(bool, right);
        QFETCH(bool, bottom);
        Stage s(FreePort());
        s.window->resize(1280, 800);
        s.window->show();
        QVERIFY(QTest::qWaitForWindowExposed(s.window.get()));
        MosaViewer* viewer = s.window->viewer();
        viewer->setPicture(testing::Patches(640, 480, 7));
        auto* overlay = viewer->findChild<GuestQrOverlay*>();
        QVERIFY(overlay);
        QVERIFY(!overlay->isVisible()); // Show QR is off

        s.control<QComboBox>("GuestQrCorner")->setCurrentIndex(corner);
        s.control<QCheckBox>("GuestShowQr")->setChecked(true);
        QVERIFY(overlay->isVisible());
        const QRect at = overlay->geometry();
        QVERIFY(viewer->rect().contains(at));
        QCOMPARE(at.center().x() > viewer->width() / 2, right);
        QCOMPARE(at.center().y() > viewer->height() / 2, bottom);
        const int shorter = qMin(viewer->width(), viewer->height());
        const int side = qRound(overlay->codeImage().width() / overlay->codeImage().devicePixelRatio());
        QVERIFY2(side <= shorter * 0.18 && side > shorter * 0.14, qPrintable(QString::number(side)));

        if (testing::HaveQrReader()) {
            QCOMPARE(testing::ReadQrCodes(viewer->grab().toImage()),
                     QStringList{s.control<QLabel>("GuestAddress")->text()});
            QVERIFY(testing::ReadQrCodes(viewer->composed()).isEmpty());
        }

        viewer->comViewer()->show();
        QVERIFY(!overlay->isVisible());
        viewer->comViewer()->hide();
        QVERIFY(overlay->isVisible());
        s.control<QCheckBox>("GuestEnabled")->setChecked(false);
        QVERIFY(!overlay->isVisible());
    }

    // The sign goes where the operator chooses (suggested in DATA/Guests), printable and with the
    // address in its code; a full disk is told and leaves no file behind.
    void signIsSaved() {
        Stage s(FreePort());
        QVERIFY(QDir(s.dir.path()).mkpath("Out"));
        QString suggested;
        QString chosen = s.dir.filePath("Out/sign.png");
        s.guests->setSignPathChooser([&](const QString& path) {
            suggested = path;
            return chosen;
        });
        s.control<QPushButton>("GuestSignButton")->click();
        QCOMPARE(suggested, s.dir.filePath(QStringLiteral("Guests/Sign_%1.png").arg(Code)));
        QVERIFY(s.told.isEmpty());
        QCOMPARE(QImageReader(chosen).size(), QSize(2480, 3508));
        if (testing::HaveQrReader())
            QCOMPARE(testing::ReadQrCodesInFile(chosen),
                     QStringList{s.control<QLabel>("GuestAddress")->text()});

        chosen = s.dir.filePath("Out/full.png");
        {
            FileSizeLimit full(4096);
            QVERIFY(full.active());
            s.control<QPushButton>("GuestSignButton")->click();
        }
        QCOMPARE(s.told.size(), 1);
        QVERIFY2(s.told.first().contains("disk full"), qPrintable(s.told.first()));
        QCOMPARE(QDir(s.dir.filePath("Out")).entryList(QDir::Files | QDir::Hidden), QStringList{"sign.png"});
    }
};

QTEST_MAIN(GuestsWindow)
#include "tst_guestswindow.moc"
