/*
 * Runs the grey command of velmora-cli on flat grey pictures and checks its exit code, the quality
 * it prints and the pictures it writes. makeSource() and makeLibrary() create the input in one
 * temporary folder, and run() starts the program and collects both output streams. Because the
 * pictures have a single level, the expected figures follow from the two greys alone. The second
 * table feeds the command faulty arguments and files and expects one message.
 */
#include "TestPaths.h"
#include "grayengine/GreyBitmaps.h"

#include <QDir>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

// velmora-cli grey, run as the operator runs it.
class TestGrey : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void printsQualityAndWritesPictures_data();
    void printsQualityAndWritesPictures();
    void refusesBadInput_data();
    void refusesBadInput();

private:
    struct Run {
        int code;
        QString out, err;
    };
    Run run(const QStringList& args);
    QString makeLibrary(const QString& name, int grey);
    QString makeSource(const QString& name, int grey);

    QTemporaryDir dir_;
    QString settings_;
};

// Sets no working folder, so callers have to pass full paths.
TestGrey::Run TestGrey::run(const QStringList& args) {
    QProcess p;
    p.start(programPath(QStringLiteral("velmora-cli")), QStringList{"grey"} + args);
    // -1 is none of the codes the tables expect, so a run that does not start or takes over two
    // minutes fails its test.
    if (!p.waitForFinished(120000)) return {-1, {}, {}};
    return {p.exitCode(), QString::fromUtf8(p.readAllStandardOutput()),
            QString::fromUtf8(p.readAllStandardError())};
}

QString TestGrey::makeLibrary(const QString& name, int grey) {
    const QString folder = dir_.filePath(name);
    QDir().mkpath(folder);
    QImage tile(64, 48, QImage::Format_RGB888);
    tile.fill(QColor(grey, grey, grey));
    // The quality test expects "library: 5 pictures", so this count and that text belong together.
    for (int i = 0; i < 5; ++i)
        tile.save(QStringLiteral("%1/t%2.jpg").arg(folder).arg(i), "JPG", 95);
    return folder;
}

QString TestGrey::makeSource(const QString& name, int grey) {
    QImage source(800, 600, QImage::Format_RGB888);
    source.fill(QColor(grey, grey, grey));
    const QString path = dir_.filePath(name);
    source.save(path);
    return path;
}

void TestGrey::initTestCase() {
    settings_ = dir_.filePath("show.ini");
    QFile f(settings_);
    QVERIFY(f.open(QIODevice::WriteOnly));
    // Fixed settings keep the expected figures from depending on the command's defaults.
    f.write("[Mosaic]\r\nDistance=2\r\nAmount=20\r\n");
}

// One grey on both sides: the distance between the two greys alone sets the figure.
void TestGrey::printsQualityAndWritesPictures_data() {
    QTest::addColumn<int>("sourceGrey");
    QTest::addColumn<int>("libraryGrey");
    QTest::addColumn<int>("quality");
    QTest::newRow("same grey") << 100 << 100 << 100;
    // The three figures fit 100 x (1 - d / 255) for a distance of d levels: 100 apart gives 60.8,
    // printed as 61.
    QTest::newRow("100 levels apart") << 200 << 100 << 61;
    QTest::newRow("black against white") << 0 << 255 << 0;
}

void TestGrey::printsQualityAndWritesPictures() {
    QFETCH(int, sourceGrey);
    QFETCH(int, libraryGrey);
    QFETCH(int, quality);
    // The source greys differ from row to row, so each row gets its own folder and cannot pass on
    // pictures another row wrote.
    const QString out = dir_.filePath(QStringLiteral("out%1").arg(sourceGrey));
    const Run r = run({"--source", makeSource(QStringLiteral("s%1.png").arg(sourceGrey), sourceGrey),
                       "--library", makeLibrary(QStringLiteral("lib%1").arg(libraryGrey), libraryGrey),
                       "--settings", settings_, "--out", out});
    QVERIFY2(r.code == 0, qPrintable(r.err));
    QVERIFY2(r.out.contains(QStringLiteral("Gray quality: %1%").arg(quality)), qPrintable(r.out));
    QVERIFY(r.out.contains("library: 5 pictures"));
    const QStringList written = velmora::GreyBitmapNames() << "histogram.png";
    // An image is null when its file is absent or cannot be decoded, so one check covers both.
    for (const QString& name : written)
        QVERIFY2(!QImage(out + "/" + name).isNull(), qPrintable(name));
    const QImage reco(out + "/reco32_2.bmp");
    QCOMPARE(reco.size(), QImage(out + "/colz32.bmp").size());
    // The result is put together from library pictures, so with source 200 and library 100 the
    // pixel must be 100. Every library picture is flat, so one pixel is enough.
    QCOMPARE(qGreen(reco.pixel(0, 0)), libraryGrey);
}

// File names are given bare and turned into full paths by refusesBadInput(). Code 2 covers the
// arguments and a settings file that does not exist, 1 what fails on opening or reading.
void TestGrey::refusesBadInput_data() {
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("code");
    QTest::newRow("no library") << QStringList{"--source", "s100.png"} << 2;
    QTest::newRow("unknown option") << QStringList{"--colour", "red"} << 2;
    QTest::newRow("missing settings file")
        << QStringList{"--source", "s100.png", "--library", "lib100", "--settings", "nowhere.ini"} << 2;
    QTest::newRow("missing source") << QStringList{"--source", "none.png", "--library", "lib100"} << 1;
    // A settings file the reader refuses is no reason to run on the defaults.
    QTest::newRow("settings file too large")
        << QStringList{"--source", "s100.png", "--library", "lib100", "--settings", "large.ini"} << 1;
    // The picture serves as a file that exists but holds no settings.
    QTest::newRow("no settings in the file")
        << QStringList{"--source", "s100.png", "--library", "lib100", "--settings", "s100.png"} << 1;
    QTest::newRow("output folder is a file")
        << QStringList{"--source", "s100.png", "--library", "lib100", "--out", "s100.png"} << 1;
}

void TestGrey::refusesBadInput() {
    QFETCH(QStringList, args);
    QFETCH(int, code);
    // Made again for each row, so the test also works when run by itself.
    makeSource("s100.png", 100);
    makeLibrary("lib100", 100);
    QFile large(dir_.filePath("large.ini"));
    QVERIFY(large.open(QIODevice::WriteOnly));
    // The file begins with valid settings and is then stretched to 5 MiB, so its size is the only
    // ground for refusal.
    QVERIFY(large.write("[Mosaic]\nDistance=2\n") > 0 && large.resize(5 * 1024 * 1024));
    large.close();
    // Options and "red", the value of an unknown option, stay as they are. Names of files that do
    // not exist are expanded too and still lead nowhere.
    for (QString& a : args)
        if (!a.startsWith("--") && a != "red") a = dir_.filePath(a);
    const Run r = run(args);
    QCOMPARE(r.code, code);
    QVERIFY2(r.err.contains("velmora-cli grey: "), qPrintable(r.err));
    // One failure must give one message, not a chain of them.
    QCOMPARE(r.err.count("velmora-cli grey: "), 1);
    // A refused settings file stops the command before any work.
    if (args.contains("--settings")) QVERIFY2(!r.out.contains("Gray quality"), qPrintable(r.out));
    if (QTest::currentDataTag() == QLatin1String("settings file too large"))
        QVERIFY2(r.err.contains("5.0 MB; the limit is 4 MB"), qPrintable(r.err));
}

QTEST_GUILESS_MAIN(TestGrey)
#include "tst_grey.moc"
