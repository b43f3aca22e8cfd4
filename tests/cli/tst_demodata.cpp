/*
 * Builds small demo folders with MakeDemoData and checks the pictures, video, settings and tile
 * colours in them, and how repeated, interrupted, sequential and refused runs behave.
 * initTestCase() makes one tree at root_ that many slots read, so a slot that needs a damaged or
 * different tree makes its own temporary folder. snapshot() reduces a tree to hashes and time
 * stamps, so that two runs can be compared file by file. One table goes through the velmora-cli
 * program instead and checks exit codes and messages.
 */
#include "TestPaths.h"
#include "cli/DemoData.h"
#include "cli/DemoTiles.h"
#include "config/IniFile.h"
#include "media/VideoPlayer.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QMap>
#include <QProcess>
#include <QSet>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <cmath>

using namespace velmora;

namespace {

// Must stay at 4 or more: interruptedRunIsCompleted() deletes tile 2 and tile Tiles - 1 as two
// separate files.
constexpr int Tiles = 24;

// everyFileDecodes_data() and videoCommercialPlays() repeat these sizes and the length of one
// second as literals, so a change here has to be made there too.
DemoOptions smallOptions() {
    DemoOptions o;
    o.tileCount = Tiles;
    o.tileSize = QSize(96, 72);
    o.sourceSize = QSize(400, 300);
    o.commercialSize = QSize(320, 180);
    o.videoSize = QSize(160, 90);
    o.videoSeconds = 1;
    return o;
}

// The hash shows changed content, while the time stamp shows a file that was written again with
// the same bytes. Comparing two states checks both.
struct FileState {
    QByteArray hash;
    QDateTime modified;
    bool operator==(const FileState&) const = default;
};

// Every file under root, by relative path.
QMap<QString, FileState> snapshot(const QString& root) {
    // A QMap keeps its keys sorted, so the key lists of two trees can be compared directly.
    QMap<QString, FileState> files;
    // Hidden files are included so that leftovers of that kind show up as extra keys. Folders are
    // not recorded, so an empty one leaves no trace here.
    QDirIterator it(root, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile f(path);
        f.open(QIODevice::ReadOnly);
        // Relative keys let trees under different roots be compared.
        files.insert(QDir(root).relativeFilePath(path),
                     {QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256),
                      QFileInfo(path).lastModified()});
    }
    return files;
}

// The weights add up to 1, so the result stays between 0 and 255; pure green, for example, gives
// about 149.7. The limits in tileColoursAreSpread() are on this scale.
double luma(const QColor& c) {
    return 0.299 * c.red() + 0.587 * c.green() + 0.114 * c.blue();
}

// Needs a non-empty image with 32 bits per pixel, because each row is read as QRgb; the caller
// converts first. Adding 0.5 rounds to the nearest level, so a mean of 127.6 becomes 128.
QColor meanOf(const QImage& rgb) {
    double sum[3] = {0, 0, 0};
    for (int y = 0; y < rgb.height(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(rgb.constScanLine(y));
        for (int x = 0; x < rgb.width(); ++x) {
            sum[0] += qRed(row[x]);
            sum[1] += qGreen(row[x]);
            sum[2] += qBlue(row[x]);
        }
    }
    const double n = double(rgb.width()) * rgb.height();
    return QColor(int(sum[0] / n + 0.5), int(sum[1] / n + 0.5), int(sum[2] / n + 0.5));
}

} // namespace

class TestDemoData : public QObject {
    Q_OBJECT

    QTemporaryDir tmp_;
    // Lies inside tmp_ and goes away with it. Slots that run against it must leave its files as
    // they were, since later slots count, hash and decode them.
    QString root_;

private slots:
    // Qt Test runs this first and skips the other slots if it fails, so they may rely on the tree
    // being there.
    void initTestCase() {
        QVERIFY(tmp_.isValid());
        root_ = tmp_.filePath(QStringLiteral("demo"));
        QString error;
        QVERIFY2(MakeDemoData(root_, smallOptions(), &error), qPrintable(error));
    }

    void everyFileDecodes_data() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QByteArray>("format");
        QTest::addColumn<QSize>("size");
        QTest::newRow("landscape") << "Sources/Sunset.jpg" << QByteArray("jpeg") << QSize(400, 300);
        QTest::newRow("graphic") << "Sources/Heart.jpg" << QByteArray("jpeg") << QSize(400, 300);
        QTest::newRow("emblem") << "Sources/Emblem.png" << QByteArray("png") << QSize(400, 300);
        QTest::newRow("welcome") << "Commercials/Welcome.jpg" << QByteArray("jpeg") << QSize(320, 180);
        QTest::newRow("sponsor") << "Commercials/Sponsor.bmp" << QByteArray("bmp") << QSize(320, 180);
        // Each sixth tile is upright: 5, 11, 17 and 23 are 72 x 96, the other twenty 96 x 72.
        for (int i = 0; i < Tiles; ++i)
            QTest::newRow(qPrintable(DemoTileName(i))) << "Library/" + DemoTileName(i) << QByteArray("jpeg")
                                                       << (i % 6 == 5 ? QSize(72, 96) : QSize(96, 72));
    }
    void everyFileDecodes() {
        QFETCH(QString, file);
        QFETCH(QByteArray, format);
        QFETCH(QSize, size);
        QImageReader reader(root_ + '/' + file);
        QCOMPARE(reader.format(), format);
        const QImage image = reader.read();
        QVERIFY2(!image.isNull(), qPrintable(reader.errorString()));
        QCOMPARE(image.size(), size);
    }

    // Skipped where no ffmpeg program is found on the search path.
    void videoCommercialPlays() {
        if (QStandardPaths::findExecutable(QStringLiteral("ffmpeg")).isEmpty()) QSKIP("no ffmpeg program");
        const QString video = root_ + "/Commercials/Showreel.mp4";
        QString error;
        QCOMPARE(VideoPlayer::loadFrame(video, 1, &error).size(), QSize(160, 90));
        VideoPlayer player;
        player.setFileName(video);
        QVERIFY2(player.connectInput(), qPrintable(player.errorString()));
        // smallOptions() asks for one second, so the duration must equal one second's worth of
        // units exactly.
        QCOMPARE(player.duration(), VideoPlayer::UnitsPerSecond);
        // A .part file is the temporary name used while writing; none may remain beside the
        // finished video.
        QVERIFY(!QFileInfo::exists(video + ".part"));
    }

    void folderTreeIsComplete() {
        for (const QString& sub : DemoFolders())
            QVERIFY2(QFileInfo(root_ + '/' + sub).isDir(), qPrintable(sub));
        // The count is exact, so a temporary file left in Library would fail here as a 25th entry.
        QCOMPARE(QDir(root_ + "/Library").entryList(QDir::Files).size(), Tiles);
        // These folders have to exist but start without content, so no slot may write into them
        // under root_.
        for (const char* empty : {"Booth", "Copy", "Recordings"})
            QVERIFY(QDir(root_ + '/' + empty).isEmpty());
    }

    void emblemIsTransparentOutside() {
        // ARGB32 has 32 bits per pixel and colours not multiplied by alpha, which is what reading
        // the rows as QRgb needs.
        const QImage emblem = QImage(root_ + "/Sources/Emblem.png").convertToFormat(QImage::Format_ARGB32);
        QVERIFY(emblem.hasAlphaChannel());
        int clear = 0, opaque = 0;
        for (int y = 0; y < emblem.height(); ++y) {
            const auto* row = reinterpret_cast<const QRgb*>(emblem.constScanLine(y));
            for (int x = 0; x < emblem.width(); ++x) {
                // Each comparison adds 0 or 1. Half-transparent edge pixels fall into neither
                // count.
                clear += qAlpha(row[x]) == 0;
                opaque += qAlpha(row[x]) == 255;
            }
        }
        // The corners are well outside the round badge; the centre is inside it.
        QCOMPARE(qAlpha(emblem.pixel(0, 0)), 0);
        QCOMPARE(qAlpha(emblem.pixel(emblem.width() - 1, emblem.height() - 1)), 0);
        QCOMPARE(qAlpha(emblem.pixel(emblem.width() / 2, emblem.height() / 2)), 255);
        // Of the 120000 pixels at 400 x 300, more than 24000 must be fully clear and more than
        // 40000 fully opaque.
        QVERIFY(clear > emblem.width() * emblem.height() / 5);
        QVERIFY(opaque > emblem.width() * emblem.height() / 3);
    }

    // Key and folder do not always share a name: "Video path", for example, leads to Commercials.
    void settingsNameTheFolders_data() {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("folder");
        QTest::newRow("source") << "Source path"
                                << "Sources";
        QTest::newRow("library") << "Picture path"
                                 << "Library";
        QTest::newRow("booth") << "Booth picture path"
                               << "Booth";
        QTest::newRow("commercials") << "Video path"
                                     << "Commercials";
        QTest::newRow("copy") << "Copy path"
                              << "Copy";
        QTest::newRow("recordings") << "Recording path"
                                    << "Recordings";
    }
    void settingsNameTheFolders() {
        QFETCH(QString, key);
        QFETCH(QString, folder);
        const IniFile ini = IniFile::load(DemoSettingsFile(root_));
        const QString value = ini.readString("Settings", key);
        // An exact comparison: the stored path has to be absolute, cleaned and without a slash at
        // the end.
        QCOMPARE(value, QDir::cleanPath(QDir(root_).absolutePath()) + '/' + folder);
        QVERIFY(QFileInfo(value).isDir());
    }

    // A relative target depends on the current folder, which may differ when the settings are read
    // later; so the settings must hold the full path.
    void relativeFolderIsStoredAbsolute() {
        QTemporaryDir work;
        const QString previous = QDir::currentPath();
        QVERIFY(QDir::setCurrent(work.path()));
        DemoOptions o = smallOptions();
        o.tileCount = 1;
        QString error;
        const bool ok = MakeDemoData("rel/demo", o, &error);
        // Restored before the result is checked, because a failing QVERIFY2 returns at once and
        // would leave the following slots in a folder that is about to be deleted.
        QDir::setCurrent(previous);
        QVERIFY2(ok, qPrintable(error));
        // Read through work's own path, as the current folder is already the old one again.
        const IniFile ini = IniFile::load(work.filePath("rel/demo/Settings/Velmora.ini"));
        // The temporary folder may be reached through a symbolic link, while the current folder is
        // reported with links resolved; hence canonicalPath().
        QCOMPARE(ini.readString("Settings", "Picture path"),
                 QDir(work.path()).canonicalPath() + "/rel/demo/Library");
    }

    // Tiles must hit their planned mean colours, and those must cover the colour space.
    void tileColoursAreSpread() {
        // Each starts at the opposite end of the scale, so the first tile replaces both.
        double darkest = 255, brightest = 0;
        QSet<int> hueSectors;
        for (int i = 0; i < Tiles; ++i) {
            const QImage tile =
                QImage(root_ + "/Library/" + DemoTileName(i)).convertToFormat(QImage::Format_RGB32);
            // The tiles are lossy JPEGs, so the mean only has to come within 10 levels of the plan
            // in each channel.
            const QColor mean = meanOf(tile), planned = DemoTileLookFor(i).meanColour;
            QVERIFY2(
                std::abs(mean.red() - planned.red()) <= 10 &&
                    std::abs(mean.green() - planned.green()) <= 10 &&
                    std::abs(mean.blue() - planned.blue()) <= 10,
                qPrintable(
                    QStringLiteral("tile %1: mean %2 planned %3").arg(i).arg(mean.name(), planned.name())));
            darkest = std::min(darkest, luma(mean));
            brightest = std::max(brightest, luma(mean));
            // Near grey the hue says little, and for pure grey hsvHue() is -1, which integer
            // division by 60 would turn into sector 0. Tiles with less than 40 levels between
            // their channels are therefore not counted.
            const int chroma = std::max({mean.red(), mean.green(), mean.blue()}) -
                               std::min({mean.red(), mean.green(), mean.blue()});
            // Gives sectors 0 to 5; a hue of 210, for example, falls into sector 3.
            if (chroma >= 40) hueSectors.insert(mean.hsvHue() / 60);
        }
        QVERIFY2(darkest < 40, qPrintable(QString::number(darkest)));
        QVERIFY2(brightest > 215, qPrintable(QString::number(brightest)));
        // Five of the six sectors are enough.
        QVERIFY2(hueSectors.size() >= 5, qPrintable(QString::number(hueSectors.size())));
    }

    // Time stamps are part of the snapshot, so writing the same bytes again would fail as well.
    void secondRunChangesNothing() {
        const auto before = snapshot(root_);
        QString error;
        QVERIFY2(MakeDemoData(root_, smallOptions(), &error), qPrintable(error));
        QCOMPARE(snapshot(root_), before);
    }

    void interruptedRunIsCompleted() {
        QTemporaryDir tmp;
        const QString root = tmp.filePath("demo");
        QString error;
        QVERIFY2(MakeDemoData(root, smallOptions(), &error), qPrintable(error));
        const auto complete = snapshot(root);

        // As if the run had stopped while writing tile 3: no settings yet, later files missing,
        // a half-written temporary left behind.
        const QStringList lost = {"Settings/Velmora.ini", "Library/" + DemoTileName(2),
                                  "Library/" + DemoTileName(Tiles - 1), "Commercials/Sponsor.bmp"};
        // remove() fails for a file that is not there, so this also proves that the first run had
        // made each of them.
        for (const QString& f : lost)
            QVERIFY(QFile::remove(root + '/' + f));
        // Stands for the unfinished file, under the name of the tile it was meant to become plus
        // .part.
        QFile part(root + "/Library/" + DemoTileName(2) + ".part");
        QVERIFY(part.open(QIODevice::WriteOnly));
        part.write("half");
        part.close();
        QTest::qWait(20); // lets a rewrite of a kept file show in its time stamp

        QVERIFY2(MakeDemoData(root, smallOptions(), &error), qPrintable(error));
        const auto after = snapshot(root);
        // Fails for a file that was not remade and equally for the .part file, which would be an
        // extra key.
        QCOMPARE(after.keys(), complete.keys());
        // Deleted files are compared by hash alone, since their time stamps are bound to be new.
        // Kept files must match in both.
        for (auto it = complete.cbegin(); it != complete.cend(); ++it) {
            if (lost.contains(it.key()))
                QCOMPARE(after[it.key()].hash, it.value().hash); // remade, byte for byte
            else
                QVERIFY2(after[it.key()] == it.value(), qPrintable(it.key())); // left alone
        }
    }

    // Tiles must not depend on the order in which they are made. The tree at root_ comes from the
    // default options and is compared with one made with parallel off.
    void parallelAndSequentialRunsAreIdentical() {
        QTemporaryDir tmp;
        DemoOptions o = smallOptions();
        o.parallel = false;
        QString error;
        QVERIFY2(MakeDemoData(tmp.filePath("seq"), o, &error), qPrintable(error));
        const auto parallel = snapshot(root_), sequential = snapshot(tmp.filePath("seq"));
        // Checked first, so that each lookup below finds its file. Time stamps differ between two
        // runs, so only hashes are compared.
        QCOMPARE(sequential.keys(), parallel.keys());
        for (auto it = parallel.cbegin(); it != parallel.cend(); ++it)
            if (!it.key().startsWith("Settings/")) // names its own folder
                QVERIFY2(sequential[it.key()].hash == it.value().hash, qPrintable(it.key()));
    }

    // Each row has one fault and is otherwise usable, so the refusal can only come from that
    // fault.
    void rejectsBadInput_data() {
        QTest::addColumn<QString>("dir");
        QTest::addColumn<int>("tileCount");
        QTest::addColumn<QSize>("tileSize");
        QTest::newRow("no folder") << "" << 4 << QSize(96, 72);
        QTest::newRow("folder under a file") << "blocker/demo" << 4 << QSize(96, 72);
        QTest::newRow("no tiles") << "ok" << 0 << QSize(96, 72);
        QTest::newRow("empty tile size") << "ok" << 4 << QSize(0, 0);
    }
    void rejectsBadInput() {
        QFETCH(QString, dir);
        QFETCH(int, tileCount);
        QFETCH(QSize, tileSize);
        QTemporaryDir tmp;
        // No folder can be created beneath a plain file, not even by an administrator, which makes
        // "blocker/demo" fail everywhere.
        QFile blocker(tmp.filePath("blocker"));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        DemoOptions o = smallOptions();
        o.tileCount = tileCount;
        o.tileSize = tileSize;
        QString error;
        // An empty dir is passed on as it is, because tmp.filePath() would turn it into the
        // temporary folder itself, a usable target.
        QVERIFY(!MakeDemoData(dir.isEmpty() ? dir : tmp.filePath(dir), o, &error));
        QVERIFY(!error.isEmpty());
        QVERIFY(!QFileInfo::exists(tmp.filePath(dir) + "/Settings/Velmora.ini"));
    }

    // Code 2 goes with arguments that are refused, 1 with a folder that could not be made.
    void commandLineRejectsBadInput_data() {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("message");
        QTest::newRow("nothing") << QStringList{} << 2 << "velmora-cli: no command given";
        QTest::newRow("unknown") << QStringList{"paint"} << 2 << "unknown command \"paint\"";
        QTest::newRow("demo without folder") << QStringList{"demo"} << 2 << "expected one folder";
        QTest::newRow("demo with two folders") << QStringList{"demo", "a", "b"} << 2 << "expected one folder";
        QTest::newRow("demo under a file")
            << QStringList{"demo", "blocker/demo"} << 1 << "cannot create folder";
    }
    void commandLineRejectsBadInput() {
        QFETCH(QStringList, args);
        QFETCH(int, exitCode);
        QFETCH(QString, message);
        QTemporaryDir tmp;
        QFile blocker(tmp.filePath("blocker"));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        QProcess cli;
        // Makes "blocker/demo" in the table point at the plain file created above.
        cli.setWorkingDirectory(tmp.path());
        cli.start(programPath(QStringLiteral("velmora-cli")), args);
        QVERIFY(cli.waitForFinished(30000));
        QCOMPARE(cli.exitStatus(), QProcess::NormalExit);
        QCOMPARE(cli.exitCode(), exitCode);
        const QString err = QString::fromUtf8(cli.readAllStandardError());
        // Looks for the text anywhere in the output, so a prefix or Qt's own notes do not matter.
        QVERIFY2(err.contains(message), qPrintable(err));
    }
};

QTEST_MAIN(TestDemoData)
#include "tst_demodata.moc"
