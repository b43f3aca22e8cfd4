/*
 * Tests the update client against small HTTP servers on the loopback address, from reading the
 * offer page to starting the downloaded program. The parsers and the version comparison are tested
 * alone, on texts from data rows; the later slots run a whole client. There the order matters:
 * limits, work folder and key are set first, then fetchInfo must report infoRead before download
 * is called, because the signed version is held against the page's. The download rows share
 * releases_, which initTestCase fills once with files signed by maker_, while other slots start a
 * server of their own.
 */
#include "EndlessPage.h"
#include "FakeProgram.h"
#include "LoopbackHttp.h"
#include "UpdateFixtures.h"
#include "platform/OpenDownload.h"
#include "platform/UpdateClient.h"
#include "platform/UpdateSignature.h"

#include <QDir>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <sys/stat.h>

using namespace velmora;
using Failure = UpdateClient::Failure;

// Test data travels through QVariant, so addColumn and QFETCH can carry the optional order of
// compareVersions only once the type is declared to Qt.
Q_DECLARE_METATYPE(std::optional<int>)

class TestUpdateClient : public QObject {
    Q_OBJECT
    TestMaker maker_;
    // 21 bytes of head and 300,000 letters: large enough to arrive in pieces, yet below the 1 MiB
    // file limit that download() sets. The first four bytes are compared again through the open
    // descriptor.
    QByteArray content_ = QByteArray("PK\x03\x04 the new version ") + QByteArray(300'000, 'v');
    LoopbackHttp releases_;

    // A short wait only where the wait is what is tested: a loaded machine may pause longer.
    static UpdateClient::Limits limitsFor(int failure) {
        // Takes an int because the data rows store the failure as a number, with -1 for none. Rows
        // that do not expect Timeout keep the client's default wait.
        UpdateClient::Limits l;
        if (failure == int(Failure::Timeout)) l.timeoutMs = 400;
        return l;
    }

private slots:
    // Every release the download cases need, signed once.
    void initTestCase() {
        // Differs on purpose from the run parameters UpdatePage writes (--install "quiet mode"),
        // so download() can tell whether the signed ones or the page's were used.
        const QByteArray run = "--apply \"signed mode\"";
        auto release = [&](const char* path, const QByteArray& bytes, const QByteArray& signature) {
            // The signature is served under the file's own path plus .minisig. An empty signature
            // registers nothing there, which is the state unsigned.zip needs.
            releases_.file(QLatin1String(path), bytes);
            if (!signature.isEmpty())
                releases_.file(QLatin1String(path) + QStringLiteral(".minisig"), signature);
        };
        releases_.page("/page", UpdatePage("4.2", "/good.zip"));
        releases_.page("/old-page", UpdatePage("4.0", "/old.zip"));
        release("/good.zip", content_, maker_.sign(content_, TestMaker::release("4.2", "good.zip", run)));
        // Writing through the index detaches the copy, so content_ keeps its bytes. Position 100
        // lies in the run of 'v' after the 21-byte head: one letter changes, the length does not.
        QByteArray tampered = content_;
        tampered[100] = 'w';
        release("/tampered.zip", tampered,
                maker_.sign(content_, TestMaker::release("4.2", "tampered.zip", run)));
        release("/unsigned.zip", content_, {});
        // A minisign signature is 74 bytes, 100 characters in base64. The first 100 bytes of the
        // text therefore end inside the second line, and the parser finds fewer than four lines.
        release("/short-sig.zip", content_,
                maker_.sign(content_, TestMaker::release("4.2", "short-sig.zip")).left(100));
        release("/legacy.zip", content_,
                maker_.sign(content_, TestMaker::release("4.2", "legacy.zip"), true));
        // Changed after signing and to the same length, so the layout still parses and the file's
        // own signature still holds. Only minisign's second signature, which also covers the
        // trusted comment, can notice the edit.
        release("/edited.zip", content_,
                maker_.sign(content_, TestMaker::release("4.2", "edited.zip", "--safe"))
                    .replace("run=--safe", "run=--evil"));
        // From here to product.zip the signatures themselves hold; what disagrees is the signed
        // text: another version, a version that is not newer, another file name, another product.
        // That is why their rows expect Refused and not BadSignature.
        release("/other-version.zip", content_,
                maker_.sign(content_, TestMaker::release("4.3", "other-version.zip")));
        release("/old.zip", content_, maker_.sign(content_, TestMaker::release("4.0", "old.zip")));
        release("/renamed.zip", content_, maker_.sign(content_, TestMaker::release("4.2", "good.zip")));
        release("/product.zip", content_,
                maker_.sign(content_, "product=Other version=4.2 file=product.zip"));
        // 3 << 20 is 3,145,728 bytes against the limit of 1,048,576 in download(). It has no
        // signature either, yet its row expects TooLarge, so the size has to be judged before a
        // missing signature is reported.
        release("/huge.zip", QByteArray(3 << 20, 'h'), {});
        releases_.set("/stalled.zip", {200, {}, {}, true});
    }

    void compareVersions_data() {
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        // An empty optional means the two texts have no order because one of them is not a
        // version; 0 means they are equal.
        QTest::addColumn<std::optional<int>>("order");
        QTest::newRow("build numbers as numbers") << "4.1.0.101"
                                                  << "4.1.0.110" << std::optional<int>(-1);
        QTest::newRow("minor beats build") << "4.1.0.110"
                                           << "4.2" << std::optional<int>(-1);
        QTest::newRow("missing parts are 0") << "4.2"
                                             << "4.2.0.0" << std::optional<int>(0);
        // Compared as text, "10" would sort before "9" and give -1. Parts have to be compared as
        // numbers.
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
        // 99999999999 does not fit a 32-bit int. The expected result is no order at all, not the
        // order of a wrapped number.
        QTest::newRow("huge part") << "4.99999999999"
                                   << "4.1" << std::optional<int>();
    }
    void compareVersions() {
        QFETCH(QString, a);
        QFETCH(QString, b);
        QFETCH(std::optional<int>, order);
        QCOMPARE(CompareVersions(a, b), order);
        // Text without an order counts as not newer: "4.2beta" against "4.1" gives no value,
        // value_or makes it 0, and 0 > 0 is false.
        QCOMPARE(IsNewerVersion(a, b), order.value_or(0) > 0);
    }

    void parsePage_data() {
        QTest::addColumn<QByteArray>("html");
        QTest::addColumn<bool>("read");
        QTest::addColumn<QString>("version");
        QTest::addColumn<QString>("run");
        QTest::newRow("as written") << UpdatePage("4.2") << true << "4.2"
                                    << "--install \"quiet mode\"";
        // Covers several liberties of HTML at once: upper case, either order of the attributes,
        // single quotes, no quotes, and a tag closed with a slash.
        QTest::newRow("content first, single quotes, any case")
            << QByteArray("<META CONTENT='4.3' NAME='MXVERSION'/><meta content=x name=mxRunParameters>")
            << true << "4.3"
            << "x";
        // A redirection is enough for the page to count as read, with an empty version, since the
        // client has to get its target from the result. A product name alone, two rows below, is
        // not.
        QTest::newRow("redirection alone")
            << QByteArray("<meta name=\"mxRedirection\" content=\"/other\">") << true << ""
            << "";
        QTest::newRow("other tags only")
            << QByteArray("<meta name=\"description\" content=\"4.2\">") << false << ""
            << "";
        QTest::newRow("product without version")
            << QByteArray("<meta name=\"mxProduct\" content=\"Velmora\">") << false << ""
            << "";
        // The length is given because the text begins with a zero byte, which would otherwise end
        // it at once: 1 + 1 + 5 bytes make 7.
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
        // The remaining columns mean nothing for a page that was not read, and dereferencing the
        // empty optional would be undefined.
        if (!info) return;
        QCOMPARE(info->version, version);
        QCOMPARE(info->runParameters, run);
    }

    void parseKey_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("valid");
        const QString line = maker_.publicKey;
        QTest::newRow("the .pub line") << line << true;
        QTest::newRow("blanks around") << QStringLiteral(" %1\n").arg(line) << true;
        // 64 letters 'a' are valid base64 as well, but decode to 48 bytes, while a minisign public
        // key has 42. The length has to give the old form away.
        QTest::newRow("the old 64 hex digits") << QString(64, QLatin1Char('a')) << false;
        // Four base64 characters are three bytes, so the shortened line still decodes without an
        // error and only its length is wrong.
        QTest::newRow("cut short") << line.left(line.size() - 4) << false;
        // Only the two bytes that name the algorithm are replaced; the key id, the key and the
        // total length stay as they were.
        QTest::newRow("another algorithm")
            << QString::fromLatin1(("Xx" + QByteArray::fromBase64(line.toLatin1()).mid(2)).toBase64())
            << false;
        QTest::newRow("whole .pub file") << QStringLiteral("untrusted comment: k\n") + line << false;
        QTest::newRow("empty") << QString() << false;
    }
    void parseKey() {
        QFETCH(QString, text);
        QFETCH(bool, valid);
        const auto key = ParseMinisignKey(text);
        QCOMPARE(key.has_value(), valid);
        if (key) QCOMPARE(key->publicKey.size(), MinisignPublicKeyBytes);
    }

    void builtInKeyIsAKey() { QVERIFY(BuiltInUpdateKey().has_value()); }

    // The signature file comes from any server: only minisign's own layout is read.
    void parseSignature_data() {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<bool>("read");
        const QByteArray good = maker_.sign("x", TestMaker::release("4.2", "x.zip"));
        // The text ends in a line break, so the split gives a fifth, empty piece. Entries 0 to 3
        // are the real lines: untrusted comment, signature, trusted comment and the signature over
        // both.
        const QList<QByteArray> lines = good.split('\n');
        QTest::newRow("as minisign writes it") << good << true;
        QTest::newRow("CR LF line ends") << QByteArray(good).replace("\n", "\r\n") << true;
        QTest::newRow("no final line break") << good.chopped(1) << true;
        QTest::newRow("a fifth line") << good + "more\n" << false;
        QTest::newRow("three lines") << lines.mid(0, 3).join('\n') << false;
        QTest::newRow("no untrusted comment") << "comment: x\n" + lines.mid(1).join('\n') << false;
        QTest::newRow("signature cut short")
            << QList<QByteArray>{lines[0], lines[1].chopped(4), lines[2], lines[3]}.join('\n') << false;
        // QByteArray::fromBase64 skips foreign characters by default. The row passes only if the
        // parser is stricter than that or notices the missing character by the length.
        QTest::newRow("signature not base64")
            << QList<QByteArray>{lines[0], QByteArray(lines[1]).replace(5, 1, "*"), lines[2], lines[3]}.join(
                   '\n')
            << false;
        QTest::newRow("unknown algorithm")
            << QList<QByteArray>{lines[0], ("XX" + QByteArray::fromBase64(lines[1]).mid(2)).toBase64(),
                                 lines[2], lines[3]}
                   .join('\n')
            << false;
        QTest::newRow("control character in the trusted comment")
            << QList<QByteArray>{lines[0], lines[1], lines[2] + '\x1b', lines[3]}.join('\n') << false;
        QTest::newRow("trusted comment over the limit")
            << QList<QByteArray>{lines[0], lines[1], "trusted comment: " + QByteArray(1025, 'c'), lines[3]}
                   .join('\n')
            << false;
        QTest::newRow("larger than a signature file") << good + QByteArray(5000, '\n') << false;
        QTest::newRow("empty") << QByteArray() << false;
    }
    void parseSignature() {
        QFETCH(QByteArray, text);
        QFETCH(bool, read);
        QString why;
        const auto signature = ParseMinisignature(text, &why);
        // The reason is printed when a row goes the wrong way. Further down, a refused text must
        // have filled it in, and an accepted one must give back its trusted comment without the
        // "trusted comment: " prefix.
        QVERIFY2(signature.has_value() == read, qPrintable(why));
        if (read)
            QCOMPARE(signature->trustedComment, TestMaker::release("4.2", "x.zip"));
        else
            QVERIFY(!why.isEmpty());
    }

    void parseTrustedComment_data() {
        QTest::addColumn<QByteArray>("comment");
        QTest::addColumn<bool>("read");
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("run");
        QTest::newRow("without run") << QByteArray("product=Velmora version=4.2 file=V.zip") << true
                                     << "V.zip"
                                     << "";
        // run takes everything up to the end, blanks and quotes included, and so has to be the
        // last field. In the other fields a blank ends the value, which is why the extra=1 row is
        // refused.
        QTest::newRow("run to the end, blanks and quotes")
            << QByteArray("product=Velmora version=4.2 file=V.zip run=--mode \"a b\" -q") << true << "V.zip"
            << "--mode \"a b\" -q";
        QTest::newRow("fields out of order")
            << QByteArray("version=4.2 product=Velmora file=V.zip") << false << ""
            << "";
        QTest::newRow("no file") << QByteArray("product=Velmora version=4.2") << false << ""
                                 << "";
        QTest::newRow("another field")
            << QByteArray("product=Velmora version=4.2 file=V.zip extra=1") << false << ""
            << "";
        QTest::newRow("empty version") << QByteArray("product=Velmora version= file=V.zip") << false << ""
                                       << "";
        // The signed name must be a bare file name; one with a folder part could point outside the
        // folder it is joined to.
        QTest::newRow("a path for a file")
            << QByteArray("product=Velmora version=4.2 file=../V.zip") << false << ""
            << "";
        QTest::newRow("minisign's own comment")
            << QByteArray("timestamp:1700000000\tfile:V.zip") << false << ""
            << "";
        // The byte 0xff occurs nowhere in UTF-8, so the comment cannot be decoded and must be
        // refused as a whole, not read with a replacement character.
        QTest::newRow("not UTF-8") << QByteArray("product=Velm\xff version=4.2 file=V.zip") << false << ""
                                   << "";
    }
    void parseTrustedComment() {
        QFETCH(QByteArray, comment);
        QFETCH(bool, read);
        QFETCH(QString, file);
        QFETCH(QString, run);
        const auto release = ParseTrustedComment(comment);
        QCOMPARE(release.has_value(), read);
        if (!release) return;
        // The accepted rows all carry the same product and version, so these two are compared with
        // constants and need no column.
        QCOMPARE(release->product, QStringLiteral("Velmora"));
        QCOMPARE(release->version, QStringLiteral("4.2"));
        QCOMPARE(release->file, file);
        QCOMPARE(release->runParameters, run);
    }

    // What the page offers; every failure ends in checkFailed, nothing hangs.
    void check_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("read");
        QTest::addColumn<bool>("offered");
        QTest::addColumn<int>("failure");
        QTest::addColumn<QString>("version");
        // Failures are stored as int so that -1 can stand for a check that ends well.
        const int none = -1;
        QTest::newRow("newer version offered") << "/newer" << true << true << none << "4.1.0.110";
        QTest::newRow("same version not offered") << "/same" << true << false << none << "4.1.0.101";
        QTest::newRow("older version not offered") << "/older" << true << false << none << "4.0";
        // /moved names /second, which offers 4.2 and itself names /third with 9.9. Version 4.2
        // must win, and check() also makes sure /third was never requested.
        QTest::newRow("redirection followed once") << "/moved" << true << true << none << "4.2";
        QTest::newRow("http redirect followed") << "/302" << true << true << none << "4.1.0.110";
        QTest::newRow("404") << "/missing" << false << false << int(Failure::HttpError) << "";
        QTest::newRow("page without tags") << "/plain" << false << false << int(Failure::NoTags) << "";
        QTest::newRow("redirection to a page without tags")
            << "/moved-to-plain" << false << false << int(Failure::NoTags) << "";
        QTest::newRow("timeout") << "/silent" << false << false << int(Failure::Timeout) << "";
        // Two ways to notice the excess: here the announced length already tells, in the next row
        // the bytes have to be counted while they arrive.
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

        // A server for each row, so the list of requests looked at in the end holds this row's
        // alone.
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
        // Either signal ends the wait, so a row that goes the wrong way fails quickly in the
        // checks below and not by running out of time.
        QTRY_VERIFY_WITH_TIMEOUT(info.size() + failed.size() == 1, 20000);
        QTest::qWait(50); // nothing more follows
        QCOMPARE(info.size() + failed.size(), 1);
        QCOMPARE(info.size(), read ? 1 : 0);
        // infoRead comes for any page that could be read; updateAvailable only if its version is
        // newer as well.
        QCOMPARE(available.size(), offered ? 1 : 0);
        QVERIFY(!client.busy());
        if (read) QCOMPARE(client.info().version, version);
        if (!read) QCOMPARE(int(failed.first().at(0).value<Failure>()), failure);
        QVERIFY(!server.requests().contains(QStringLiteral("/third")));
    }

    void unreachableOrForeignAddresses_data() {
        QTest::addColumn<QUrl>("address");
        QTest::addColumn<int>("failure");
        // Listening for a moment lets the system pick a free port, and after the close nobody
        // answers there. The port must be read before close(), since a server that is not
        // listening reports 0.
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
        // Polls the count instead of calling wait(), which sees only signals sent while it runs
        // and would miss a bad address reported from within fetchInfo.
        QTRY_COMPARE_WITH_TIMEOUT(failed.size(), 1, 20000);
        QCOMPARE(int(failed.first().at(0).value<Failure>()), failure);
    }

    // An endless page while the window is busy: the network may not read on without the client.
    void endlessPageWaitsForTheReader() {
        EndlessPage server;
        UpdateClient client;
        QSignalSpy failed(&client, &UpdateClient::checkFailed);
        client.fetchInfo(server.url());
        // What the system's socket buffers may hold, plus the page limit and some slack.
        const qint64 bound = EndlessPage::socketBuffers() + UpdateClient::Limits{}.pageBytes + (4 << 20);
        // Asks for one byte more than allowed: if the network keeps reading without the client,
        // the server passes the bound and the last check fails. Otherwise it stalls, and the
        // client reports TooLarge once the event loop runs again.
        server.waitUntilSentOrStalled(bound + 1);
        QTRY_COMPARE_WITH_TIMEOUT(failed.size(), 1, 20000);
        QCOMPARE(failed.first().at(0).value<Failure>(), Failure::TooLarge);
        QVERIFY2(server.sent() <= bound, qPrintable(QStringLiteral("%1 bytes sent").arg(server.sent())));
    }

    // Only a file whose signature holds for the key, and whose signed comment names this product,
    // the page's version (newer than ours) and the file, reaches its name.
    void download_data() {
        QTest::addColumn<QString>("page");
        QTest::addColumn<QString>("file");
        QTest::addColumn<bool>("wrongKey");
        QTest::addColumn<int>("failure");
        QTest::addColumn<QString>("why");
        const int none = -1;
        // BadSignature is for a signature that cannot be read or does not hold; Refused for one
        // that holds but whose signed comment does not fit the offer.
        const int bad = int(Failure::BadSignature), refused = int(Failure::Refused);
        QTest::newRow("valid signature") << "/page"
                                         << "/good.zip" << false << none << "";
        QTest::newRow("tampered file") << "/page"
                                       << "/tampered.zip" << false << bad << "";
        QTest::newRow("missing signature") << "/page"
                                           << "/unsigned.zip" << false << int(Failure::NoSignature) << "";
        QTest::newRow("signature cut short") << "/page"
                                             << "/short-sig.zip" << false << bad << "four lines";
        // The same file and signature as in the first row; only the client's key differs.
        QTest::newRow("wrong key") << "/page"
                                   << "/good.zip" << true << bad << "signed with the key";
        QTest::newRow("legacy signature") << "/page"
                                          << "/legacy.zip" << false << bad << "legacy";
        QTest::newRow("trusted comment edited") << "/page"
                                                << "/edited.zip" << false << bad << "trusted comment";
        QTest::newRow("signed for another version")
            << "/page"
            << "/other-version.zip" << false << refused << "signed as version 4.3";
        // Page, file and signed comment agree on 4.0 here, so nothing but the comparison with the
        // client's own version can stop the step back.
        QTest::newRow("an older release offered again") << "/old-page"
                                                        << "/old.zip" << false << refused << "not newer";
        QTest::newRow("signed for another file") << "/page"
                                                 << "/renamed.zip" << false << refused << "good.zip";
        QTest::newRow("signed for another product") << "/page"
                                                    << "/product.zip" << false << refused << "Other";
        QTest::newRow("file too large") << "/page"
                                        << "/huge.zip" << false << int(Failure::TooLarge) << "";
        QTest::newRow("file stalls") << "/page"
                                     << "/stalled.zip" << false << int(Failure::Timeout) << "";
        QTest::newRow("404") << "/page"
                             << "/gone.zip" << false << int(Failure::HttpError) << "";
    }
    void download() {
        QFETCH(QString, page);
        QFETCH(QString, file);
        QFETCH(bool, wrongKey);
        QFETCH(int, failure);
        QFETCH(QString, why);

        // The target and the client's work folder are kept apart so that each can be listed for
        // leftovers on its own.
        QTemporaryDir dir, work;
        const QString target = dir.filePath(QStringLiteral("Velmora-4.2.zip"));
        UpdateClient client;
        UpdateClient::Limits limits = limitsFor(failure);
        limits.fileBytes = 1 << 20;
        client.setLimits(limits);
        client.setWorkFolder(work.filePath(QStringLiteral("updates")));
        client.setPublicKey(ParseMinisignKey(wrongKey ? TestMaker().publicKey : maker_.publicKey));
        QSignalSpy info(&client, &UpdateClient::infoRead);
        client.fetchInfo(releases_.url(page));
        // The page must be read before the download starts: its version is what the signed one is
        // compared with.
        QVERIFY(info.wait(20000));
        QSignalSpy progress(&client, &UpdateClient::progress);
        QSignalSpy verified(&client, &UpdateClient::downloadVerified);
        QSignalSpy failed(&client, &UpdateClient::downloadFailed);
        // The row's file is requested, not the one the page names, so a few pages serve many
        // files. The signed file name is therefore matched with this address.
        client.download(releases_.url(file).toString(), target);
        QTRY_VERIFY_WITH_TIMEOUT(verified.size() + failed.size() == 1, 20000);

        const QString runs = work.filePath(QStringLiteral("updates"));
        if (failure < 0) {
            // The message may be built even when the check passes. value(0) then gives an empty
            // list, where first() on an empty spy would not be allowed.
            QVERIFY2(failed.isEmpty(), qPrintable(failed.value(0).value(1).toString()));
            QCOMPARE(verified.first().at(0).toString(), target);
            QFile got(target);
            QVERIFY(got.open(QIODevice::ReadOnly));
            QCOMPARE(got.readAll(), content_);
            QCOMPARE(progress.last().at(0).toLongLong(), qint64(content_.size()));
            // Run parameters are the maker's signed ones, never the page's.
            const VerifiedUpdate& v = client.verifiedUpdate();
            QCOMPARE(v.runParameters, QStringLiteral("--apply \"signed mode\""));
            QCOMPARE(v.version, QStringLiteral("4.2"));
            QVERIFY(v.file.startsWith(runs + QLatin1Char('/')));
            QByteArray head(4, 0);
            // Reads through the descriptor the client kept open, not through the name. pread
            // leaves the descriptor's position where it was.
            QCOMPARE(::pread(v.fd, head.data(), 4, 0), 4);
            QCOMPARE(head, content_.left(4));
            // Both the work folder and the folder of this download inside it must be open to the
            // owner alone. lstat looks at the entry itself, so a symbolic link is not mistaken for
            // its target, and the mask drops the bits for the file type.
            for (const QString& folder : {runs, QFileInfo(v.file).absolutePath()}) {
                struct stat st {};
                QCOMPARE(::lstat(QFile::encodeName(folder).constData(), &st), 0);
                QCOMPARE(st.st_mode & 0777, mode_t(0700));
            }
        } else {
            QVERIFY(verified.isEmpty());
            QCOMPARE(int(failed.first().at(0).value<Failure>()), failure);
            QVERIFY2(failed.first().at(1).toString().contains(why),
                     qPrintable(failed.first().at(1).toString()));
            QVERIFY(!QFile::exists(target));
            // Hidden entries are listed too, so a temporary file or folder whose name begins with
            // a dot would be found.
            QCOMPARE(QDir(runs).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
                     QStringList());
        }
        // Nothing half-written stays behind either way.
        const QStringList left = QDir(dir.path()).entryList(QDir::Files | QDir::Hidden);
        QCOMPARE(left, failure < 0 ? QStringList{QStringLiteral("Velmora-4.2.zip")} : QStringList{});
    }

    void relativeDownloadIsTakenFromThePage() {
        LoopbackHttp server;
        // The page's address ends in update.html, so files/v.zip resolves to /site/files/v.zip and
        // not to /files/v.zip. download() is handed the relative text and has to resolve it
        // itself.
        server.page("/site/update.html", UpdatePage("4.2", "files/v.zip"));
        server.file("/site/files/v.zip", content_);
        server.file("/site/files/v.zip.minisig", maker_.sign(content_, TestMaker::release("4.2", "v.zip")));
        QTemporaryDir dir;
        UpdateClient client;
        client.setWorkFolder(dir.filePath(QStringLiteral("updates")));
        client.setPublicKey(ParseMinisignKey(maker_.publicKey));
        QSignalSpy info(&client, &UpdateClient::infoRead);
        client.fetchInfo(server.url(QStringLiteral("/site/update.html")));
        QVERIFY(info.wait(20000));
        QCOMPARE(client.downloadAddress(), server.url(QStringLiteral("/site/files/v.zip")));
        QSignalSpy verified(&client, &UpdateClient::downloadVerified);
        client.download(client.info().download, dir.filePath(QStringLiteral("v.zip")));
        QVERIFY(verified.wait(20000));
    }

    // What runs is what was checked, even when the file's name holds something else by then.
    void programStartsFromTheCheckedBytes() {
        QTemporaryDir dir, work;
        const QString marker = dir.filePath(QStringLiteral("ran"));
        // Writes "checked" and its second argument into the file named by the first, so the marker
        // shows both which script ran and how the run parameters were split.
        const QByteArray script = "#!/bin/sh\nprintf 'checked %s' \"$2\" > \"$1\"\n";
        LoopbackHttp server;
        server.page("/page", UpdatePage("4.2", "/tool.sh"));
        server.file("/tool.sh", script);
        server.file("/tool.sh.minisig",
                    maker_.sign(script, TestMaker::release("4.2", "tool.sh", marker.toUtf8() + " \"a b\"")));
        UpdateClient client;
        client.setWorkFolder(work.filePath(QStringLiteral("updates")));
        client.setPublicKey(ParseMinisignKey(maker_.publicKey));
        QSignalSpy info(&client, &UpdateClient::infoRead);
        client.fetchInfo(server.url(QStringLiteral("/page")));
        QVERIFY(info.wait(20000));
        QSignalSpy verified(&client, &UpdateClient::downloadVerified);
        client.download(client.info().download, dir.filePath(QStringLiteral("tool.sh")));
        QVERIFY(verified.wait(20000));

        const VerifiedUpdate& v = client.verifiedUpdate();
        // Replaces the working copy and the target. Removing first matters: the new script becomes
        // a new file, while the open descriptor still leads to the old one. Started by either
        // name, the program would write "replaced" into the same marker.
        for (const QString& path : {v.file, v.target}) {
            QFile::remove(path);
            velmora::testing::WriteScript(path, "echo replaced > \"$1\"\n");
        }
        QVERIFY(OpenVerifiedUpdate(v));
        // Gives empty bytes as long as the marker does not exist, so it can be polled while the
        // started program is still on its way.
        const auto ran = [&marker] {
            QFile f(marker);
            return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
        };
        // Quotes group the words: "a b" arrives as one argument without its quotes.
        QTRY_COMPARE_WITH_TIMEOUT(ran(), QByteArray("checked a b"), 20000);
    }

    void noKeyAcceptsNothing() {
        UpdateClient client;
        client.setPublicKey(std::nullopt);
        QSignalSpy failed(&client, &UpdateClient::downloadFailed);
        QTemporaryDir dir;
        client.download(QStringLiteral("http://127.0.0.1:1/x.zip"), dir.filePath(QStringLiteral("x.zip")));
        // Checked without waiting: the refusal has to come before download() returns.
        QCOMPARE(failed.size(), 1);
        QCOMPARE(failed.first().at(0).value<Failure>(), Failure::NoKey);
    }
};

// Runs with a QCoreApplication, which has the event loop the network and the spies need but
// requires no display.
QTEST_GUILESS_MAIN(TestUpdateClient)
#include "tst_updateclient.moc"
