/*
 * Checks the arithmetic and naming rules of a recording, then how a stored codec index reaches the
 * controls. The first four tests call plain functions with tabled values: frame interval, file
 * name, time limit and frames owed at a tick. The last one builds a small widget tree, applies
 * settings to it and compares the combo box, the flags and the resolved index with one another.
 */
#include "config/AppSettings.h"
#include "platform/Folders.h"
#include "ui/AppState.h"
#include "ui/CodecBox.h"
#include "ui/RecordingRules.h"
#include "ui/SettingsBinder.h"

#include <QComboBox>
#include <QTest>

using namespace velmora;

class TestRecordingRules : public QObject {
    Q_OBJECT
private slots:
    void frameInterval_data() {
        QTest::addColumn<int>("rate");
        QTest::addColumn<int>("ms");
        QTest::newRow("10") << 10 << 100;
        // 1000 / 24 is 41.67 ms, so the interval is rounded to the nearest millisecond, not cut to
        // 41.
        QTest::newRow("24") << 24 << 42;
        QTest::newRow("25") << 25 << 40;
        QTest::newRow("50") << 50 << 20;
    }
    void frameInterval() {
        QFETCH(int, rate);
        QFETCH(int, ms);
        QCOMPARE(FrameIntervalMs(rate), ms);
    }

    void extension_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("avi");
        QTest::newRow("other extension") << "Recording.mp4"
                                         << "Recording.avi";
        QTest::newRow("already avi") << "Recording.avi"
                                     << "Recording.avi";
        QTest::newRow("none") << "Recording"
                              << "Recording.avi";
        QTest::newRow("last dot only") << "Gala.2026.mp4"
                                       << "Gala.2026.avi";
        // The dot belongs to the folder, so the name has no extension and one is appended; cutting
        // at the last dot of the whole path would give "night.avi".
        QTest::newRow("dot in folder only") << "night.out/Gala"
                                            << "night.out/Gala.avi";
        QTest::newRow("trailing dot") << "Gala."
                                      << "Gala.avi";
    }
    void extension() {
        QFETCH(QString, name);
        QFETCH(QString, avi);
        QCOMPARE(AviFileName(name), avi);
    }

    void duration_data() {
        QTest::addColumn<int>("seconds");
        QTest::addColumn<qint64>("elapsedMs");
        QTest::addColumn<bool>("over");
        QTest::newRow("5: at 5 s") << 5 << qint64(5000) << false;
        QTest::newRow("5: just under 6 s") << 5 << qint64(5999) << false;
        // The limit is passed only when the whole seconds elapsed exceed it: 5999 ms still counts
        // as 5, 6000 ms as 6. A limit of zero means none, as the next row shows with an hour.
        QTest::newRow("5: 6 whole seconds") << 5 << qint64(6000) << true;
        QTest::newRow("0: runs until stopped") << 0 << qint64(3'600'000) << false;
    }
    void duration() {
        QFETCH(int, seconds);
        QFETCH(qint64, elapsedMs);
        QFETCH(bool, over);
        QCOMPARE(DurationExceeded(elapsedMs, seconds), over);
    }

    // Late ticks are made up so the file keeps real time; early ones still take their frame.
    void framesDue_data() {
        QTest::addColumn<qint64>("nowMs");
        QTest::addColumn<qint64>("written");
        QTest::addColumn<int>("due");
        QTest::newRow("on time") << qint64(42) << qint64(1) << 1;
        QTest::newRow("early") << qint64(10) << qint64(1) << 1;
        // At 24 frames a second, 170 ms covers 4 full intervals, so with the frame at time 0 five
        // should exist; two are written, which leaves three.
        QTest::newRow("three ticks late") << qint64(170) << qint64(2) << 3;
        // About 7200 frames are missing here, but one call asks for no more than 24, so a long
        // stall does not turn into an endless burst of writing.
        QTest::newRow("stalled for minutes") << qint64(300'000) << qint64(5) << 24;
    }
    void framesDue() {
        QFETCH(qint64, nowMs);
        QFETCH(qint64, written);
        QFETCH(int, due);
        QCOMPARE(FramesDue(0, nowMs, written, 24), due);
    }

    // The stored index of the settings file names an item, or is resolved; it is never clamped to
    // the last item, which is "Uncompressed" and would ask for options at every start.
    void storedCodecIndex_data() {
        QTest::addColumn<int>("stored");
        QTest::newRow("first") << 0;
        QTest::newRow("second") << 1;
        QTest::newRow("uncompressed kept") << 2;
        QTest::newRow("absent key (99)") << 99;
        QTest::newRow("negative") << -1;
    }
    // For 99 and -1 no fixed index is expected, only that the box, the flags and the codec code
    // all agree with ResolveCodecIndex. For 0 to 2 the stored index itself must come back.
    void storedCodecIndex() {
        QFETCH(int, stored);
        const QList<RecordingCodec> codecs{{QStringLiteral("mjpeg"), QStringLiteral("Motion JPEG")},
                                           {QStringLiteral("ffv1"), QStringLiteral("FFV1")},
                                           {QString(), QStringLiteral("Uncompressed")}};
        QWidget root;
        auto* box = new QComboBox(&root);
        box->setObjectName(QStringLiteral("CodecBox"));
        // The box needs its items before the settings are applied, as a combo box cannot select an
        // index it does not have.
        FillCodecBox(box, codecs);
        QCOMPARE(CodecBoxItems(box).size(), 3);
        AppSettings settings;
        settings.settings.codec = stored;
        FolderSet folders;
        AppFlags flags;
        ApplySettingsToControls(&root, settings, folders, flags);
        const int expected = ResolveCodecIndex(codecs, stored);
        QCOMPARE(box->currentIndex(), expected);
        QCOMPARE(flags.codecIndex, expected);
        if (stored >= 0 && stored < 3) QCOMPARE(expected, stored);
        QCOMPARE(CurrentCodecCode(box), codecs[expected].code);
    }
};

QTEST_MAIN(TestRecordingRules)
#include "tst_recordingrules.moc"
