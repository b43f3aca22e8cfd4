/*
 * Writes real files in temporary folders and checks that a write either replaces the old file as a
 * whole or leaves its bytes alone and gives a reason. WriteFileSafely, WritePictureSafely and
 * CanReplaceFile are called as a program would call them, and bytesOf and everyEntry then look at
 * the disk by themselves. Each test has its own folder, so a listing shows exactly what the calls
 * left there.
 */
#include "FileSizeLimit.h"
#include "platform/SafeWrite.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>

using namespace velmora;

namespace {

// A file that cannot be opened gives a text of its own, so it is not mistaken for an empty one.
QByteArray bytesOf(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
}

// Hidden entries are listed too, since a temporary file left behind may have a name that starts
// with a dot.
QStringList everyEntry(const QString& folder) {
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
}

} // namespace

class TestSafeWrite : public QObject {
    Q_OBJECT

private slots:
    void replacesAndLeavesNothingBehind() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("Velmora.ini"));
        QVERIFY(WriteFileSafely(path, "first"));
        // Readable for the group but not for others, a mixture chosen so that the second write has
        // to carry it over: falling back to owner-only or to readable by all would show.
        const auto kept = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup;
        QVERIFY(QFile::setPermissions(path, kept));
        QString error;
        QVERIFY2(WriteFileSafely(path, "second", &error), qPrintable(error));
        QCOMPARE(bytesOf(path), QByteArray("second"));
        const auto now = QFile::permissions(path);
        // Single flags are tested because QFile::permissions also reports what the current user
        // may do, so the whole value would not equal kept.
        QVERIFY(now.testFlag(QFileDevice::ReadGroup) && !now.testFlag(QFileDevice::ReadOther));
        QCOMPARE(everyEntry(dir.path()), QStringList{"Velmora.ini"});

        // A link keeps being a link; its target gets the bytes.
        const QString link = dir.filePath(QStringLiteral("link.ini"));
        QVERIFY(QFile::link(path, link));
        QVERIFY(WriteFileSafely(link, "third"));
        // Replacing the link itself by a new file would also make the write succeed; this check
        // and the bytes read from the target rule that out.
        QVERIFY(QFileInfo(link).isSymLink());
        QCOMPARE(bytesOf(path), QByteArray("third"));
    }

    // The full disk the operator meets at the end of a long show: the old file stays whole and
    // the reason is named, for plain bytes and for an encoded picture alike.
    void fullDiskKeepsOldBytes_data() {
        QTest::addColumn<bool>("picture");
        QTest::newRow("bytes") << false;
        QTest::newRow("picture") << true;
    }
    void fullDiskKeepsOldBytes() {
        QFETCH(bool, picture);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("old.dat"));
        QVERIFY(WriteFileSafely(path, "old bytes"));
        QImage noise(64, 64, QImage::Format_RGB32);
        // BMP stores pixels uncompressed, so 4096 of them go well past the limit of 64 set below.
        for (int y = 0; y < noise.height(); ++y)
            for (int x = 0; x < noise.width(); ++x)
                noise.setPixel(x, y, qRgb(x * 37 % 256, y * 91 % 256, (x ^ y) * 13 % 256));

        QString error;
        // Starts as true, so only a refusal returned by the write itself can pass the check.
        bool written = true;
        {
            // The block keeps the limit around the write alone, after the old file is in place and
            // before the results are read. If it were not active, the write would simply succeed.
            FileSizeLimit limit(64);
            QVERIFY(limit.active());
            written = picture ? WritePictureSafely(path, noise, "BMP", -1, &error)
                              : WriteFileSafely(path, QByteArray(4096, 'x'), &error);
        }
        QVERIFY(!written);
        QVERIFY2(error.contains(QStringLiteral("disk full")), qPrintable(error));
        QVERIFY2(error.contains(QStringLiteral("old.dat")), qPrintable(error));
        QCOMPARE(bytesOf(path), QByteArray("old bytes"));
        QCOMPARE(everyEntry(dir.path()), QStringList{"old.dat"});
    }

    void refusedTargets_data() {
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("reason");
        QTest::newRow("a folder in its place") << "folder"
                                               << "a folder has that name";
        QTest::newRow("folder missing") << "missing/file.ini"
                                        << "";
    }
    void refusedTargets() {
        QFETCH(QString, target);
        QFETCH(QString, reason);
        QTemporaryDir dir;
        // The folder has something in it, so the end of the test can show that a refused write did
        // not clear it away.
        QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("folder/inside")));
        const QString path = dir.filePath(target);
        QString checked, written;
        // The check and the write have to agree: both refuse, and both messages go through the
        // same loop below.
        QVERIFY(!CanReplaceFile(path, &checked));
        QVERIFY(!WriteFileSafely(path, "x", &written));
        for (const QString& error : {checked, written}) {
            QVERIFY2(error.startsWith(QStringLiteral("Cannot write ")), qPrintable(error));
            QVERIFY2(error.contains(reason), qPrintable(error));
        }
        QVERIFY(QFileInfo(dir.filePath(QStringLiteral("folder/inside"))).isDir());
        // A name not yet taken in an existing folder is allowed, and the listing after it shows
        // that asking did not create the file.
        QVERIFY(CanReplaceFile(dir.filePath(QStringLiteral("folder/new.ini"))));
        QCOMPARE(everyEntry(dir.filePath(QStringLiteral("folder"))), QStringList{"inside"});
    }

    void encoderRefusalKeepsOldFile() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("mosaic.jpg"));
        QVERIFY(WriteFileSafely(path, "old"));
        QString error;
        // No encoder has this name, so the failure comes from the encoding and not from the disk,
        // and the old bytes must survive it too.
        QVERIFY(!WritePictureSafely(path, QImage(8, 8, QImage::Format_RGB32), "NO-SUCH-FORMAT", -1, &error));
        QVERIFY2(error.contains(QStringLiteral("could not be encoded")), qPrintable(error));
        QCOMPARE(bytesOf(path), QByteArray("old"));
    }
};

// QImage needs no window system, so a core application is enough, even for the picture tests.
QTEST_GUILESS_MAIN(TestSafeWrite)
#include "tst_safewrite.moc"
