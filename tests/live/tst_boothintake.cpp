/*
 * Drives the booth intake through whole cycles, from a picture file landing in the booth folder to
 * its place in the library and the queue, and also checks the file transfer and the JPEG check on
 * their own. No event loop runs during a test and the clock is a number the test moves, so a test
 * calls poll() to find a picture and tick() to end a wait. A queued picture holds the intake in
 * Queued until rearm(), so tests that queue several pictures alternate taking in and rearming. The
 * intake tests each build their own IntakeFixture and share no files, while the transfer and JPEG
 * tests need just a temporary folder.
 */
#include "IntakeFixture.h"
#include "live/JpegFileCheck.h"

#include <QFileInfo>
#include <QMap>
#include <QStorageInfo>
#include <QTest>
#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

using namespace velmora;
using namespace velmora::test;

// Qt Test runs the private slots as tests; a slot ending in _data fills the table for the test of
// the same name, which then runs once per row. A failed QVERIFY or QCOMPARE returns from the slot
// at once, so a setting changed for the whole process has to be put back before the next check.
class TestBoothIntake : public QObject {
    Q_OBJECT
private slots:
    void takesInAPictureAfterTheWait();
    void oldestFirstOnePerCycle();
    void incompletePictures_data();
    void incompletePictures();
    void failedCopyRetriesWithoutBlocking();
    void nameClashKeepsBothPictures();
    void copyFolderGetsTheCompletePicture();
    void copyFolderMayNotBeBoothOrLibrary_data();
    void copyFolderMayNotBeBoothOrLibrary();
    void failedCopySaysWhyAndIsNotKept();
    void transferRunsAsideOneAtATime();
    void refreshRateDeletesTheIndex();
    void ignoringSnapshotsMovesWithoutQueueing();
    void waitBarAndTimers();
    void noBoothFolderWatchesNothing();
    void transfersNeverReplace();
    void jpegCheck_data();
    void jpegCheck();
    void everyPictureNameTakenInSpecialFilesNever();
};

void TestBoothIntake::takesInAPictureAfterTheWait() {
    IntakeFixture f;
    QString mode;
    // Two library pictures are in the queue beforehand, so that the row of the booth picture and
    // its running number come out different below.
    f.queue.refill({"lib1.jpg", "lib2.jpg"});
    const QByteArray photo = JpegOf(64, 48, qRgb(200, 40, 40));
    QVERIFY(WriteFile(f.inBooth("guest.jpg"), photo));
    f.intake.start();
    QVERIFY(f.intake.pollTimerOn());

    f.intake.poll();
    QCOMPARE(f.intake.state(), BoothIntake::Waiting);
    QVERIFY(f.intake.waitTimerOn());
    QVERIFY(!f.intake.pollTimerOn());
    QCOMPARE(f.intake.waitBar(), 2);

    // The clock stops 1 ms short and then moves by that 1 ms, which pins the limit: a wait of
    // exactly 1000 ms is enough, 999 ms is not.
    f.now += 999;
    f.intake.tick();
    QCOMPARE(f.intake.state(), BoothIntake::Waiting); // one second is not over
    f.now += 1;
    f.intake.tick();

    QCOMPARE(f.intake.state(), BoothIntake::Queued);
    QVERIFY(!f.intake.waitTimerOn() && !f.intake.pollTimerOn());
    QVERIFY(!QFile::exists(f.inBooth("guest.jpg")));
    QCOMPARE(ReadFile(f.inLibrary("guest.jpg")), photo);
    QCOMPARE(f.intake.intakePicture(), f.inLibrary("guest.jpg"));
    QCOMPARE(f.intake.intakeCount(), 1);
    QCOMPARE(f.queue.cellText(1, 1), QString("guest.jpg"));
    // Column 0 reads 3, one past the two refilled pictures, although the booth picture stands in
    // row 1.
    QCOMPARE(f.queue.cellText(1, 0), QString("3"));
    QCOMPARE(f.logs, QStringList({"New booth picture: guest.jpg"}));
    // No temporary file of the copy is left behind.
    QCOMPARE(QDir(f.library()).entryList(QDir::Files | QDir::Hidden), QStringList({"guest.jpg"}));

    // Queued has both timers off, so without this call nothing would start the search for the next
    // picture.
    f.intake.rearm();
    QCOMPARE(f.intake.state(), BoothIntake::Idle);
    QVERIFY(f.intake.pollTimerOn());
}

void TestBoothIntake::oldestFirstOnePerCycle() {
    IntakeFixture f;
    // A burst: names against the order of arrival, two of them arriving in the same second.
    const struct {
        const char* name;
        // Seconds before the base time that Age() fixes once per run; a larger number means an
        // older file.
        int age;
    } burst[] = {{"z.jpg", 40}, {"b.JPG", 30}, {"y.jpg", 20}, {"a.jpg", 20}, {"c.png", 50}};
    // By age alone c.png would come first with 50 seconds, so it would show up at once if its
    // ending were accepted. y.jpg and a.jpg share the age 20 and are written in reverse order of
    // name, which shows that a tie is settled by name.
    for (const auto& p : burst) {
        QVERIFY(WriteFile(f.inBooth(p.name), JpegOf(32, 32, qRgb(p.age, 2, 3))));
        QVERIFY(Age(f.inBooth(p.name), p.age));
    }
    f.pollAndWait();
    QCOMPARE(f.queue.row(1).fileName, QString("z.jpg"));
    // b.JPG, y.jpg and a.jpg are left; c.png is not counted.
    QCOMPARE(f.intake.boothWaiting(), 3);

    // Queued: the poll stays off until the pause has ended.
    f.now += 2000;
    f.intake.poll();
    QCOMPARE(f.intake.state(), BoothIntake::Queued);
    QVERIFY(QFile::exists(f.inBooth("b.JPG")));

    for (int i = 0; i < 3; ++i) {
        f.intake.rearm();
        f.pollAndWait();
    }
    // Not shown in between: each joins the queue behind the earlier ones.
    QStringList order;
    // Rows count from 1, and newestPicture() is the last row a picture was put in, so an empty
    // queue gives 0 and this loop would not run.
    for (int r = 1; r <= f.queue.newestPicture(); ++r)
        order << f.queue.row(r).fileName;
    QCOMPARE(order, QStringList({"z.jpg", "b.JPG", "a.jpg", "y.jpg"}));
    QCOMPARE(f.queue.unshownBoothCount(), 4);
    QCOMPARE(f.intake.boothWaiting(), 0);
    QVERIFY(QFile::exists(f.inBooth("c.png")));
}

// Each row gives the bytes that arrive, what they turn into after the first wait, and how many
// waits pass until the picture is taken in or given up. Files that may still be growing get more
// waits, while bytes that cannot be the start of a JPEG are given up after the first.
void TestBoothIntake::incompletePictures_data() {
    const QByteArray full = JpegOf(96, 64, qRgb(30, 160, 90));
    QTest::addColumn<QByteArray>("arrives");
    QTest::addColumn<QByteArray>("thenBecomes"); // written after the first wait; empty: unchanged
    QTest::addColumn<bool>("takenIn");
    QTest::addColumn<int>("rounds");
    QTest::addColumn<QString>("logged");
    QTest::newRow("complete") << full << QByteArray() << true << 1 << QString();
    QTest::newRow("padded after the end")
        << full + QByteArray(20, '\0') << QByteArray() << true << 1 << QString();
    // Phones append a preview or their own records after the end marker.
    QTest::newRow("data after the end marker")
        << full + JpegOf(16, 16, qRgb(1, 2, 3)).mid(2) + "trailer" << QByteArray() << true << 1 << QString();
    // The last two bytes are the end marker. The picture data before it is whole, so the missing
    // marker alone must not keep the picture out.
    QTest::newRow("no end marker, decodes whole")
        << full.chopped(2) << QByteArray() << true << 1 << QString();
    // Three rounds: the first finds half a picture, the second finds the size changed by the write
    // in between, and the third finds it unchanged and takes the picture in.
    QTest::newRow("still growing, then complete")
        << full.left(full.size() / 2) << full << true << 3 << "not complete yet";
    // The size has to stay the same over one whole wait after the last change.
    QTest::newRow("empty, then complete") << QByteArray() << full << true << 3 << "not complete yet";
    // Nothing is written after the first wait, so the file stays the same size and only the limit
    // on incomplete rounds ends the waiting.
    QTest::newRow("cut short for good") << full.left(full.size() / 2) << QByteArray() << false
                                        << BoothIntake::MaxIncompleteRounds << "not a readable picture";
    QTest::newRow("header only") << full.left(300) << QByteArray() << false
                                 << BoothIntake::MaxIncompleteRounds << "not a readable picture";
    QTest::newRow("not a picture") << QByteArray("hello, booth") << QByteArray() << false << 1
                                   << "not a readable picture";
}

void TestBoothIntake::incompletePictures() {
    QFETCH(QByteArray, arrives);
    QFETCH(QByteArray, thenBecomes);
    QFETCH(bool, takenIn);
    QFETCH(int, rounds);
    QFETCH(QString, logged);
    IntakeFixture f;
    QVERIFY(WriteFile(f.inBooth("p.jpg"), arrives));
    f.intake.poll();
    f.waitRound();
    if (!thenBecomes.isEmpty()) {
        // The picture must still be waiting and absent from the library here; otherwise the half
        // file would have been taken in or dropped before the rest arrived.
        QCOMPARE(f.intake.state(), BoothIntake::Waiting);
        QVERIFY(!QFile::exists(f.inLibrary("p.jpg")));
        QVERIFY(WriteFile(f.inBooth("p.jpg"), thenBecomes));
    }
    // The waitRound() above was the first round, so counting starts at 1. The limit of 20 turns a
    // wait that never ends into a failed comparison instead of a hanging test.
    int n = 1;
    while (f.intake.state() == BoothIntake::Waiting && n < 20) {
        f.waitRound();
        ++n;
    }
    QCOMPARE(n, rounds);
    // The file is in exactly one of the two folders: taken in means moved out of the booth, and
    // given up means left there untouched.
    QCOMPARE(QFile::exists(f.inLibrary("p.jpg")), takenIn);
    QCOMPARE(QFile::exists(f.inBooth("p.jpg")), !takenIn);
    if (takenIn) QCOMPARE(ReadFile(f.inLibrary("p.jpg")), thenBecomes.isEmpty() ? arrives : thenBecomes);
    if (!logged.isEmpty()) QCOMPARE(f.logsMentioning(logged), 1);

    if (!takenIn) {
        // Given up: later polls pass over it without logging again...
        QCOMPARE(f.intake.state(), BoothIntake::Idle);
        for (int i = 0; i < 3; ++i) {
            f.now += 2000;
            f.intake.poll();
            QCOMPARE(f.intake.state(), BoothIntake::Idle);
        }
        QCOMPARE(f.logsMentioning(logged), 1);
        // ...until the file is written anew.
        const QByteArray repaired = JpegOf(40, 40, qRgb(9, 9, 9));
        // The clock does not move between the last idle poll and this one, so it is the new
        // content, not the passing of time, that makes the file a candidate again.
        QVERIFY(WriteFile(f.inBooth("p.jpg"), repaired));
        f.pollAndWait();
        QCOMPARE(ReadFile(f.inLibrary("p.jpg")), repaired);
    }
}

// A failed move must leave the photo in the booth, let other photos have their turn and be tried
// again later, with one log line per photo however often it fails.
void TestBoothIntake::failedCopyRetriesWithoutBlocking() {
    IntakeFixture f;
    bool libraryWritable = false;
    int attempts = 0;
    // The intake was built before this line, but the fixture's file operations look up the member
    // move at each call, so the replacement takes effect. Setting libraryWritable later lets the
    // real move through.
    f.move = [&](const QString& from, const QString& to, QString* error) {
        ++attempts;
        if (!libraryWritable) {
            *error = "disk full";
            return false;
        }
        return MoveFileSafely(from, to, error);
    };
    const QByteArray a = JpegOf(32, 32, qRgb(10, 10, 10)), b = JpegOf(32, 32, qRgb(90, 90, 90));
    QVERIFY(WriteFile(f.inBooth("a.jpg"), a));
    QVERIFY(WriteFile(f.inBooth("b.jpg"), b));
    QVERIFY(Age(f.inBooth("b.jpg"), 10));

    f.pollAndWait(); // b, the older, first, and its copy fails
    QCOMPARE(f.intake.state(), BoothIntake::Idle);
    QVERIFY(f.intake.pollTimerOn());
    QCOMPARE(ReadFile(f.inBooth("b.jpg")), b);
    QCOMPARE(f.queue.newestPicture(), 0);
    QCOMPARE(f.intake.intakeCount(), 0);
    QCOMPARE(f.logsMentioning("b.jpg could not be moved into the library folder (disk full)"), 1);

    // The failed picture does not block the next one... which fails too, and is logged once.
    f.now += 2000;
    f.pollAndWait();
    QCOMPARE(f.logsMentioning("a.jpg could not be moved"), 1);
    // On the test's clock b failed 5 seconds ago and a 2 seconds ago: b at 1,001,000, a at
    // 1,004,000, and now it is 1,006,000. Both are still inside their retry delay, so the poll
    // finds nothing to wait for.
    f.now += 2000;
    f.intake.poll(); // both rest until their retry time
    QCOMPARE(f.intake.state(), BoothIntake::Idle);

    f.now += BoothIntake::RetryDelayMs;
    f.pollAndWait(); // b again: fails again, not logged again
    QCOMPARE(f.logsMentioning("b.jpg could not be moved"), 1);
    // One attempt each for b and a, then the second one for b. The idle poll in between made none.
    QCOMPARE(attempts, 3);

    libraryWritable = true;
    f.now += 2000;
    f.pollAndWait(); // a is due
    QCOMPARE(ReadFile(f.inLibrary("a.jpg")), a);
    QVERIFY(!QFile::exists(f.inBooth("a.jpg")));
    f.intake.rearm();
    // The second failure of b started its rest anew, so the clock has to pass another full delay
    // before b is picked up.
    f.now += BoothIntake::RetryDelayMs;
    f.pollAndWait();
    QCOMPARE(ReadFile(f.inLibrary("b.jpg")), b);
    QCOMPARE(f.queue.newestPicture(), 2);
    QVERIFY(QDir(f.booth()).isEmpty());
}

// A photo whose name is taken in the library gets a number in brackets, starting at 2. With
// IMG_0001.jpg there, the next becomes IMG_0001 (2).jpg and the one after it IMG_0001 (3).jpg; the
// existing file keeps its name and its content.
void TestBoothIntake::nameClashKeepsBothPictures() {
    IntakeFixture f;
    const QByteArray old = JpegOf(32, 32, qRgb(1, 1, 1));
    const QByteArray second = JpegOf(32, 32, qRgb(2, 2, 2));
    const QByteArray third = JpegOf(32, 32, qRgb(3, 3, 3));
    QVERIFY(WriteFile(f.inLibrary("IMG_0001.jpg"), old));
    f.queue.refill({"IMG_0001.jpg"});

    QVERIFY(WriteFile(f.inBooth("IMG_0001.jpg"), second));
    f.pollAndWait();
    f.intake.rearm();
    // The first photo has left the booth, so its name is free there again, as when a camera starts
    // its numbering over. Having seen the name before must not make the intake skip the new file.
    QVERIFY(WriteFile(f.inBooth("IMG_0001.jpg"), third));
    f.pollAndWait();

    QCOMPARE(ReadFile(f.inLibrary("IMG_0001.jpg")), old);
    QCOMPARE(ReadFile(f.inLibrary("IMG_0001 (2).jpg")), second);
    QCOMPARE(ReadFile(f.inLibrary("IMG_0001 (3).jpg")), third);
    // The queue has to carry the name the file got in the library, not the one it had in the
    // booth, or the row would lead to the older picture.
    QCOMPARE(f.queue.row(1).fileName, QString("IMG_0001 (2).jpg"));
    QCOMPARE(f.queue.row(2).fileName, QString("IMG_0001 (3).jpg"));
    QCOMPARE(f.logsMentioning("the new picture is kept as IMG_0001 (2).jpg"), 1);
}

void TestBoothIntake::copyFolderGetsTheCompletePicture() {
    IntakeFixture f;
    f.intake.settings().saveCopy = true;
    const QByteArray full = JpegOf(64, 64, qRgb(50, 60, 70));
    QVERIFY(WriteFile(f.dir.filePath("copy/guest.jpg"), "an earlier guest"));
    // A third of the photo arrives first. A copy made before the picture is known to be complete
    // would take the name guest (2).jpg with cut-off content and fail the comparison below.
    QVERIFY(WriteFile(f.inBooth("guest.jpg"), full.left(full.size() / 3)));
    f.intake.poll();
    f.waitRound();
    QVERIFY(WriteFile(f.inBooth("guest.jpg"), full));
    f.waitRound();
    f.waitRound();
    // The copy folder picks a free name of its own: the copy becomes guest (2).jpg, while the
    // library, where the name was free, keeps guest.jpg.
    QCOMPARE(ReadFile(f.dir.filePath("copy/guest (2).jpg")), full);
    QCOMPARE(ReadFile(f.dir.filePath("copy/guest.jpg")), QByteArray("an earlier guest"));
    QCOMPARE(f.logsMentioning("New booth picture: guest.jpg (copy saved)"), 1);

    // A copy that cannot be saved is not reported as saved; the picture still goes in.
    f.intake.rearm();
    f.intake.settings().copyFolder = f.dir.filePath("no such folder");
    QVERIFY(WriteFile(f.inBooth("next.jpg"), full));
    f.pollAndWait();
    QCOMPARE(f.logsMentioning("New booth picture: next.jpg"), 1);
    // The one match is the line for guest.jpg from before; next.jpg must not add a second.
    QCOMPARE(f.logsMentioning("(copy saved)"), 1);
    QCOMPARE(f.logsMentioning("next.jpg could not be saved in the copy folder"), 1);
    QVERIFY(QFile::exists(f.inLibrary("next.jpg")));
}

// The rows name the same two folders in different spellings, so comparing the paths as plain text
// would not catch them all.
void TestBoothIntake::copyFolderMayNotBeBoothOrLibrary_data() {
    QTest::addColumn<QString>("copyFolder"); // relative to the fixture's folder
    QTest::newRow("booth") << "booth";
    QTest::newRow("booth, trailing slash") << "booth/";
    QTest::newRow("library") << "library";
    QTest::newRow("library through a link") << "linked";
}

// A copy put in the booth folder would be found by the next poll as a new photo and copied again,
// without end; one in the library would stand beside the original as a second picture. The intake
// therefore refuses such a copy folder but still takes the photos in.
void TestBoothIntake::copyFolderMayNotBeBoothOrLibrary() {
    QFETCH(QString, copyFolder);
    IntakeFixture f;
    QVERIFY(QFile::link(f.library(), f.dir.filePath("linked")));
    f.intake.settings().saveCopy = true;
    f.intake.settings().copyFolder = f.dir.path() + '/' + copyFolder;
    const QByteArray photo = JpegOf(48, 48, qRgb(120, 30, 200));
    for (const QString name : {"guest.jpg", "next.jpg"}) {
        QVERIFY(WriteFile(f.inBooth(name), photo));
        f.pollAndWait();
        QCOMPARE(f.intake.state(), BoothIntake::Queued);
        QCOMPARE(ReadFile(f.inLibrary(name)), photo);
        f.intake.rearm();
    }
    // Each photo taken in once, no copy of it left to be taken in again, the refusal said once.
    f.now += 2000;
    f.intake.poll();
    QCOMPARE(f.intake.state(), BoothIntake::Idle);
    QVERIFY(QDir(f.booth()).isEmpty());
    QCOMPARE(QDir(f.library()).entryList(QDir::Files | QDir::Hidden), QStringList({"guest.jpg", "next.jpg"}));
    QCOMPARE(f.queue.newestPicture(), 2);
    // Two photos went through, yet the refusal is logged once, as it concerns the setting and not
    // a single photo.
    QCOMPARE(f.logsMentioning("The copy folder"), 1);
    QCOMPARE(f.logsMentioning("(copy saved)"), 0);
    QVERIFY(f.intake.copyOf("guest.jpg").isEmpty());
}

void TestBoothIntake::failedCopySaysWhyAndIsNotKept() {
    IntakeFixture f;
    f.intake.settings().saveCopy = true;
    const QByteArray photo = JpegOf(160, 120, qRgb(10, 200, 90));
    QVERIFY(WriteFile(f.inBooth("guest.jpg"), photo));
    f.intake.poll();

    // The copy runs into a file-size limit, as on a full disk; the move into the library is a
    // rename and is not held up by it.
    rlimit old{};
    QVERIFY(getrlimit(RLIMIT_FSIZE, &old) == 0);
    // Only the soft limit is lowered. The hard limit stays as it was, which is what allows the
    // process to raise the soft one again afterwards.
    rlimit small = old;
    small.rlim_cur = rlim_t(photo.size() / 2);
    // Going over the limit raises SIGXFSZ, which ends the process by default. Once it is ignored,
    // the write fails with EFBIG instead, which is the reason expected in the log. This has to
    // come before the limit is set.
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    QVERIFY(setrlimit(RLIMIT_FSIZE, &small) == 0);
    f.waitRound();
    // Both settings apply to the whole process, so they are put back before any check can leave
    // the function; otherwise later tests would fail to write their files.
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);

    QCOMPARE(f.intake.state(), BoothIntake::Queued);
    QCOMPARE(ReadFile(f.inLibrary("guest.jpg")), photo);
    QCOMPARE(f.logsMentioning(QString("guest.jpg could not be saved in the copy folder (%1)")
                                  .arg(QString::fromLocal8Bit(std::strerror(EFBIG)))),
             1);
    QCOMPARE(f.logsMentioning("(copy saved)"), 0);
    QVERIFY(f.intake.copyOf("guest.jpg").isEmpty()); // so the original is never replaced
    // Hidden files are listed too, so a half-written temporary file left by the failed copy would
    // be noticed.
    QVERIFY(QDir(f.dir.filePath("copy")).entryList(QDir::Files | QDir::Hidden).isEmpty());
    QCOMPARE(SystemReason(ENOSPC), QString("disk full"));

    // With room again the next photo's copy is saved and known.
    f.intake.rearm();
    QVERIFY(WriteFile(f.inBooth("next.jpg"), photo));
    f.pollAndWait();
    QCOMPARE(f.intake.copyOf("next.jpg"), f.dir.filePath("copy/next.jpg"));
    QCOMPARE(ReadFile(f.dir.filePath("copy/next.jpg")), photo);
}

// With a runner set, the intake hands the transfer over as two functions: work, which may run on
// another thread, and done, which takes the result back on the intake's own thread. Until done has
// run, the intake stays in Waiting with both timers off and starts nothing else.
void TestBoothIntake::transferRunsAsideOneAtATime() {
    IntakeFixture f;
    QStringList mode;
    IntakeHooks hooks = f.hooks();
    hooks.mode = [&](const QString& s) { mode << s; };
    hooks.arrivalOver = [&] { mode << "over"; };
    // This test needs its own intake because the hooks are passed at construction. It shares the
    // fixture's queue and folders, and the fixture's own intake is never polled here.
    BoothIntake intake(f.queue, hooks, [&] { return f.now; });
    intake.settings() = f.intake.settings();
    QList<std::pair<std::function<void()>, std::function<void()>>> pending;
    // Storing the two functions instead of running them holds the transfer open for as long as the
    // test likes.
    intake.setRunner([&](std::function<void()> work, std::function<void()> done) {
        pending.append({work, done});
    });
    const QByteArray a = JpegOf(40, 40, qRgb(1, 1, 1));
    QVERIFY(WriteFile(f.inBooth("a.jpg"), a));
    QVERIFY(Age(f.inBooth("a.jpg"), 10));
    QVERIFY(WriteFile(f.inBooth("b.jpg"), JpegOf(40, 40, qRgb(2, 2, 2))));

    intake.start();
    intake.poll();
    f.now += 1000;
    intake.tick();
    QVERIFY(intake.transferring());
    QCOMPARE(pending.size(), 1);
    QVERIFY(!intake.waitTimerOn() && !intake.pollTimerOn());
    // Nothing starts a second transfer meanwhile, and the show is reset before it ends.
    f.now += 2000;
    // All four calls come while the transfer is open. None may hand over a second one, and stop()
    // must not throw away the one under way.
    intake.poll();
    intake.tick();
    intake.start();
    intake.stop();
    QCOMPARE(pending.size(), 1);
    QCOMPARE(intake.state(), BoothIntake::Waiting);

    std::thread worker(pending[0].first);
    // The join orders the two halves: what the worker wrote is complete and visible to this thread
    // before done reads it.
    worker.join();
    pending[0].second();
    QVERIFY(!intake.transferring());
    QCOMPARE(intake.state(), BoothIntake::Queued);
    QCOMPARE(ReadFile(f.inLibrary("a.jpg")), a);
    QVERIFY(!QFile::exists(f.inBooth("a.jpg")));
    QCOMPARE(f.queue.row(1).fileName, QString("a.jpg"));
    // b.jpg still lies in the booth, but a.jpg is queued now, so the search stays off until
    // rearm().
    QVERIFY(!intake.pollTimerOn() && !intake.waitTimerOn());
    QCOMPARE(mode, QStringList({"text 122", "over"}));
}

// A refresh rate of 2 deletes the library index with every second picture taken in. The index is
// written anew in each round, so each entry in the list tells about that round alone: pictures 2
// and 4 delete it, 1, 3 and 5 do not.
void TestBoothIntake::refreshRateDeletesTheIndex() {
    IntakeFixture f;
    f.intake.settings().refreshRate = 2;
    const QString index = f.intake.settings().libraryIndexFile;
    QList<bool> deleted;
    for (int i = 1; i <= 5; ++i) {
        QVERIFY(WriteFile(index, "index"));
        QVERIFY(WriteFile(f.inBooth(QString("p%1.jpg").arg(i)), JpegOf(16, 16, qRgb(i, i, i))));
        f.pollAndWait();
        f.intake.rearm();
        deleted << !QFile::exists(index);
    }
    QCOMPARE(deleted, QList<bool>({false, true, false, true, false}));
}

// With snapshots not accepted, photos still move to the library and count as taken in, but none
// enters the queue. There is then no showing to wait for, so the intake goes straight back to Idle
// with the poll timer on and the second photo needs no rearm().
void TestBoothIntake::ignoringSnapshotsMovesWithoutQueueing() {
    IntakeFixture f;
    f.intake.settings().acceptSnapshots = false;
    QVERIFY(WriteFile(f.inBooth("a.jpg"), JpegOf(16, 16, qRgb(1, 1, 1))));
    QVERIFY(WriteFile(f.inBooth("b.jpg"), JpegOf(16, 16, qRgb(2, 2, 2))));
    f.pollAndWait();
    QCOMPARE(f.intake.state(), BoothIntake::Idle);
    QVERIFY(f.intake.pollTimerOn());
    f.now += 2000;
    f.pollAndWait();
    QVERIFY(QFile::exists(f.inLibrary("a.jpg")) && QFile::exists(f.inLibrary("b.jpg")));
    QCOMPARE(f.queue.newestPicture(), 0);
    QCOMPARE(f.intake.intakeCount(), 2);
}

void TestBoothIntake::waitBarAndTimers() {
    IntakeFixture f;
    QList<int> bar;
    QList<bool> poll, wait;
    IntakeHooks hooks = f.hooks();
    hooks.waitBar = [&](int v) { bar << v; };
    hooks.pollTimer = [&](bool on) { poll << on; };
    hooks.waitTimer = [&](bool on) { wait << on; };
    BoothIntake intake(f.queue, hooks, [&] { return f.now; });
    intake.settings() = f.intake.settings();
    intake.setWaitBar(10);

    intake.start();
    QVERIFY(WriteFile(f.inBooth("a.jpg"), JpegOf(16, 16, qRgb(1, 1, 1))));
    intake.poll();
    // The intake sets the bar to 2 during a wait. If the echo of that were taken for a choice by
    // the user, the remembered 10 would be lost and could not come back later.
    intake.setWaitBar(2); // the bar's change handler echoing the intake's own change
    QCOMPARE(intake.waitBarPosition(), 10);

    // "Reset dynamics" during the wait, then "Start Dynamics": the wait goes on.
    intake.stop();
    QVERIFY(!intake.waitTimerOn() && !intake.pollTimerOn());
    intake.start();
    QVERIFY(intake.waitTimerOn() && !intake.pollTimerOn());
    f.now += 1000;
    intake.tick();
    QCOMPARE(intake.state(), BoothIntake::Queued);
    intake.rearm();
    intake.poll(); // empty folder: the remembered position comes back
    QCOMPARE(bar, QList<int>({2, 10}));
    // The hooks report changes only. The poll timer goes on at start, off when the photo is found
    // and on at rearm; stopping during the wait adds nothing, because it was off already.
    QCOMPARE(poll, QList<bool>({true, false, true}));
    // On when the photo is found, off at stop, on at the second start and off when the wait ends.
    QCOMPARE(wait, QList<bool>({true, false, true, false}));
}

void TestBoothIntake::noBoothFolderWatchesNothing() {
    IntakeFixture f;
    QVERIFY(WriteFile(f.inLibrary("x.jpg"), JpegOf(16, 16, qRgb(1, 1, 1))));
    // Three settings that must not be watched: none, the library itself and a folder that does not
    // exist. With the library as the booth, x.jpg would be taken for a new photo and moved within
    // its own folder.
    for (const QString& folder : {QString(), f.library(), f.dir.filePath("missing")}) {
        f.intake.settings().boothFolder = folder;
        f.intake.poll();
        QCOMPARE(f.intake.state(), BoothIntake::Idle);
    }
    QCOMPARE(QDir(f.library()).entryList(QDir::Files), QStringList({"x.jpg"}));
}

void TestBoothIntake::transfersNeverReplace() {
    QTemporaryDir dir;
    const QString a = dir.filePath("a.jpg"), b = dir.filePath("b.jpg");
    QVERIFY(WriteFile(a, "new") && WriteFile(b, "old"));
    QString error;
    // The target exists, so the move has to fail and leave both files as they were. If it replaced
    // the target, a guest's photo would be lost.
    QVERIFY(!MoveFileSafely(a, b, &error));
    QVERIFY(!error.isEmpty());
    QVERIFY(!SafeCopyFile(a, b, &error));
    QCOMPARE(ReadFile(a), QByteArray("new"));
    QCOMPARE(ReadFile(b), QByteArray("old"));
    QCOMPARE(FreeFileName(dir.path(), "b.jpg"), dir.filePath("b (2).jpg"));
    QCOMPARE(FreeFileName(dir.path(), "c.jpg"), dir.filePath("c.jpg"));

    // Across file systems the move copies, checks and only then removes the original.
    QTemporaryDir other(QStringLiteral("/dev/shm/velmora-XXXXXX"));
    // A plain rename works only within one file system, so the fallback can be reached only if the
    // two folders lie on different devices. Where /dev/shm is missing or on the same device, the
    // rest is skipped.
    if (!other.isValid() || QStorageInfo(other.path()).device() == QStorageInfo(dir.path()).device())
        QSKIP("no second file system here");
    QVERIFY(MoveFileSafely(a, other.filePath("a.jpg"), &error));
    QCOMPARE(ReadFile(other.filePath("a.jpg")), QByteArray("new"));
    QVERIFY(!QFile::exists(a));
    QCOMPARE(QDir(other.path()).entryList(QDir::Files | QDir::Hidden), QStringList({"a.jpg"}));
}

// The check tells a file that is merely short from one that is damaged. A short one, even of a
// single byte, has damaged false, since the rest may still arrive; wrong bytes where a marker
// belongs make it true, since waiting cannot mend them.
void TestBoothIntake::jpegCheck_data() {
    const QByteArray full = JpegOf(120, 80, qRgb(70, 80, 90));
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("header");
    QTest::addColumn<bool>("complete");
    QTest::addColumn<bool>("damaged");
    QTest::newRow("complete") << full << true << true << false;
    // The length is given because the text contains a zero byte, at which the constructor without
    // a length would stop: 4 marker bytes, 10 of text, 2 more and 7 of text make 23.
    QTest::newRow("data after the end marker")
        << full + QByteArray("\xFF\xD8\xFF\xE1 appended \xFF\x00 record", 23) << true << true << false;
    QTest::newRow("cut in the scan") << full.left(full.size() - 10) << true << false << false;
    QTest::newRow("cut in the header") << full.left(40) << false << false << false;
    QTest::newRow("one byte") << full.left(1) << false << false << false;
    QTest::newRow("text") << QByteArray("GIF89a and more") << false << false << true;
    QByteArray broken = full;
    broken[2] = 'x'; // the first segment's marker
    QTest::newRow("broken marker") << broken << false << false << true;
}

void TestBoothIntake::jpegCheck() {
    QFETCH(QByteArray, bytes);
    QFETCH(bool, header);
    QFETCH(bool, complete);
    QFETCH(bool, damaged);
    QTemporaryDir dir;
    const QString path = dir.filePath("t.jpg");
    QVERIFY(WriteFile(path, bytes));
    const JpegFileCheck c = CheckJpegFile(path);
    QCOMPARE(c.size, qint64(bytes.size()));
    QCOMPARE(c.header, header);
    QCOMPARE(c.complete, complete);
    QCOMPARE(c.damaged, damaged);
    if (header) QCOMPARE(QSize(c.width, c.height), QSize(120, 80));
    // A file that cannot be found has size -1, which keeps it apart from an empty one with size 0.
    QCOMPARE(CheckJpegFile(dir.filePath("missing.jpg")).size, qint64(-1));
}

void TestBoothIntake::everyPictureNameTakenInSpecialFilesNever() {
    IntakeFixture f;
    QMap<QString, QByteArray> expected; // in the library, once everything is taken in
    // The first letter of each name goes into the colour, so the three files differ in content and
    // a mix-up between them would show in the comparison.
    for (const char* name : {"a.jpeg", "B.JPE", "c.Jpg"})
        QVERIFY(WriteFile(f.inBooth(name), expected[name] = JpegOf(16, 16, qRgb(name[0], 9, 9))));
    // A relative link: moved as a link, it would point nowhere from the library.
    QVERIFY(QDir(f.booth()).mkdir("raw"));
    QVERIFY(WriteFile(f.inBooth("raw/cam.jpg"), expected["link.jpg"] = JpegOf(16, 16, qRgb(7, 7, 7))));
    // The target is resolved from the folder the link lies in. The library must therefore receive
    // the picture's content as a regular file, under the name of the link.
    QCOMPARE(::symlink("raw/cam.jpg", QFile::encodeName(f.inBooth("link.jpg")).constData()), 0);
    // A name from a Latin-1 system.
    {
        expected["dé.jpg"] = JpegOf(16, 16, qRgb(8, 8, 8));
        // The single byte E9 is é in Latin-1 but not valid UTF-8, so the name cannot come from a
        // QString path and the file is created through the C library.
        FILE* raw = std::fopen((QFile::encodeName(f.booth()) + "/d\xe9.jpg").constData(), "wb");
        QVERIFY(raw);
        std::fwrite(expected["dé.jpg"].constData(), 1, size_t(expected["dé.jpg"].size()), raw);
        std::fclose(raw);
    }
    // Opening a pipe for reading blocks until something writes to it, so the intake has to
    // recognise it by its file type and never open it.
    QCOMPARE(::mkfifo(QFile::encodeName(f.inBooth("pipe.jpg")).constData(), 0600), 0);
    QVERIFY(WriteFile(f.inBooth("notes.txt"), "booth notes"));

    // Five files are to be taken in, one per round. The remaining three rounds find only the pipe
    // and the text file, and must not log them again.
    for (int i = 0; i < 8; ++i) {
        f.now += 2000;
        f.pollAndWait();
        f.intake.rearm();
    }
    QStringList inLibrary = QDir(f.library()).entryList(QDir::Files);
    QCOMPARE(inLibrary.size(), expected.size());
    for (auto it = expected.cbegin(); it != expected.cend(); ++it) {
        QCOMPARE(ReadFile(f.inLibrary(it.key())), it.value());
        QVERIFY(!QFileInfo(f.inLibrary(it.key())).isSymLink());
    }
    QCOMPARE(ReadFile(f.inBooth("raw/cam.jpg")), expected["link.jpg"]); // the link's target stays
    // QDir lists pipes only with the System filter; with Files alone, pipe.jpg would be missing
    // from the result.
    QCOMPARE(QDir(f.booth()).entryList(QDir::Files | QDir::System), QStringList({"notes.txt", "pipe.jpg"}));
    QCOMPARE(f.logsMentioning("pipe.jpg is ignored (not a regular file)"), 1);
    QCOMPARE(f.logsMentioning("notes.txt is ignored"), 1);
    QCOMPARE(f.logsMentioning("it is renamed dé.jpg"), 1);
}

// QImage and the file classes work without a window system, so a core application is enough and
// the tests run on a machine without a display.
QTEST_GUILESS_MAIN(TestBoothIntake)
#include "tst_boothintake.moc"
