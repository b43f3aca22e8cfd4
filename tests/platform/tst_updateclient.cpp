#include "LoopbackHttp.h"
#include "UpdateFixtures.h"
#include "platform/UpdateClient.h"
#include "platform/UpdateSignature.h"

#include <QDir>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace velmora;
using Failure = UpdateClient::Failure;

Q_DECLARE_METATYPE(std::optional<int>)

class TestUpdateClient : public QObject {
    Q_OBJECT
    TestMaker maker_;

    // A short wait only where the wait is what is tested: a loaded machine may pause longer.
    static UpdateClient::Limits limitsFor(int failure) {
        UpdateClient::Limits l;
        if (failure == int(Failure::Timeout)) l.timeoutMs = 400;
        return l;
    }

private slots:
    void compareVersions_data() {
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        QTest::addColumn<std::optional<int>>("order");
        QTest::newRow("build numbers as numbers") << "4.1.0.101"
                                                  << "4.1.0.110" << std::optional<int>(-1);
        QTest::newRow("minor beats build") << "4.1.0.110"
                                           << "4.2" << std::optional<int>(-1);
        QTest::newRow("missing parts are 0") << "4.2"
                                             << "4.2.0.0" << std::optional<int>(0);
        QTest::newRow("9 < 10") << "4.10"
                                << "4.9" << std::optional<int>(1);
        QTest::newRow("blanks around") << " 4.1.0.101 "
                                       << "4.1.0.101" << std::optional<int>(0);
        QTest::newRow("letters") << "4.2beta"
                                 << "4.1" << std::optional<int>();
        QTest::newRow("empty part") << "4..2"
                                    << "4.1" << std::optional<int>();
        QTest::newRow("empty") << ""
                               << "4.1" << std::optional<int>();
        QTest::newRow("huge part") << "4.99999999999"
                                   << "4.1" << std::optional<int>();
    }
    void compareVersions() {
        QFETCH(QString, a);
        QFETCH(QString, b);
        QFETCH(std::optional<int>, order);
        QCOMPARE(CompareVersions(a, b), order);
        QCOMPARE(IsNewerVersion(a, b), order.value_or(0) > 0);
    }

    void parsePage_data() {
        QTest::addColumn<QByteArray>("html");
        QTest::addColumn<bool>("read");
        QTest::addColumn<QString>("version");
        QTest::addColumn<QString>("run");
        QTest::newRow("as written") << UpdatePage("4.2") << true << "4.2"
                                    << "--install \"quiet mode\"";
        QTest::newRow("content first, single quotes, any case")
            << QByteArray("<META CONTENT='4.3' NAME='MXVERSION'/><meta content=x name=mxRunParameters>")
            << true << "4.3"
            << "x";
        QTest::newRow("redirection alone")
            << QByteArray("<meta name=\"mxRedirection\" content=\"/other\">") << true << ""
            << "";
        QTest::newRow("other tags only")
            << QByteArray("<meta name=\"description\" content=\"4.2\">") << false << ""
            << "";
        QTest::newRow("product without version")
            << QByteArray("<meta name=\"mxProduct\" content=\"Velmora\">") << false << ""
            << "";
        QTest::newRow("not html") << QByteArray("\x00\xff<meta", 7) << false << ""
                                  << "";
    }
    void parsePage() {
        QFETCH(QByteArray, html);
        QFETCH(bool, read);
        QFETCH(QString, version);
        QFETCH(QString, run);
        const auto info = ParseUpdatePage(html);
        QCOMPARE(info.has_value(), read);
        if (!info) return;
        QCOMPARE(info->version, version);
        QCOMPARE(info->runParameters, run);
    }

    void parseKey_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("valid");
        QTest::newRow("64 digits") << QString(64, QLatin1Char('a')) << true;
        QTest::newRow("upper case, blanks")
            << QStringLiteral(" %1 ").arg(QString(64, QLatin1Char('F'))) << true;
        QTest::newRow("too short") << QString(62, QLatin1Char('a')) << false;
        QTest::newRow("not hex") << QString(63, QLatin1Char('a')) + QLatin1Char('g') << false;
        QTest::newRow("empty") << QString() << false;
    }
    void parseKey() {
        QFETCH(QString, text);
        QFETCH(bool, valid);
        const auto key = ParseUpdateKey(text);
        QCOMPARE(key.has_value(), valid);
        if (key) QCOMPARE(key->size(), UpdateKeyBytes);
    }

    void builtInKeyIsAKey() { QCOMPARE(BuiltInUpdateKey().size(), UpdateKeyBytes); }

    // What the page offers; every failure ends in checkFailed, nothing hangs.
    void check_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("read");
        QTest::addColumn<bool>("offered");
        QTest::addColumn<int>("failure");
        QTest::addColumn<QString>("version");
        const int none = -1;
        QTest::newRow("newer version offered") << "/newer" << true << true << none << "4.1.0.110";
        QTest::newRow("same version not offered") << "/same" << true << false << none << "4.1.0.101";
        QTest::newRow("older version not offered") << "/older" << true << false << none << "4.0";
        QTest::newRow("redirection followed once") << "/moved" << true << true << none << "4.2";
        QTest::newRow("http redirect followed") << "/302" << true << true << none << "4.1.0.110";
        QTest::newRow("404") << "/missing" << false << false << int(Failure::HttpError) << "";
        QTest::newRow("page without tags") << "/plain" << false << false << int(Failure::NoTags) << "";
        QTest::newRow("redirection to a page without tags")
            << "/moved-to-plain" << false << false << int(Failure::NoTags) << "";
        QTest::newRow("timeout") << "/silent" << false << false << int(Failure::Timeout) << "";
        QTest::newRow("page too large, by its length")
            << "/huge" << false << false << int(Failure::TooLarge) << "";
        QTest::newRow("page too large, without a length")
            << "/endless" << false << false << int(Failure::TooLarge) << "";
    }
    void check() {
        QFETCH(QString, path);
        QFETCH(bool, read);
        QFETCH(bool, offered);
        QFETCH(int, failure);
        QFETCH(QString, version);

        LoopbackHttp server;
        server.page("/newer", UpdatePage("4.1.0.110"));
        server.page("/same", UpdatePage("4.1.0.101"));
        server.page("/older", UpdatePage("4.0"));
        server.page("/moved", "<meta name=\"mxRedirection\" content=\"/second\">");
        server.page("/second",
                    UpdatePage("4.2", "/files/Velmora.zip", "<meta name=mxRedirection content=/third>"));
        server.page("/third", UpdatePage("9.9"));
        server.set("/302", {302, {}, "Location: /newer\r\n"});
        server.page("/plain", "<html><body>Nothing here</body></html>");
        server.page("/moved-to-plain", "<meta name=\"mxRedirection\" content=\"/plain\">");
        server.set("/silent", {200, {}, {}, true});
        server.set("/huge", {200, QByteArray(2 << 20, 'x')});
        LoopbackHttp::Answer endless{200, QByteArray(2 << 20, 'y')};
        endless.withLength = false;
        server.set("/endless", endless);

        UpdateClient client;
        client.setLimits(limitsFor(failure));
        QSignalSpy info(&client, &UpdateClient::infoRead);
        QSignalSpy available(&client, &UpdateClient::updateAvailable);
        QSignalSpy failed(&client, &UpdateClient::checkFailed);
        client.fetchInfo(server.url(path));
        QTRY_VERIFY_WITH_TIMEOUT(info.size() + failed.size() == 1, 20000);
        QTest::qWait(50); // nothing more follows
        QCOMPARE(info.size() + failed.size(), 1);
        QCOMPARE(info.size(), read ? 1 : 0);
        QCOMPARE(available.size(), offered ? 1 : 0);
        QVERIFY(!client.busy());
        if (read) QCOMPARE(client.info().version, version);
        if (!read) QCOMPARE(int(failed.first().at(0).value<Failure>()), failure);
        QVERIFY(!server.requests().contains(QStringLiteral("/third")));
    }

    void unreachableOrForeignAddresses_data() {
        QTest::addColumn<QUrl>("address");
        QTest::addColumn<int>("failure");
        QTcpServer closed;
        closed.listen(QHostAddress::LocalHost);
        const quint16 port = closed.serverPort();
        closed.close();
        QTest::newRow("no connection")
            << QUrl(QStringLiteral("http://127.0.0.1:%1/").arg(port)) << int(Failure::NoConnection);
        QTest::newRow("local file") << QUrl(QStringLiteral("file:///etc/passwd")) << int(Failure::BadAddress);
        QTest::newRow("empty") << QUrl() << int(Failure::BadAddress);
    }
    void unreachableOrForeignAddresses() {
        QFETCH(QUrl, address);
        QFETCH(int, failure);
        UpdateClient client;
        QSignalSpy failed(&client, &UpdateClient::checkFailed);
        client.fetchInfo(address);
        QTRY_COMPARE_WITH_TIMEOUT(failed.size(), 1, 20000);
        QCOMPARE(int(failed.first().at(0).value<Failure>()), failure);
    }

    // Only a file whose signature holds for the key reaches its name; anything else leaves no file.
    void download_data() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<bool>("wrongKey");
        QTest::addColumn<int>("failure");
        const int none = -1;
        QTest::newRow("valid signature") << "/good.zip" << false << none;
        QTest::newRow("tampered file") << "/tampered.zip" << false << int(Failure::BadSignature);
        QTest::newRow("missing signature") << "/unsigned.zip" << false << int(Failure::NoSignature);
        QTest::newRow("signature of another length")
            << "/short-sig.zip" << false << int(Failure::BadSignature);
        QTest::newRow("wrong key") << "/good.zip" << true << int(Failure::BadSignature);
        QTest::newRow("file too large") << "/huge.zip" << false << int(Failure::TooLarge);
        QTest::newRow("file stalls") << "/stalled.zip" << false << int(Failure::Timeout);
        QTest::newRow("404") << "/gone.zip" << false << int(Failure::HttpError);
    }
    void download() {
        QFETCH(QString, file);
        QFETCH(bool, wrongKey);
        QFETCH(int, failure);

        const QByteArray content = QByteArray("PK\x03\x04 the new version ") + QByteArray(300'000, 'v');
        LoopbackHttp server;
        server.page("/page", UpdatePage("4.2"));
        server.file("/good.zip", content);
        server.file("/good.zip.sig", maker_.sign(content));
        QByteArray tampered = content;
        tampered[100] = 'w';
        server.file("/tampered.zip", tampered);
        server.file("/tampered.zip.sig", maker_.sign(content));
        server.file("/unsigned.zip", content);
        server.file("/short-sig.zip", content);
        server.file("/short-sig.zip.sig", maker_.sign(content).left(63));
        server.file("/huge.zip", QByteArray(3 << 20, 'h'));
        server.set("/stalled.zip", {200, {}, {}, true});

        QTemporaryDir dir;
        const QString target = dir.filePath(QStringLiteral("Velmora-4.2.zip"));
        UpdateClient client;
        UpdateClient::Limits limits = limitsFor(failure);
        limits.fileBytes = 1 << 20;
        client.setLimits(limits);
        client.setPublicKey(wrongKey ? TestMaker().publicKey : maker_.publicKey);
        QSignalSpy progress(&client, &UpdateClient::progress);
        QSignalSpy verified(&client, &UpdateClient::downloadVerified);
        QSignalSpy failed(&client, &UpdateClient::downloadFailed);
        client.download(server.url(file).toString(), target);
        QTRY_VERIFY_WITH_TIMEOUT(verified.size() + failed.size() == 1, 20000);

        if (failure < 0) {
            QCOMPARE(verified.first().at(0).toString(), target);
            QFile got(target);
            QVERIFY(got.open(QIODevice::ReadOnly));
            QCOMPARE(got.readAll(), content);
            QVERIFY(!progress.isEmpty());
            QCOMPARE(progress.last().at(0).toLongLong(), qint64(content.size()));
            QCOMPARE(progress.last().at(1).toLongLong(), qint64(content.size()));
        } else {
            QCOMPARE(int(failed.first().at(0).value<Failure>()), failure);
            QVERIFY(!QFile::exists(target));
        }
        // Nothing half-written stays behind either way.
        const QStringList left = QDir(dir.path()).entryList(QDir::Files | QDir::Hidden);
        QCOMPARE(left, failure < 0 ? QStringList{QStringLiteral("Velmora-4.2.zip")} : QStringList{});
    }

    void relativeDownloadIsTakenFromThePage() {
        const QByteArray content = "signed bytes";
        LoopbackHttp server;
        server.page("/site/update.html", UpdatePage("4.2", "files/v.zip"));
        server.file("/site/files/v.zip", content);
        server.file("/site/files/v.zip.sig", maker_.sign(content));
        UpdateClient client;
        client.setPublicKey(maker_.publicKey);
        QSignalSpy info(&client, &UpdateClient::infoRead);
        client.fetchInfo(server.url(QStringLiteral("/site/update.html")));
        QVERIFY(info.wait(20000));
        QCOMPARE(client.downloadAddress(), server.url(QStringLiteral("/site/files/v.zip")));
        QTemporaryDir dir;
        QSignalSpy verified(&client, &UpdateClient::downloadVerified);
        client.download(client.info().download, dir.filePath(QStringLiteral("v.zip")));
        QVERIFY(verified.wait(20000));
    }

    void noKeyAcceptsNothing() {
        UpdateClient client;
        client.setPublicKey({});
        QSignalSpy failed(&client, &UpdateClient::downloadFailed);
        QTemporaryDir dir;
        client.download(QStringLiteral("http://127.0.0.1:1/x.zip"), dir.filePath(QStringLiteral("x.zip")));
        QCOMPARE(failed.size(), 1);
        QCOMPARE(failed.first().at(0).value<Failure>(), Failure::NoKey);
    }
};

QTEST_GUILESS_MAIN(TestUpdateClient)
#include "tst_updateclient.moc"
