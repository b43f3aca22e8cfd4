/*
 * Drives PictureQueue through refills, booth inserts and shows, and compares row order, numbers,
 * show counts and booth marks with literal lists. Rows run from 1 to newestPicture(), the search
 * for the next picture starts at row 1, and a show moves its row to the end, so the order of the
 * names tells what was shown. Whether a file exists is answered by a function the test passes in,
 * so the queued names need no files. Each test builds its own queue and can run alone.
 */
#include "live/LibraryQueueNames.h"
#include "live/PictureQueue.h"

#include <QFile>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

using namespace velmora;

namespace {

QStringList names(const PictureQueue& q) {
    QStringList out;
    for (int r = 1; r <= q.newestPicture(); ++r)
        out << q.row(r).fileName;
    return out;
}

PictureQueue::FileExists except(const QStringList& missing) {
    const QSet<QString> gone(missing.begin(), missing.end());
    // The set is captured by value, so the function stays valid after this call returns;
    // except({}) calls every file present.
    return [gone](const QString& name) { return !gone.contains(name); };
}

} // namespace

class TestPictureQueue : public QObject {
    Q_OBJECT
private slots:
    void boothRowEntersAtTheHead();
    void showsRotateAndCount();
    void takeNext_data();
    void takeNext();
    void refillKeepsBoothMarksWithTheirPictures();
    void refillKeepsUnshownBoothPicturesAtTheHead();
    void refillRandomOrdersByKey();
    void libraryNamesAddTheFolderPicturesTheIndexLacks();
    void fileRemovalAndChangeSignal();
};

void TestPictureQueue::boothRowEntersAtTheHead() {
    PictureQueue q;
    q.refill({"a.jpg", "b.jpg", "c.jpg"});
    q.insertBoothPicture("booth.jpg");
    QCOMPARE(q.newestPicture(), 4);
    QCOMPARE(names(q), QStringList({"booth.jpg", "a.jpg", "b.jpg", "c.jpg"}));
    // Columns 0 to 3 hold the number, the file name, the show count and the booth mark.
    const QStringList head = {q.cellText(1, 0), q.cellText(1, 1), q.cellText(1, 2), q.cellText(1, 3)};
    QCOMPARE(head, QStringList({"4", "booth.jpg", "0", "x"}));
    // a.jpg moved down to row 2 but keeps number 1 from the refill; the insert took the next free
    // number, 4, for row 1.
    QCOMPARE(q.cellText(2, 0), QString("1"));
    QCOMPARE(q.cellText(2, 3), QString());
    QVERIFY(q.headIsBooth());

    // A second booth picture waits behind the first, not yet shown one, with the next number...
    q.insertBoothPicture("later.jpg");
    QCOMPARE(names(q), QStringList({"booth.jpg", "later.jpg", "a.jpg", "b.jpg", "c.jpg"}));
    QCOMPARE(q.cellText(2, 0), QString("5"));
    // ...and once both are shown the next one is the head again.
    q.takeNext(except({}));
    q.takeNext(except({}));
    // The two shows moved both booth pictures to the end, so no unshown one is left at the head to
    // queue behind.
    q.insertBoothPicture("third.jpg");
    QCOMPARE(q.row(1).fileName, QString("third.jpg"));
}

void TestPictureQueue::showsRotateAndCount() {
    PictureQueue q;
    q.refill({"a.jpg", "b.jpg", "c.jpg"});
    q.insertBoothPicture("booth.jpg");
    const auto all = except({});

    const auto first = q.takeNext(all);
    QVERIFY(first.found);
    QCOMPARE(first.fileName, QString("booth.jpg"));
    QVERIFY(first.booth);
    QCOMPARE(names(q), QStringList({"a.jpg", "b.jpg", "c.jpg", "booth.jpg"}));
    QCOMPARE(q.row(4).shown, 1);
    QVERIFY(!q.headIsBooth());

    QVERIFY(!q.takeNext(all).booth);
    for (int i = 0; i < 6; ++i)
        q.takeNext(all);
    // Eight shows over four rows: each row twice, back in the original order.
    QCOMPARE(names(q), QStringList({"booth.jpg", "a.jpg", "b.jpg", "c.jpg"}));
    for (int r = 1; r <= 4; ++r)
        QCOMPARE(q.cellText(r, 2), QString("2"));
}

void TestPictureQueue::takeNext_data() {
    QTest::addColumn<QStringList>("missing");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QStringList>("after");
    // Rows: m1 (booth mark), a, m2, b.
    QTest::newRow("head exists") << QStringList() << "m1" << QStringList({"a", "m2", "b", "m1"});
    // m1 goes behind b first, then a is shown and goes behind m1: m2, b, m1, a.
    QTest::newRow("missing head is passed over")
        << QStringList({"m1"}) << "a" << QStringList({"m2", "b", "m1", "a"});
    QTest::newRow("missing rows go to the end unshown")
        << QStringList({"m1", "a", "m2"}) << "b" << QStringList({"m1", "a", "m2", "b"});
    QTest::newRow("no queued file: nothing changes")
        << QStringList({"m1", "a", "m2", "b"}) << QString() << QStringList({"m1", "a", "m2", "b"});
}

void TestPictureQueue::takeNext() {
    QFETCH(QStringList, missing);
    QFETCH(QString, shown);
    QFETCH(QStringList, after);
    PictureQueue q;
    q.refill({"a", "m2", "b"});
    q.insertBoothPicture("m1");
    const auto exists = except(missing);

    // Asked before takeNext, whose moves change the row numbers. indexOf counts from 0, so a at
    // index 1 is row 2, and 0 means no row.
    QCOMPARE(q.peekNext(exists), shown.isEmpty() ? 0 : names(q).indexOf(shown) + 1);
    const auto pick = q.takeNext(exists);
    QCOMPARE(pick.found, !shown.isEmpty());
    QCOMPARE(pick.fileName, shown);
    // The booth mark comes from the picture actually shown, not from a passed-over row.
    QCOMPARE(pick.booth, shown == "m1");
    QCOMPARE(names(q), after);
    // A passed-over row moves without being counted, so its count stays at 0.
    for (int r = 1; r <= q.newestPicture(); ++r)
        QCOMPARE(q.row(r).shown, q.row(r).fileName == shown ? 1 : 0);
}

void TestPictureQueue::refillKeepsBoothMarksWithTheirPictures() {
    PictureQueue q;
    q.refill({"a.jpg", "b.jpg"});
    q.insertBoothPicture("booth.jpg");
    // Once shown, booth.jpg loses its claim to the head, so the refill puts it at row 2, where the
    // new list has it.
    q.takeNext(except({}));
    q.refill({"b.jpg", "booth.jpg", "a.jpg"});
    QCOMPARE(names(q), QStringList({"b.jpg", "booth.jpg", "a.jpg"}));
    for (int r = 1; r <= 3; ++r) {
        QCOMPARE(q.row(r).number, r);
        QCOMPARE(q.row(r).shown, 0);
        QCOMPARE(q.row(r).booth, q.row(r).fileName == "booth.jpg");
    }
}

void TestPictureQueue::refillKeepsUnshownBoothPicturesAtTheHead() {
    PictureQueue q;
    q.refill({"a.jpg", "b.jpg"});
    q.insertBoothPicture("shown.jpg");
    q.takeNext(except({}));
    q.insertBoothPicture("new1.jpg");
    q.insertBoothPicture("new2.jpg");
    QCOMPARE(q.unshownBoothCount(), 2);
    // The index predates new1; it names new2, which keeps its turn all the same.
    q.refill({"b.jpg", "shown.jpg", "new2.jpg", "a.jpg"});
    // new2.jpg is listed but not added a second time: four listed names and new1.jpg make five
    // rows.
    QCOMPARE(names(q), QStringList({"new1.jpg", "new2.jpg", "b.jpg", "shown.jpg", "a.jpg"}));
    for (int r = 1; r <= q.newestPicture(); ++r) {
        QCOMPARE(q.row(r).number, r);
        QCOMPARE(q.row(r).shown, 0);
        QCOMPARE(q.row(r).booth, r <= 2 || q.row(r).fileName == "shown.jpg");
    }
    // a.jpg is already queued and c.jpg is given twice, so only one row is added, with the next
    // number, 6.
    q.addMissing({"a.jpg", "c.jpg", "c.jpg"});
    QCOMPARE(names(q).mid(4), QStringList({"a.jpg", "c.jpg"}));
    QCOMPARE(q.row(6).number, 6);
}

void TestPictureQueue::libraryNamesAddTheFolderPicturesTheIndexLacks() {
    QTemporaryDir dir;
    for (const char* name : {"a.jpg", "b.jpg", "c.JPG", "notes.txt"}) {
        QFile f(dir.filePath(name));
        QVERIFY(f.open(QIODevice::WriteOnly));
    }
    auto library = std::make_unique<LibraryTables>();
    library->libraryCount = 2;
    // The index holds full paths and starts at 1, while the queue gets bare names; b.jpg is in
    // both index and folder and is listed once, in its index place.
    library->pictures[1].fileName = dir.filePath("b.jpg");
    library->pictures[2].fileName = dir.filePath("gone.jpg"); // missing files are passed over when shown
    // The extension is matched without regard to case, so c.JPG is in and notes.txt is out.
    QCOMPARE(LibraryQueueNames(*library, dir.path()), QStringList({"b.jpg", "gone.jpg", "a.jpg", "c.JPG"}));
    QCOMPARE(LibraryQueueNames(*library, QString()), QStringList({"b.jpg", "gone.jpg"}));
}

void TestPictureQueue::refillRandomOrdersByKey() {
    PictureQueue q;
    const QList<int> keys = {5, 1, 5, 0};
    int next = 0;
    // One key is drawn per name in the given order: a 5, b 1, c 5, d 0. Sorted upwards that is d,
    // b, a, c, and the tie between a and c keeps their given order.
    q.refillRandom({"a", "b", "c", "d"}, [&](int n) {
        Q_ASSERT(n == 10000);
        return keys.at(next++);
    });
    QCOMPARE(names(q), QStringList({"d", "b", "a", "c"}));
    QCOMPARE(q.row(1).number, 1);
}

void TestPictureQueue::fileRemovalAndChangeSignal() {
    PictureQueue q;
    int changes = 0;
    q.setOnChanged([&] { ++changes; });
    q.refill({"a", "bad", "b"});
    q.insertBoothPicture("c");
    q.takeNext(except({}));
    q.removeFile("bad");
    q.removeFile("not there");
    // refill, insert, takeNext and the removal of bad report one change each; removing an unknown
    // name reports none.
    QCOMPARE(changes, 4);
    QCOMPARE(names(q), QStringList({"a", "b", "c"}));
    QCOMPARE(q.findRow("b"), 2);
    QCOMPARE(q.findRow("bad"), 0);
    // countShow adds to the count in place; unlike takeNext it leaves the row where it is.
    q.countShow(2);
    QCOMPARE(q.row(2).shown, 1);
    QCOMPARE(names(q), QStringList({"a", "b", "c"}));
}

QTEST_GUILESS_MAIN(TestPictureQueue)
#include "tst_picturequeue.moc"
