#include "FileSizeLimit.h"
#include "GuestFixtures.h"
#include "engine/PictureFiles.h"
#include "guests/GuestId.h"
#include "guests/GuestLedger.h"
#include "guests/GuestPhotoDesk.h"

#include <QDir>
#include <QMutex>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <functional>
#include <memory>

using namespace velmora;
using namespace velmora::testing;

namespace {

// DATA/Guests with its spool, a booth folder and a desk on them; the log lines kept.
struct DeskFixture {
    QTemporaryDir dir;
    QString guests = dir.filePath("Guests");
    QString booth = dir.filePath("Booth");
    QMutex mutex;
    QStringList lines;
    std::unique_ptr<GuestPhotoDesk> desk;
    int spooled = 0;

    explicit DeskFixture(bool moderate = true) {
        QDir().mkpath(guests + "/Incoming");
        QDir().mkpath(booth);
        open(moderate);
    }
    void open(bool moderate = true) {
        desk.reset(); // the old desk finishes its work first
        desk = std::make_unique<GuestPhotoDesk>(guests, [this](const GuestNote& note) {
            QMutexLocker lock(&mutex);
            lines << GuestNoteText(nullptr, note);
        });
        desk->setBoothFolder(booth);
        desk->setModerate(moderate);
    }
    GuestUpload spool(const QByteArray& bytes, const QString& name = "Anna") {
        GuestUpload u;
        u.spoolFile = guests + QStringLiteral("/Incoming/.upload-%1").arg(++spooled);
        QFile f(u.spoolFile);
        f.open(QIODevice::WriteOnly);
        f.write(bytes);
        f.close();
        u.bytes = bytes.size();
        u.client = QHostAddress("192.168.1.23");
        u.guestName = name;
        return u;
    }
    // Accepted and converted.
    QString send(const QByteArray& bytes, const QString& name = "Anna") {
        const GuestDesk::Accepted a = desk->accept(spool(bytes, name));
        desk->finishWork();
        return a.id;
    }
    QStringList log() {
        QMutexLocker lock(&mutex);
        return lines;
    }
    QStringList boothFiles() const { return QDir(booth).entryList(QDir::Files | QDir::Hidden); }
    GuestRecordState state(const QString& id) const { return desk->record(id).value().state; }
};

QImage ReadJpeg(const QString& path) {
    QImage image(path, "JPG");
    return image.convertToFormat(QImage::Format_RGB32);
}

bool Near(QRgb a, QColor b) {
    return qAbs(qRed(a) - b.red()) < 40 && qAbs(qGreen(a) - b.green()) < 40 && qAbs(qBlue(a) - b.blue()) < 40;
}

} // namespace

class TestGuestPhotoDesk : public QObject {
    Q_OBJECT
private slots:
    void conversion_data();
    void conversion();
    void refusedAtTheDoor_data();
    void refusedAtTheDoor();
    void moderation_data();
    void moderation();
    void deliveryFailureLosesNothing_data();
    void deliveryFailureLosesNothing();
    void survivesARestart();
    void damagedLedgerIsKept_data();
    void damagedLedgerIsKept();
    void idsCannotBeGuessed();
    void findYourPhoto();
};

// What each upload becomes: a fresh JPEG, upright, on white, without the phone's metadata; or a
// rejection with its reason, tried once.
void TestGuestPhotoDesk::conversion_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QSize>("size");     // of the JPEG made; empty: rejected
    QTest::addColumn<QString>("reason"); // part of the rejection's reason
    QTest::newRow("jpeg") << "jpeg" << QSize(64, 48) << "";
    QTest::newRow("png with transparency") << "png" << QSize(64, 32) << "";
    QTest::newRow("heic") << "heic" << QSize(64, 48) << "";
    QTest::newRow("exif orientation 6, gps, comment") << "phone" << QSize(32, 64) << "";
    QTest::newRow("header claims 60000 x 60000") << "60000" << QSize() << "too large";
    QTest::newRow("jpeg start, random rest") << "damaged" << QSize() << "not a readable JPEG";
    QTest::newRow("heic claims 60000 x 60000") << "heic huge" << QSize() << "exceeds the maximum image size";
}

void TestGuestPhotoDesk::conversion() {
    QFETCH(QString, kind);
    QFETCH(QSize, size);
    QFETCH(QString, reason);
    DeskFixture c;
    QByteArray bytes;
    if (kind == "jpeg") bytes = Jpeg(Patches(64, 48, 1));
    if (kind == "png") bytes = Png(HalfClear());
    if (kind == "phone") bytes = PhoneJpeg(RedLeftEdge(), 6);
    if (kind == "60000") bytes = velmora::test::BombBytes(60000, 60000);
    if (kind == "damaged") {
        QRandomGenerator random(7);
        bytes = QByteArray("\xff\xd8\xff\xe0", 4);
        for (int i = 0; i < 4000; ++i)
            bytes.append(char(random.generate()));
    }
    if (kind.startsWith("heic")) {
        if (HeifEnc().isEmpty()) QSKIP("heif-enc (Debian libheif-examples) is not installed");
        bytes = Heic(Patches(64, 48, 2), c.dir.path());
        QVERIFY2(!bytes.isEmpty(), "heif-enc made no picture");
        if (kind == "heic huge") bytes = HeicClaiming(bytes, 60000, 60000);
    }
    QVERIFY(!bytes.isEmpty());

    QSignalSpy waiting(c.desk.get(), &GuestPhotoDesk::photoWaiting);
    const QString id = c.send(bytes);
    QVERIFY(IsGuestId(id));
    // The upload itself is gone either way: it may hold the guest's position.
    QCOMPARE(QDir(c.guests + "/Received").entryList(QDir::Files | QDir::Hidden), QStringList());
    QCOMPARE(QDir(c.guests + "/Incoming").entryList(QDir::Files | QDir::Hidden), QStringList());
    const GuestRecord r = c.desk->record(id).value();
    if (!size.isValid()) {
        QCOMPARE(r.state, GuestRecordState::Rejected);
        QVERIFY2(!r.reason.isEmpty() && r.reason.contains(reason), qPrintable(r.reason));
        QCOMPARE(c.desk->status(id)->state, GuestPhotoState::Rejected);
        QCOMPARE(waiting.size(), 0);
        QVERIFY(c.log().join('\n').contains(id + " rejected"));
        // Rejected for good: a restart does not try it again.
        c.open();
        c.desk->finishWork();
        QCOMPARE(c.state(id), GuestRecordState::Rejected);
        return;
    }
    QCOMPARE(r.state, GuestRecordState::Waiting);
    QTRY_COMPARE(waiting.size(), 1);
    const QString file = c.desk->waitingFile(id);
    QVERIFY(!file.isEmpty());
    QFile f(file);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QByteArray jpeg = f.readAll();
    // Nothing but the picture: no EXIF (APP1), no comment, none of the phone's text anywhere.
    const QList<quint8> markers = JpegMarkers(jpeg);
    QVERIFY(!markers.isEmpty());
    QVERIFY(!markers.contains(0xe1));
    QVERIFY(!markers.contains(0xfe));
    QVERIFY(!jpeg.contains("SECRET"));
    const QImage out = ReadJpeg(file);
    QCOMPARE(out.size(), size);
    if (kind == "phone") { // turned upright: the stored left edge is now the top
        QVERIFY(Near(out.pixel(16, 4), Qt::red));
        QVERIFY(Near(out.pixel(16, 60), Qt::blue));
    }
    if (kind == "png") { // the clear half lies on white
        QVERIFY(Near(out.pixel(8, 16), Qt::white));
        QVERIFY(Near(out.pixel(56, 16), Qt::green));
    }
}

// What is no picture is refused at once and leaves nothing behind: no record, no file.
void TestGuestPhotoDesk::refusedAtTheDoor_data() {
    QTest::addColumn<QByteArray>("bytes");
    QRandomGenerator random(11);
    QByteArray noise;
    for (int i = 0; i < 5000; ++i)
        noise.append(char(random.generate()));
    QTest::newRow("random bytes") << noise;
    QTest::newRow("zip bomb named .jpg")
        << QByteArray("PK\x03\x04", 4) + qCompress(QByteArray(8 << 20, '\0'), 9);
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("markup") << QByteArray("<html><script>alert(1)</script></html>");
    QTest::newRow("gif") << QByteArray("GIF89a\x01\x00\x01\x00", 10);
    QTest::newRow("ftyp of a video") << QByteArray("\0\0\0\x18"
                                                   "ftypisom\0\0\0\0isommp42",
                                                   24);
}

void TestGuestPhotoDesk::refusedAtTheDoor() {
    QFETCH(QByteArray, bytes);
    DeskFixture c;
    const GuestUpload upload = c.spool(bytes);
    const GuestDesk::Accepted a = c.desk->accept(upload);
    QCOMPARE(a.refusal, GuestDesk::Refusal::NotAPicture);
    QVERIFY(a.id.isEmpty());
    QVERIFY(!QFile::exists(upload.spoolFile));
    QCOMPARE(c.desk->counts(), GuestPhotoDesk::Counts{});
    QVERIFY(c.log().isEmpty()); // the server tells it, throttled per address
}

// With moderation a photo waits for the operator; approved it lands in the booth folder under
// Velmora's name, rejected in Rejected/. Without moderation it goes to the booth folder at once.
void TestGuestPhotoDesk::moderation_data() {
    QTest::addColumn<bool>("moderate");
    QTest::addColumn<bool>("approve");
    QTest::newRow("moderated, approved") << true << true;
    QTest::newRow("moderated, rejected") << true << false;
    QTest::newRow("not moderated") << false << true;
}

void TestGuestPhotoDesk::moderation() {
    QFETCH(bool, moderate);
    QFETCH(bool, approve);
    DeskFixture c(moderate);
    // The guest's name is outside text: its line break never starts a line of the log.
    const QString id = c.send(Jpeg(Patches(64, 48, 4)), "Eve\n20:00 forged line");
    if (moderate) {
        QCOMPARE(c.state(id), GuestRecordState::Waiting);
        QCOMPARE(c.desk->waitingIds(), QStringList{id});
        QCOMPARE(c.boothFiles(), QStringList());
        QCOMPARE((c.desk->counts()), (GuestPhotoDesk::Counts{1, 1, 0, 0, 0}));
        QVERIFY(approve ? c.desk->approve(id) : c.desk->reject(id));
        QVERIFY(!c.desk->approve(id)); // already on its way
        c.desk->finishWork();
    }
    const GuestRecord r = c.desk->record(id).value();
    const QString name = GuestBoothName(r.time, id);
    QVERIFY(name.startsWith("Guest_") && name.endsWith("_" + id + ".jpg"));
    QCOMPARE(r.file, name);
    QCOMPARE(c.desk->waitingIds(), QStringList());
    QCOMPARE(QDir(c.guests + "/Waiting").entryList(QDir::Files), QStringList());
    if (approve) {
        QCOMPARE(r.state, GuestRecordState::Approved);
        QCOMPARE(c.boothFiles(), QStringList{name});
        QCOMPARE(ListJpegFiles(c.booth).names, QStringList{name});
        QCOMPARE(ReadJpeg(c.booth + "/" + name).size(), QSize(64, 48));
        QCOMPARE((c.desk->counts()), (GuestPhotoDesk::Counts{1, 0, 1, 0, 0}));
    } else {
        QCOMPARE(r.state, GuestRecordState::Rejected);
        QCOMPARE(c.boothFiles(), QStringList());
        QVERIFY(QFile::exists(c.guests + "/Rejected/" + name));
        QCOMPARE((c.desk->counts()), (GuestPhotoDesk::Counts{1, 0, 0, 1, 0}));
        QVERIFY(!c.desk->approve(id));
    }
    const QStringList log = c.log();
    QVERIFY(log.size() >= 2); // received, and approved or rejected
    for (const QString& line : log)
        QVERIFY2(!line.contains('\n') && !line.startsWith("20:00"), qPrintable(line));
    QVERIFY(log.join('|').contains("name \"Eve\\n20:00 forged line\""));
}

// A full disk or a missing booth folder: the photo stays waiting, the operator is told, and a
// second approval once the folder takes files succeeds.
void TestGuestPhotoDesk::deliveryFailureLosesNothing_data() {
    QTest::addColumn<bool>("fullDisk");
    QTest::newRow("full disk") << true;
    QTest::newRow("booth folder missing") << false;
}

void TestGuestPhotoDesk::deliveryFailureLosesNothing() {
    QFETCH(bool, fullDisk);
    DeskFixture c;
    const QString id = c.send(Jpeg(Patches(200, 150, 5)));
    const QString waiting = c.desk->waitingFile(id);
    QVERIFY(!waiting.isEmpty());
    QSignalSpy failed(c.desk.get(), &GuestPhotoDesk::deliveryFailed);
    {
        std::unique_ptr<FileSizeLimit> limit;
        if (fullDisk) {
            limit = std::make_unique<FileSizeLimit>(1000);
            QVERIFY(limit->active());
        } else {
            QVERIFY(QDir(c.booth).removeRecursively());
        }
        QVERIFY(c.desk->approve(id));
        c.desk->finishWork();
    }
    QTRY_COMPARE(failed.size(), 1);
    QVERIFY2(failed[0][1].toString().contains(fullDisk ? "disk full" : "does not exist"),
             qPrintable(failed[0][1].toString()));
    QCOMPARE(c.state(id), GuestRecordState::Waiting);
    QVERIFY(QFile::exists(waiting));
    QCOMPARE(c.desk->waitingIds(), QStringList{id});
    QCOMPARE(c.boothFiles(), QStringList()); // not even a temporary file
    QVERIFY(c.log().join('\n').contains(id + " not put into the booth folder"));

    QDir().mkpath(c.booth);
    QVERIFY(c.desk->approve(id));
    c.desk->finishWork();
    QCOMPARE(c.state(id), GuestRecordState::Approved);
    QCOMPARE(c.boothFiles().size(), 1);
    QVERIFY(!QFile::exists(waiting));
}

// States and ids come back after a restart; a photo still queued is converted then, one cut off
// in its conversion is rejected rather than tried again.
void TestGuestPhotoDesk::survivesARestart() {
    DeskFixture c;
    const QString approved = c.send(Jpeg(Patches(64, 48, 6)));
    const QString rejected = c.send(Jpeg(Patches(64, 48, 7)));
    const QString waiting = c.send(Png(HalfClear()));
    QVERIFY(c.desk->approve(approved));
    QVERIFY(c.desk->reject(rejected));
    c.desk->finishWork();
    c.desk->setShowQueue({}, 10);
    c.desk->noteLanded(c.desk->record(approved)->file, 3, 1);
    c.desk->finishWork();
    const GuestPhotoDesk::Counts before = c.desk->counts();
    QCOMPARE(before, (GuestPhotoDesk::Counts{3, 1, 1, 1, 1}));

    // Two more as a crash would leave them: one never begun, one in its conversion.
    c.desk.reset();
    const QString queued = NewGuestId(), cutOff = NewGuestId();
    QFile ledger(c.guests + "/uploads.csv");
    QVERIFY(ledger.open(QIODevice::Append));
    ledger.write(queued.toLatin1() + ",2024-05-01T20:00:00,10.0.0.2,100,received,,,,-1,-1\r\n");
    ledger.write(cutOff.toLatin1() + ",2024-05-01T20:00:01,10.0.0.2,100,converting,,,,-1,-1\r\n");
    ledger.close();
    QFile upload(c.guests + "/Received/" + queued + ".upload");
    QVERIFY(upload.open(QIODevice::WriteOnly));
    upload.write(Jpeg(Patches(64, 48, 8)));
    upload.close();

    c.open();
    c.desk->finishWork();
    QCOMPARE(c.state(approved), GuestRecordState::OnTheWall);
    QCOMPARE(c.desk->status(approved)->column, 4); // counted from 1 for the guest
    QCOMPARE(c.desk->status(approved)->row, 2);
    QCOMPARE(c.state(rejected), GuestRecordState::Rejected);
    QCOMPARE(c.state(waiting), GuestRecordState::Waiting);
    QCOMPARE(c.state(queued), GuestRecordState::Waiting);
    QCOMPARE(c.state(cutOff), GuestRecordState::Rejected);
    QCOMPARE(c.desk->waitingIds(), (QStringList{waiting, queued}));
    QCOMPARE(c.desk->record(waiting)->name, QStringLiteral("Anna"));
    QCOMPARE(c.desk->record(waiting)->client, QStringLiteral("192.168.1.23"));
    // The one still waiting can be approved after the restart.
    QVERIFY(c.desk->approve(waiting));
    c.desk->finishWork();
    QCOMPARE(c.state(waiting), GuestRecordState::Approved);
}

// A ledger that cannot be read whole is told, kept under a name of its own and never overwritten;
// its readable rows still count.
void TestGuestPhotoDesk::damagedLedgerIsKept_data() {
    QTest::addColumn<QByteArray>("tail"); // after the header and one good row
    QTest::addColumn<bool>("headerBroken");
    QTest::addColumn<QString>("problem");
    QTest::newRow("unknown state") << QByteArray("%2,2024-05-01T20:00:00,x,1,lost,,,,-1,-1\r\n") << false
                                   << "no valid state";
    QTest::newRow("id not ours") << QByteArray("../../etc,2024-05-01T20:00:00,x,1,waiting,,,,-1,-1\r\n")
                                 << false << "no valid id";
    QTest::newRow("file of another id") << QByteArray("%2,2024-05-01T20:00:00,x,1,approved,"
                                                      "Guest_20240501_200000_%1.jpg,,,-1,-1\r\n")
                                        << false << "not its own";
    QTest::newRow("too few cells") << QByteArray("%2,2024-05-01T20:00:00\r\n") << false << "not 10 cells";
    QTest::newRow("open quote") << QByteArray("%2,\"2024,x,1,waiting,,,,-1,-1\r\n") << false
                                << "not 10 cells";
    QTest::newRow("cut short") << QByteArray("%2,2024-05-01T20:00:00,x,1,wai") << false << "cut short";
    QTest::newRow("the same id twice")
        << QByteArray("%1,2024-05-01T20:00:00,x,1,waiting,,,,-1,-1\r\n") << false << "already listed";
    QTest::newRow("not a ledger") << QByteArray() << true << "header";
}

void TestGuestPhotoDesk::damagedLedgerIsKept() {
    QFETCH(QByteArray, tail);
    QFETCH(bool, headerBroken);
    QFETCH(QString, problem);
    DeskFixture c;
    c.desk.reset();
    const QString good = NewGuestId();
    QByteArray text =
        QByteArray(headerBroken ? "name,when\r\n"
                                : "id,time,client,bytes,state,file,name,reason,column,row\r\n") +
        good.toLatin1() + ",2024-05-01T20:00:00,10.0.0.9,123,rejected,,Bo,\"no, really\",-1,-1\r\n" +
        QByteArray(tail).replace("%1", good.toLatin1()).replace("%2", NewGuestId().toLatin1());
    QFile ledger(c.guests + "/uploads.csv");
    QVERIFY(ledger.open(QIODevice::WriteOnly));
    ledger.write(text);
    ledger.close();

    c.open();
    c.desk->finishWork();
    const QString log = c.log().join('\n');
    QVERIFY2(log.contains("could not be read whole") && log.contains(problem), qPrintable(log));
    const QStringList aside = QDir(c.guests).entryList({"uploads-damaged-*.csv"});
    QCOMPARE(aside.size(), 1);
    QFile kept(c.guests + "/" + aside[0]);
    QVERIFY(kept.open(QIODevice::ReadOnly));
    QCOMPARE(kept.readAll(), text);
    if (headerBroken) {
        QCOMPARE(c.desk->counts().received, 0);
    } else {
        QCOMPARE(c.desk->counts().received, 1);
        QCOMPARE(c.desk->record(good)->reason, QStringLiteral("no, really"));
    }
    // The ledger written since reads back whole.
    c.open();
    QCOMPARE(c.log().join('\n').count("could not be read whole"), 1);
    QCOMPARE(QDir(c.guests).entryList({"uploads-damaged-*.csv"}).size(), 1);
}

// At least 128 bits from the system's generator, in characters safe in an address and a file name.
void TestGuestPhotoDesk::idsCannotBeGuessed() {
    QSet<QString> ids;
    int letters[128] = {};
    for (int i = 0; i < 2000; ++i) {
        const QString id = NewGuestId();
        QCOMPARE(id.size(), 26);
        QVERIFY2(IsGuestId(id), qPrintable(id));
        for (QChar ch : id)
            ++letters[ch.unicode() & 127];
        ids.insert(id);
    }
    QCOMPARE(ids.size(), 2000);
    // All 32 characters appear in every position's share, the last one's few bits included.
    for (const char ch : QByteArray("abcdefghijklmnopqrstuvwxyz234567"))
        QVERIFY2(letters[int(ch)] > 1000, qPrintable(QString(QChar(ch))));
    QVERIFY(!IsGuestId("ABCDEFGHIJKLMNOPQRSTUVWXYZ"));
    QVERIFY(!IsGuestId("abcdefghijklmnopqrstuvwxy1"));
    QVERIFY(!IsGuestId("../abcdefghijklmnopqrstuvw"));
}

// A guest follows the photo: waiting, approved with its place and wait, on the wall with its cell,
// and a picture of where that is.
void TestGuestPhotoDesk::findYourPhoto() {
    DeskFixture c;
    const QString id = c.send(Jpeg(Patches(64, 48, 9)));
    QCOMPARE(c.desk->status(id)->state, GuestPhotoState::Waiting);
    QCOMPARE(c.desk->status(id)->queuePlace, -1);
    QVERIFY(!c.desk->status(NewGuestId()));
    QVERIFY(c.desk->whereJpeg(id).isEmpty());

    QVERIFY(c.desk->approve(id));
    c.desk->finishWork();
    const QString file = c.desk->record(id)->file;
    c.desk->setShowQueue({"Guest_20240501_200000_aaaaaaaaaaaaaaaaaaaaaaaaaa.jpg"}, 25);
    GuestPhotoStatus s = *c.desk->status(id);
    QCOMPARE(s.state, GuestPhotoState::Approved);
    QCOMPARE(s.queuePlace, 2); // not seen by the window yet: last in line
    QCOMPARE(s.estimatedWaitSeconds, 50);
    // The intake gave it a free name in the library; it is still found.
    const QString inLibrary = QString(file).replace(".jpg", " (2).jpg");
    c.desk->setShowQueue({inLibrary, "Guest_20240501_200000_aaaaaaaaaaaaaaaaaaaaaaaaaa.jpg"}, 12.5);
    s = *c.desk->status(id);
    QCOMPARE(s.queuePlace, 1);
    QCOMPARE(s.estimatedWaitSeconds, 13);

    QSignalSpy counts(c.desk.get(), &GuestPhotoDesk::countsChanged);
    c.desk->noteLanded("library-picture.jpg", 0, 0); // not a guest's: nothing happens
    c.desk->noteLanded(inLibrary, 7, 5);
    c.desk->finishWork();
    s = *c.desk->status(id);
    QCOMPARE(s.state, GuestPhotoState::OnTheWall);
    QCOMPARE(s.column, 8);
    QCOMPARE(s.row, 6);
    QCOMPARE(s.queuePlace, -1);
    // The operator's ledger counts as the guest does.
    const QList<GuestRecord> stored = ReadGuestLedger(c.guests + "/uploads.csv").records;
    const auto storedRow = std::find_if(stored.begin(), stored.end(), [&](auto& r) { return r.id == id; });
    QVERIFY(storedRow != stored.end());
    QCOMPARE(QPoint(storedRow->column, storedRow->row), QPoint(7, 5));
    QFile ledgerFile(c.guests + "/uploads.csv");
    QVERIFY(ledgerFile.open(QIODevice::ReadOnly));
    QVERIFY(ledgerFile.readAll().contains(",8,6\r\n"));
    QCOMPARE(c.desk->counts().shown, 1);
    QCOMPARE(counts.size(), 1);

    QVERIFY(c.desk->whereJpeg(id).isEmpty()); // no mosaic handed over yet
    // A mosaic of 20 x 12 cells of 40 x 30, all grey.
    QImage mosaic(800, 360, QImage::Format_RGB32);
    mosaic.fill(QColor(128, 128, 128));
    c.desk->setMosaicSnapshot(mosaic, QSize(40, 30));
    mosaic.fill(Qt::black); // the show draws on; the desk kept its own copy
    const QByteArray where = c.desk->whereJpeg(id);
    QImage crop;
    QVERIFY(crop.loadFromData(where, "JPG"));
    QVERIFY(std::max(crop.width(), crop.height()) <= 640);
    // 7 x 5 cells around column 7, row 5: the cell in the middle is outlined in yellow.
    QCOMPARE(crop.size(), QSize(640, 343));
    const double scale = 640.0 / 280;
    const QPoint centre(int((3 * 40 + 20) * scale), int((2 * 30 + 15) * scale));
    QVERIFY(Near(crop.pixel(centre), QColor(128, 128, 128)));
    const QPoint edge(centre.x(), int(2 * 30 * scale) - 3);
    QVERIFY2(qRed(crop.pixel(edge)) > 200 && qBlue(crop.pixel(edge)) < 100,
             qPrintable(QColor(crop.pixel(edge)).name()));
    QVERIFY(Near(crop.pixel(5, 5), QColor(128, 128, 128)));
    QVERIFY(where.size() < 200 * 1024);
}

QTEST_MAIN(TestGuestPhotoDesk)
#include "tst_guestphotodesk.moc"
