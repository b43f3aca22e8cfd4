/*
 * Turns the current slider positions into the captions beside them and the ranges of the progress
 * gauges, and couples two combo boxes. Widgets are looked up by object name under the given root,
 * and tables pair each slider with its label or gauge, text number and scale. No state is kept
 * between calls, so a caption or gauge follows a slider or language change only when the matching
 * function is called again.
 */
#include "ui/Labels.h"

#include "config/LanguageFile.h"
#include "ui/TimerFormat.h"

#include <QComboBox>
#include <QLabel>
#include <QProgressBar>
#include <QSlider>
#include <QWidget>

namespace velmora {

namespace {

// One caption: the label to write, its number in the language file, the built-in wording, and the
// slider whose value is shown.
struct LabelText {
    const char* label;
    int text;
    const char* design;
    const char* slider;
};

// Interlude slider at its maximum means no interlude; its gauge then spans three days.
constexpr int NoInterludeText = 222;
constexpr int NoInterludeGaugeMaximum = 259200;

// Values go in through one multi-argument arg() so a "%1" inside a translated text stays literal.
QString word(const InterfaceTexts& texts, int n, const char* design) {
    // The built-in wording stands in only when no texts are loaded at all; a single missing number
    // is not caught here.
    return texts.isEmpty() ? QString::fromUtf8(design) : texts.text(n);
}

// Searches all descendants and gives null when the name is absent or belongs to another widget
// type, so callers must check.
template <typename T> T* find(QWidget* root, const char* name) {
    return root->findChild<T*>(QLatin1String(name));
}

void setLabel(QWidget* root, const char* name, const QString& text) {
    if (auto* label = find<QLabel>(root, name)) label->setText(text);
}

} // namespace

void UpdateLabels(QWidget* root, const InterfaceTexts& texts) {
    static const LabelText plain[] = {
        {"Label3", 55, "Quality", "Qbar"},
        {"Label4", 59, "Min. distance", "DistBar"},
    };
    // These sliders count in half steps: a position of 7 reaches TimerFormat as 3.5.
    static const LabelText durations[] = {
        {"Label5", 60, "Static", "ShowBar"},  {"Label6", 61, "Dynamic", "FlyBar"},
        {"Label7", 62, "Picture", "PictBar"}, {"Label13", 52, "Pause", "SleepBar"},
        {"Label10", 36, "Blend", "BlendBar"}, {"Label22", 49, "Interlude", "ComBar"},
        {"Label25", 52, "Pause", "WaitBar"},  {"Label26", 53, "Static", "BoothBar"},
    };
    static const LabelText percentages[] = {
        {"Label21", 48, "Colorize", "ColBar2"},
        {"Label23", 50, "Original", "BlendBar2"},
        {"Label24", 51, "Accuracy", "RelaxBar"},
        {"Label43", 113, "Starting size", "StartSizeBar"},
    };

    for (const auto& l : plain)
        if (auto* s = find<QSlider>(root, l.slider))
            setLabel(
                root, l.label,
                QStringLiteral("%1: %2").arg(word(texts, l.text, l.design), QString::number(s->value())));

    for (const auto& l : durations) {
        auto* s = find<QSlider>(root, l.slider);
        if (!s) continue;
        // Only the top position of ComBar has this meaning; the gauge loop below repeats the test,
        // and the two must agree.
        if (qstrcmp(l.slider, "ComBar") == 0 && s->value() == s->maximum()) {
            setLabel(root, l.label, word(texts, NoInterludeText, "No interlude"));
            continue;
        }
        setLabel(root, l.label,
                 QStringLiteral("%1: %2").arg(word(texts, l.text, l.design), TimerFormat(s->value() / 2.0)));
    }

    for (const auto& l : percentages)
        if (auto* s = find<QSlider>(root, l.slider))
            setLabel(
                root, l.label,
                QStringLiteral("%1: %2%").arg(word(texts, l.text, l.design), QString::number(s->value())));

    static const struct {
        const char* slider;
        const char* gauge;
        int factor;
    } gauges[] = {
        {"BlendBar", "BlendProg", 10}, {"ShowBar", "ShowProg", 5}, {"FlyBar", "FlyProg", 5},
        {"SleepBar", "SleepProg", 5},  {"WaitBar", "WaitProg", 5}, {"BoothBar", "BoothProg", 5},
        {"PictBar", "PictProg", 5},    {"ComBar", "ComProg", 5},
    };
    // Only the range is set here. At position 6 BlendBar gives its gauge a maximum of 60, while
    // ShowBar gives 30. Qt resets a bar whose current value falls outside the new range.
    for (const auto& g : gauges) {
        auto* s = find<QSlider>(root, g.slider);
        auto* p = find<QProgressBar>(root, g.gauge);
        if (!s || !p) continue;
        const bool noInterlude = qstrcmp(g.slider, "ComBar") == 0 && s->value() == s->maximum();
        p->setMaximum(noInterlude ? NoInterludeGaugeMaximum : s->value() * g.factor);
    }
}

// The factor changes only the number shown, not the slider: BrightBar at 15 reads 30, while RedBar
// at 15 reads 15.
void UpdateCorrectionLabels(QWidget* root, const InterfaceTexts& texts) {
    static const struct {
        const char* label;
        int text;
        const char* design;
        const char* slider;
        int factor;
    } corrections[] = {
        {"BrightnessLbl", 8, "Brightness", "BrightBar", 2},
        {"ContrastLbl", 22, "Contrast", "ContrastBar", 2},
        {"SaturationLbl", 83, "Saturation", "SaturationBar", 1},
        {"RedLbl", 80, "Red", "RedBar", 1},
        {"GreenLbl", 29, "Green", "GreenBar", 1},
        {"BlueLbl", 6, "Blue", "BlueBar", 1},
    };
    for (const auto& c : corrections)
        if (auto* s = find<QSlider>(root, c.slider))
            setLabel(root, c.label,
                     QStringLiteral("%1: %2").arg(word(texts, c.text, c.design),
                                                  QString::number(s->value() * c.factor)));
}

QString CountLine(const QString& text, int count) {
    return QStringLiteral("%1 %2").arg(text, QString::number(count));
}

// Index 3 of EngineBox forces RebuildBox to its first entry and locks it. Leaving index 3 unlocks
// the box but does not bring back the earlier choice.
void EngineBoxChange(QWidget* root) {
    auto* engine = find<QComboBox>(root, "EngineBox");
    auto* rebuild = find<QComboBox>(root, "RebuildBox");
    if (!engine || !rebuild) return;
    constexpr int FullyRandomized = 3;
    if (engine->currentIndex() == FullyRandomized) {
        rebuild->setCurrentIndex(0);
        rebuild->setEnabled(false);
    } else {
        rebuild->setEnabled(true);
    }
}

} // namespace velmora
