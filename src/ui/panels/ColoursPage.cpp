/*
 * Builds the colours tab from two groups stacked one above the other, each made by its own helper
 * that returns the finished box for the constructor to add. The upper one shows the grey-level
 * analysis, the lower one the correction sliders with a sample picture. The page computes no
 * colours itself: the views start without a picture and the sliders at zero, and other code
 * reaches them by object name.
 */
#include "ui/panels/ColoursPage.h"

#include "ui/panels/PanelKit.h"
#include "ui/panels/PicturePreview.h"

#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace velmora {

namespace {
// A view without a border whose size no layout can change, so the whole width and height given are
// left for the picture.
PicturePreview* fixedView(QWidget* parent, const char* name, int width, int height) {
    auto* view = new PicturePreview(parent, name);
    view->setFrameShape(QFrame::NoFrame);
    view->setFixedSize(width, height);
    return view;
}

// Three columns side by side: histogram and grey strip, quality view with its refresh button, and
// the options. Only the options column has a stretch, so extra width goes there and the fixed
// views stay where they are.
QGroupBox* greySettings(QWidget* parent) {
    auto* box = kit::group(parent, "SpecialBox", QStringLiteral(" Grayscale settings"));
    auto* layout = new QHBoxLayout(box);
    layout->setSpacing(12);

    auto* histograms = new QVBoxLayout;
    histograms->setSpacing(2);
    histograms->addWidget(kit::label(box, "SourceLbl", QStringLiteral("Source picture")));
    // The histogram and the grey strip below it share the width of 402, so a position across one
    // lies straight above the same position in the other.
    histograms->addWidget(fixedView(box, "Hist32", 402, 97));
    histograms->addWidget(fixedView(box, "Gray32", 402, 20));
    histograms->addWidget(kit::label(box, "LibLbl", QStringLiteral("Library files")));
    histograms->addStretch();
    layout->addLayout(histograms);

    auto* quality = new QVBoxLayout;
    quality->setSpacing(4);
    // As high as the histogram, 97 pixels, though the source label above that one sets the two at
    // different heights.
    quality->addWidget(fixedView(box, "Recon32", 129, 97));
    quality->addWidget(kit::label(box, "GrayQLbl", QStringLiteral("Gray quality: 100%")));
    quality->addWidget(kit::button(box, "RefreshBtn", QStringLiteral("Refresh")));
    quality->addStretch();
    layout->addLayout(quality);

    auto* options = new QVBoxLayout;
    options->addWidget(
        kit::check(box, "CBTrueRatio", QStringLiteral(" Show true ratio of source and library")));
    options->addWidget(kit::check(box, "CBForceGray", QStringLiteral(" Force source picture to grayscale")));
    options->addStretch();
    layout->addLayout(options, 1);
    return box;
}

// Sliders, switches and the reset button share one grid on the left; the sample picture stands to
// the right in a frame of its own.
QGroupBox* corrections(QWidget* parent) {
    auto* box = kit::group(parent, "ColourBox", QStringLiteral(" Booth picture colour corrections"));
    auto* layout = new QHBoxLayout(box);
    layout->setSpacing(12);

    auto* grid = new QGridLayout;
    grid->setColumnStretch(1, 1);
    // Keeps room for the captions, so the sliders start at the same place when a caption is short.
    grid->setColumnMinimumWidth(0, 110);
    const struct {
        const char* label;
        const char* caption;
        const char* bar;
        int range;
    } bars[] = {
        {"BrightnessLbl", "Brightness", "BrightBar", 50},
        {"ContrastLbl", "Contrast", "ContrastBar", 50},
        {"SaturationLbl", "Saturation", "SaturationBar", 100},
        {"RedLbl", "Red", "RedBar", 100},
        {"GreenLbl", "Green", "GreenBar", 100},
        {"BlueLbl", "Blue", "BlueBar", 100},
    };
    int row = 0;
    for (const auto& b : bars) {
        grid->addWidget(kit::label(box, b.label, QString::fromLatin1(b.caption)), row, 0);
        // The range is symmetrical and the start is its middle, so 0 stands for no correction:
        // brightness runs from -50 to 50, red from -100 to 100.
        grid->addWidget(kit::slider(box, b.bar, -b.range, b.range, 0), row, 1);
        ++row;
    }
    grid->addWidget(
        kit::check(box, "CorrectBox", QStringLiteral(" Activate the automatic correction of booth pictures")),
        row++, 0, 1, 2);
    grid->addWidget(kit::check(box, "CorrectBox2",
                               QStringLiteral(" Activate the automatic correction of library pictures")),
                    row++, 0, 1, 2);
    // The six sliders fill rows 0 to 5 and the two switches rows 6 and 7, so the button lands in
    // row 8 and the stretch below goes to the empty row 9.
    grid->addWidget(kit::button(box, "ResetFilterBtn", QStringLiteral("Reset")), row++, 0, Qt::AlignLeft);
    grid->setRowStretch(row, 1);
    layout->addLayout(grid, 1);

    auto* panel = new QFrame(box);
    panel->setObjectName(QStringLiteral("FilterPanel"));
    panel->setFrameShape(QFrame::StyledPanel);
    auto* pl = new QVBoxLayout(panel);
    pl->setContentsMargins(2, 2, 2, 2);
    auto* sample = new PicturePreview(panel, "FilterImg");
    sample->setFrameShape(QFrame::NoFrame);
    sample->setFixedSize(320, 240);
    pl->addWidget(sample);
    // Aligned to the top, so the frame keeps to the size of its sample instead of stretching to
    // the height of the sliders.
    layout->addWidget(panel, 0, Qt::AlignTop);
    return box;
}
} // namespace

ColoursPage::ColoursPage(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("TabCol"));
    setWindowTitle(QStringLiteral(" Colours "));

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 8);
    layout->setSpacing(8);
    layout->addWidget(greySettings(this));
    layout->addWidget(corrections(this));
    layout->addStretch(1); // spare height stays below the groups instead of opening gaps inside them
}

} // namespace velmora
