/*
 * Checks the texts, gauge ranges and locks that the panel controls derive from one another. A test
 * builds a fresh set of panels, sets sliders or combo boxes by object name, calls the update
 * function under test once or more, and reads the result back from the labels, progress bars or
 * boxes. Texts come either from an empty InterfaceTexts, which brings out the built-in English
 * words, or from a generated one whose entries carry their own number. CountLine is tested without
 * widgets.
 */
#include "AllPanels.h"
#include "config/LanguageFile.h"
#include "ui/Labels.h"

#include <QComboBox>
#include <QLabel>
#include <QProgressBar>
#include <QSlider>
#include <QTest>

using namespace velmora;

namespace {
// Text n reads "Tn", so an expected "T60" states which numbered entry a label has to use, and a
// mixed-up number shows directly in the failure. Numbering starts at 1 and includes Count.
InterfaceTexts numberedTexts() {
    InterfaceTexts t;
    for (int n = 1; n <= InterfaceTexts::Count; ++n)
        t.setText(n, QStringLiteral("T%1").arg(n));
    return t;
}
} // namespace

class LabelsTest : public QObject {
    Q_OBJECT
private slots:
    // Before a language is read the labels use their English words, never a bare ": 45".
    void designWords_data() {
        QTest::addColumn<QString>("slider");
        QTest::addColumn<int>("value");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("text");
        QTest::newRow("show 3 half-seconds") << "ShowBar" << 3 << "Label5"
                                             << "Static: 1.5 sec";
        // Time sliders count half-seconds: 1200 steps are 600 seconds, shown as 10 min. The same
        // scale turns 3 into 1.5 sec and 360 into 3 min.
        QTest::newRow("default interlude") << "ComBar" << 1200 << "Label22"
                                           << "Interlude: 10 min";
        // The top position means no interlude at all, so the label drops the colon and the time.
        // The next row pins the boundary: 14400 is still an ordinary value, 7200 seconds or 120
        // min.
        QTest::newRow("interlude maximum") << "ComBar" << 14410 << "Label22"
                                           << "No interlude";
        QTest::newRow("interlude one step below") << "ComBar" << 14400 << "Label22"
                                                  << "Interlude: 120 min";
        QTest::newRow("blend at 0") << "BlendBar" << 0 << "Label10"
                                    << "Blend: 0.0 sec";
        // 25 half-seconds are 12.5 seconds; rounding half to even gives 12, where rounding half up
        // would give 13.
        QTest::newRow("fly 25, half to even") << "FlyBar" << 25 << "Label6"
                                              << "Dynamic: 12 sec";
        // 150 half-seconds are 75 seconds. From a minute on, this label shows minutes and seconds,
        // hence 1:15 min; languageTexts covers the plain seconds form with 10 sec.
        QTest::newRow("booth wait 150") << "WaitBar" << 150 << "Label25"
                                        << "Pause: 1:15 min";
        QTest::newRow("sleep") << "SleepBar" << 20 << "Label13"
                               << "Pause: 10 sec";
        QTest::newRow("booth show") << "BoothBar" << 7 << "Label26"
                                    << "Static: 3.5 sec";
        QTest::newRow("still commercial") << "PictBar" << 360 << "Label7"
                                          << "Picture: 3 min";
        QTest::newRow("quality") << "Qbar" << 100 << "Label3"
                                 << "Quality: 100";
        QTest::newRow("distance") << "DistBar" << 0 << "Label4"
                                  << "Min. distance: 0";
        QTest::newRow("colorize") << "ColBar2" << 80 << "Label21"
                                  << "Colorize: 80%";
        QTest::newRow("original") << "BlendBar2" << 15 << "Label23"
                                  << "Original: 15%";
        QTest::newRow("accuracy") << "RelaxBar" << 80 << "Label24"
                                  << "Accuracy: 80%";
        QTest::newRow("starting size") << "StartSizeBar" << 20 << "Label43"
                                       << "Starting size: 20%";
    }
    void designWords() {
        QFETCH(QString, slider);
        QFETCH(int, value);
        QFETCH(QString, label);
        QFETCH(QString, text);
        test::AllPanels w;
        // The value must be in place before UpdateLabels runs, as the text is computed from the
        // slider's position at that moment.
        w.root.findChild<QSlider*>(slider)->setValue(value);
        UpdateLabels(&w.root, InterfaceTexts{});
        QCOMPARE(w.root.findChild<QLabel*>(label)->text(), text);
    }

    void languageTexts() {
        test::AllPanels w;
        InterfaceTexts t = numberedTexts();
        t.setText(113, QStringLiteral(" Start"));  // padded texts keep their blank
        t.setText(59, QStringLiteral("50%1 off")); // a placeholder in a translation stays literal
        w.get<QSlider>("ShowBar")->setValue(3);
        w.get<QSlider>("ComBar")->setValue(14410);
        w.get<QSlider>("StartSizeBar")->setValue(45);
        w.get<QSlider>("DistBar")->setValue(6);
        UpdateLabels(&w.root, t);
        QCOMPARE(w.get<QLabel>("Label5")->text(), QStringLiteral("T60: 1.5 sec"));
        QCOMPARE(w.get<QLabel>("Label22")->text(), QStringLiteral("T222"));
        // WaitBar is not moved in this test, so the 10 sec comes from the position AllPanels gives
        // it.
        QCOMPARE(w.get<QLabel>("Label25")->text(), QStringLiteral("T52: 10 sec"));
        QCOMPARE(w.get<QLabel>("Label43")->text(), QStringLiteral(" Start: 45%"));
        QCOMPARE(w.get<QLabel>("Label4")->text(), QStringLiteral("50%1 off: 6"));
    }

    void gaugeMaxima_data() {
        QTest::addColumn<QString>("slider");
        QTest::addColumn<int>("value");
        QTest::addColumn<QString>("gauge");
        QTest::addColumn<int>("maximum");
        // This gauge gets ten units per slider step, 8 * 10 = 80, while the other rows below the
        // interlude maximum get five, such as 10 * 5 = 50 for ShowBar.
        QTest::newRow("blend counts twentieths") << "BlendBar" << 8 << "BlendProg" << 80;
        QTest::newRow("show") << "ShowBar" << 10 << "ShowProg" << 50;
        QTest::newRow("fly") << "FlyBar" << 1 << "FlyProg" << 5;
        QTest::newRow("sleep at 0") << "SleepBar" << 0 << "SleepProg" << 0;
        QTest::newRow("wait") << "WaitBar" << 360 << "WaitProg" << 1800;
        QTest::newRow("booth") << "BoothBar" << 10 << "BoothProg" << 50;
        QTest::newRow("picture") << "PictBar" << 10 << "PictProg" << 50;
        QTest::newRow("interlude") << "ComBar" << 1200 << "ComProg" << 6000;
        QTest::newRow("interlude below maximum") << "ComBar" << 14400 << "ComProg" << 72000;
        // The top position has a fixed gauge length of its own; the usual factor would give 14410
        // * 5 = 72050. One step lower the factor still holds, 14400 * 5 = 72000.
        QTest::newRow("interlude maximum") << "ComBar" << 14410 << "ComProg" << 259200;
    }
    void gaugeMaxima() {
        QFETCH(QString, slider);
        QFETCH(int, value);
        QFETCH(QString, gauge);
        QFETCH(int, maximum);
        test::AllPanels w;
        w.root.findChild<QSlider*>(slider)->setValue(value);
        UpdateLabels(&w.root, numberedTexts());
        QCOMPARE(w.root.findChild<QProgressBar*>(gauge)->maximum(), maximum);
    }

    void correctionLabels() {
        test::AllPanels w;
        w.get<QSlider>("BrightBar")->setValue(-50);
        w.get<QSlider>("ContrastBar")->setValue(13);
        w.get<QSlider>("SaturationBar")->setValue(100);
        w.get<QSlider>("RedBar")->setValue(-7);
        UpdateCorrectionLabels(&w.root, InterfaceTexts{});
        // Brightness and contrast are shown at twice the slider value, -50 as -100 and 13 as 26.
        // Saturation and the colour channels are shown unscaled.
        QCOMPARE(w.get<QLabel>("BrightnessLbl")->text(), QStringLiteral("Brightness: -100"));
        QCOMPARE(w.get<QLabel>("ContrastLbl")->text(), QStringLiteral("Contrast: 26"));
        QCOMPARE(w.get<QLabel>("SaturationLbl")->text(), QStringLiteral("Saturation: 100"));
        QCOMPARE(w.get<QLabel>("RedLbl")->text(), QStringLiteral("Red: -7"));
        UpdateCorrectionLabels(&w.root, numberedTexts());
        QCOMPARE(w.get<QLabel>("BlueLbl")->text(), QStringLiteral("T6: 0"));
        QCOMPARE(w.get<QLabel>("GreenLbl")->text(), QStringLiteral("T29: 0"));
    }

    void fullyRandomizedLocksRebuildBlocks() {
        test::AllPanels w;
        auto* engine = w.get<QComboBox>("EngineBox");
        auto* rebuild = w.get<QComboBox>("RebuildBox");
        // Starts away from 0 so that the forced return to the first entry can be seen.
        rebuild->setCurrentIndex(4);
        engine->setCurrentIndex(3);
        EngineBoxChange(&w.root);
        QCOMPARE(rebuild->currentIndex(), 0);
        QVERIFY(!rebuild->isEnabled());

        engine->setCurrentIndex(1);
        EngineBoxChange(&w.root);
        QVERIFY(rebuild->isEnabled());
        QCOMPARE(rebuild->currentIndex(), 0); // enabling again keeps "1 x 1"
        rebuild->setCurrentIndex(2);
        // Going from engine 1 to engine 0 must leave the choice alone; only engine 3 resets and
        // locks the box here.
        engine->setCurrentIndex(0);
        EngineBoxChange(&w.root);
        QCOMPARE(rebuild->currentIndex(), 2);
    }

    // A translation holding "%1" must keep it: a chained arg() would put the count there instead.
    void countLineKeepsTheText_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("line");
        QTest::newRow("plain") << "Source pictures:" << 3 << "Source pictures: 3";
        // With "%1 %2" and chained arg() calls, the count would land in the inserted text and give
        // "Quellen (12): %2".
        QTest::newRow("percent one") << "Quellen (%1):" << 12 << "Quellen (%1): 12";
        QTest::newRow("percent two") << "%2 of %1" << 0 << "%2 of %1 0";
        // The separating blank is added even when there is no text before it.
        QTest::newRow("empty text") << "" << 5 << " 5";
    }
    void countLineKeepsTheText() {
        QFETCH(QString, text);
        QFETCH(int, count);
        QFETCH(QString, line);
        QCOMPARE(CountLine(text, count), line);
    }

    void missingControlsAreSkipped() {
        // Nothing is compared: the test passes if the three calls get through a widget without
        // children, where each lookup by name finds nothing.
        QWidget empty;
        UpdateLabels(&empty, numberedTexts());
        UpdateCorrectionLabels(&empty, numberedTexts());
        EngineBoxChange(&empty);
    }
};

QTEST_MAIN(LabelsTest)
#include "tst_labels.moc"
