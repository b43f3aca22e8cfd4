/*
 * Fills temporary folders with ordinary files, links, a FIFO, a subfolder and names in raw bytes,
 * then checks how each kind is listed, renamed, reported and read. No state is shared between the
 * tests, as each one builds its own folder. ListJpegFiles turns a folder into accepted names,
 * ignored entries with their reasons, and messages about renames. IgnoredEntries takes such
 * listings one after another and returns what is new, so the order of the listings matters there.
 */
#include "engine/JpegFixtures.h"
#include "engine/PictureFiles.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>
#include <sys/stat.h>
#include <unistd.h>

using namespace velmora;
using namespace velmora::test;

// The class is declared in a source file, so the moc output has to be included at the end for
// Q_OBJECT to link.
class TestPictureFiles : public QObject {
    Q_OBJECT
private slots:
    void listsPictureEntriesOnly();
    void namesThatAreNotUtf8AreRenamed_data();
    void namesThatAreNotUtf8AreRenamed();
    void ignoredEntriesAreReportedOnce();
    void readsOnlyRegularFiles();
};

namespace {

// Fails when the path already exists, so a FIFO has to be removed before it is made again.
bool makeFifo(const QString& path) {
    return ::mkfifo(QFile::encodeName(path).constData(), 0600) == 0;
}

QStringList ignoredNames(const PictureListing& l) {
    QStringList names;
    for (const auto& e : l.ignored)
        names << e.name + " (" + e.reason + ")";
    // Sorting makes the comparison independent of the order in which entries were ignored.
    names.sort();
    return names;
}

} // namespace

void TestPictureFiles::listsPictureEntriesOnly() {
    QTemporaryDir dir, elsewhere;
    // The last name is "jpg" without a dot: it is a whole name, not an extension, so it belongs
    // with the ignored ones.
    for (const char* name : {"a.jpg", "b.JPEG", "c.jpe", "d.Jpg", ".hidden.jpg", "e.png", "notes.txt", "jpg"})
        QVERIFY(WriteBytes(dir.filePath(name), "x"));
    QVERIFY(WriteBytes(elsewhere.filePath("target.jpg"), "x"));
    QVERIFY(QFile::link(elsewhere.filePath("target.jpg"), dir.filePath("link.jpg")));
    // The target is never created, so following the link fails and the system's own error text
    // becomes the reason.
    QVERIFY(QFile::link(elsewhere.filePath("gone.jpg"), dir.filePath("dangling.jpg")));
    QVERIFY(makeFifo(dir.filePath("fifo.jpg"))); // opening it would wait for a writer for ever
    QVERIFY(QDir(dir.path()).mkdir("folder.jpg"));

    const PictureListing l = ListJpegFiles(dir.path());
    // The names are compared unsorted, so their order is checked too. A link to a regular file
    // counts as a picture, and so does a dot file.
    QCOMPARE(l.names, QStringList({".hidden.jpg", "a.jpg", "b.JPEG", "c.jpe", "d.Jpg", "link.jpg"}));
    QCOMPARE(ignoredNames(l), QStringList({"dangling.jpg (cannot be read: No such file or directory)",
                                           "e.png (not a JPEG picture)", "fifo.jpg (not a regular file)",
                                           "folder.jpg (not a regular file)", "jpg (not a JPEG picture)",
                                           "notes.txt (not a JPEG picture)"}));
    QVERIFY(l.renamed.isEmpty());
    QVERIFY(ListJpegFiles(dir.filePath("missing")).names.isEmpty());
    QVERIFY(ListJpegFiles(QString()).names.isEmpty());
}

void TestPictureFiles::namesThatAreNotUtf8AreRenamed_data() {
    QTest::addColumn<QByteArray>("raw");
    QTest::addColumn<QStringList>("present"); // already in the folder
    QTest::addColumn<QString>("renamed");
    // The byte E9 would start a three-byte sequence in UTF-8, but a dot follows, so the name is
    // not valid UTF-8. Read as Latin-1 it is é.
    QTest::newRow("Latin-1 name") << QByteArray("Caf\xe9.jpg") << QStringList() << QString("Café.jpg");
    QTest::newRow("Latin-1 name taken")
        << QByteArray("Caf\xe9.jpg") << QStringList({"Café.jpg"}) << QString("Café (2).jpg");
    // The letters b and e are hex digits and would be swallowed by the escape before them, so they
    // are escapes themselves; r is not one and can stand plainly.
    QTest::newRow("other extension") << QByteArray("\xfc\x62\x65r.txt") << QStringList()
                                     << QString("über.txt");
}

void TestPictureFiles::namesThatAreNotUtf8AreRenamed() {
    QFETCH(QByteArray, raw);
    QFETCH(QStringList, present);
    QFETCH(QString, renamed);
    QTemporaryDir dir;
    for (const QString& name : present)
        QVERIFY(WriteBytes(dir.filePath(name), "earlier"));
    {
        // The path is joined as bytes and opened with fopen, because a detour through QString
        // would not keep the lone Latin-1 byte.
        const QByteArray path = QFile::encodeName(dir.path()) + '/' + raw;
        FILE* f = std::fopen(path.constData(), "wb");
        QVERIFY(f);
        std::fputs("guest", f);
        std::fclose(f);
    }
    const PictureListing l = ListJpegFiles(dir.path());
    QCOMPARE(l.renamed.size(), 1);
    QVERIFY2(l.renamed[0].contains("it is renamed " + renamed), qPrintable(l.renamed[0]));
    QCOMPARE(FileBytes(dir.filePath(renamed)), QByteArray("guest"));
    // Renaming does not depend on the extension, but listing does: "über.txt" is renamed and still
    // absent from the names.
    QCOMPARE(l.names.contains(renamed), HasJpegExtension(renamed));
    for (const QString& name : present)
        QCOMPARE(FileBytes(dir.filePath(name)), QByteArray("earlier"));
}

void TestPictureFiles::ignoredEntriesAreReportedOnce() {
    QTemporaryDir dir;
    QVERIFY(makeFifo(dir.filePath("f.jpg")));
    IgnoredEntries reported;
    QCOMPARE(reported.fresh(ListJpegFiles(dir.path())),
             QStringList({"f.jpg is ignored (not a regular file)"}));
    QVERIFY(reported.fresh(ListJpegFiles(dir.path())).isEmpty());
    // This file is never reported, neither here nor later, while n.txt beside it is.
    QVERIFY(WriteBytes(dir.filePath(".snapshot.part"), "x"));
    QVERIFY(WriteBytes(dir.filePath("n.txt"), "x"));
    QCOMPARE(reported.fresh(ListJpegFiles(dir.path())),
             QStringList({"n.txt is ignored (not a JPEG picture)"}));
    // Gone and back: reported again.
    QVERIFY(QFile::remove(dir.filePath("f.jpg")));
    // This listing without f.jpg has to reach fresh(), since that is how the entry is forgotten
    // and can count as new below.
    QVERIFY(reported.fresh(ListJpegFiles(dir.path())).isEmpty());
    QVERIFY(makeFifo(dir.filePath("f.jpg")));
    QCOMPARE(reported.fresh(ListJpegFiles(dir.path())).size(), 1);
}

void TestPictureFiles::readsOnlyRegularFiles() {
    QTemporaryDir dir;
    QVERIFY(makeFifo(dir.filePath("f.jpg")));
    QVERIFY(WriteBytes(dir.filePath("big.jpg"), QByteArray(100, 'x')));
    QByteArray data;
    QString error;
    // A plain blocking open of a FIFO without a writer would hang the test here, so the refusal
    // must come without waiting.
    QVERIFY(!ReadRegularFile(dir.filePath("f.jpg"), 1000, &data, &error));
    QVERIFY2(error.contains("not a regular file"), qPrintable(error));
    QVERIFY(!ReadRegularFile(dir.path(), 1000, &data, &error));
    // The limit is inclusive: 100 bytes are refused at 99 and read at 100.
    QVERIFY(!ReadRegularFile(dir.filePath("big.jpg"), 99, &data, &error));
    QVERIFY2(error.contains("too large"), qPrintable(error));
    QVERIFY(ReadRegularFile(dir.filePath("big.jpg"), 100, &data, &error));
    QCOMPARE(data, QByteArray(100, 'x'));
    QVERIFY(!IsRegularFile(dir.filePath("f.jpg")));
    QVERIFY(IsRegularFile(dir.filePath("big.jpg")));
}

QTEST_GUILESS_MAIN(TestPictureFiles)
#include "tst_picturefiles.moc"
