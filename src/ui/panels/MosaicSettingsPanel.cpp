/*
 * Builds two group boxes side by side, each a grid with captions in column 0 and controls in
 * column 1. Most rows go through addRow(), which appends below whatever the grid already holds, so
 * the order of the calls is the order on screen. Rows that hold a layout instead of a single
 * control are placed by hand. The ranges and starting values are fixed in the calls, and nothing
 * here reads the controls back.
 */
#include "ui/panels/MosaicSettingsPanel.h"

#include "ui/panels/ColourSwatch.h"
#include "ui/panels/PanelKit.h"

#include <QAbstractSpinBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>

namespace velmora {

namespace {
// Caption left, control right; sliders get the whole row width.
void addRow(QGridLayout* grid, QWidget* caption, QWidget* control) {
    // A QGridLayout reports one row even while it is empty, so the first call lands in row 1 and
    // row 0 stays empty without taking height. Read once, because adding the caption raises the
    // count.
    const int row = grid->rowCount();
    grid->addWidget(caption, row, 0);
    // Matches QSpinBox and QDoubleSpinBox alike through their common base; a short number field
    // would look stretched across the column.
    if (qobject_cast<QAbstractSpinBox*>(control)) {
        control->setFixedWidth(80);
        grid->addWidget(control, row, 1, Qt::AlignLeft);
    } else {
        grid->addWidget(control, row, 1);
    }
}
} // namespace

MosaicSettingsPanel::MosaicSettingsPanel(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("MosPanel"));
    setWindowTitle(QStringLiteral("Mosaic settings"));

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 8);
    layout->setSpacing(8);
    // The panel moves into a floating window of its own size; it must never be squeezed below it.
    layout->setSizeConstraint(QLayout::SetMinimumSize);

    auto* size = kit::group(this, "GroupBox9", QStringLiteral(" Size and shape"));
    auto* g9 = new QGridLayout(size);
    g9->setColumnStretch(1, 1);
    // Keeps the sliders long enough to set with the mouse, even when the captions are wide.
    g9->setColumnMinimumWidth(1, 180);
    addRow(g9, kit::label(size, "Label1", QStringLiteral("Cell size (pixels)")),
           kit::spin(size, "CellSpin", 24, 96, 48));
    addRow(g9, kit::label(size, "Label2", QStringLiteral("Amount (horizontal)")),
           kit::spin(size, "AmountSpin", 16, 96, 40));
    addRow(g9, kit::label(size, "Label17", QStringLiteral("Square")),
           kit::slider(size, "ShapeBar", 56, 178, 75));
    addRow(g9, kit::label(size, "Label24", QStringLiteral("Accuracy")),
           kit::slider(size, "RelaxBar", 0, 100, 80));
    // The last argument is an index from 0, so 3 starts the box on "Random".
    addRow(g9, kit::label(size, "Label41", QStringLiteral("Flying path")),
           kit::combo(size, "FlyBox", {"Linear", "Wobble", "Spiral", "Random"}, 3));
    addRow(g9, kit::label(size, "Label43", QStringLiteral("Starting size")),
           kit::slider(size, "StartSizeBar", 20, 100, 100));
    addRow(g9, kit::label(size, "RebuildLbl", QStringLiteral("Rebuild blocks")),
           kit::combo(size, "RebuildBox", {"1 x 1", "2 x 2", "3 x 3", "4 x 4", "5 x 5", "6 x 6"}, 0));
    addRow(g9, kit::label(size, "Label27", QStringLiteral("Library refresh rate")),
           kit::spin(size, "RefreshSpin", 25, 100, 50));
    auto* checks = new QHBoxLayout;
    checks->addWidget(kit::check(size, "CBClear", QStringLiteral(" Clear")));
    checks->addWidget(kit::check(size, "CBInvert", QStringLiteral(" Revert flying path")));
    checks->addStretch();
    // The eight rows above fill 1 to 8, so the check boxes go to row 9 and span both columns.
    g9->addLayout(checks, g9->rowCount(), 0, 1, 2);
    // The count is now 10, which names a new empty row below the last one. It takes all spare
    // height, so the rows above stay together at the top.
    g9->setRowStretch(g9->rowCount(), 1);
    layout->addWidget(size);

    auto* colour = kit::group(this, "GroupBox11", QStringLiteral(" Colour and quality"));
    auto* g11 = new QGridLayout(colour);
    g11->setColumnStretch(1, 1);
    g11->setColumnMinimumWidth(1, 180);
    addRow(g11, kit::label(colour, "Label3", QStringLiteral("Quality")),
           kit::slider(colour, "Qbar", 0, 100, 90));
    addRow(g11, kit::label(colour, "Label4", QStringLiteral("Min. distance")),
           kit::slider(colour, "DistBar", 0, 15, 6));
    addRow(g11, kit::label(colour, "Label23", QStringLiteral("Original")),
           kit::slider(colour, "BlendBar2", 0, 80, 15));
    addRow(g11, kit::label(colour, "Label21", QStringLiteral("Colorize")),
           kit::slider(colour, "ColBar2", 0, 80, 15));
    // The stretch keeps the swatch at its own size on the left instead of filling the column.
    auto* swatchRow = new QHBoxLayout;
    swatchRow->addWidget(new ColourSwatch(colour, "BackCol", Qt::black));
    swatchRow->addStretch();
    // Must be read before the label is added: the label makes the grid one row longer, and a
    // second rowCount() would put the swatch a row below its caption.
    const int row = g11->rowCount();
    g11->addWidget(kit::label(colour, "Label14", QStringLiteral("Viewer background colour")), row, 0);
    g11->addLayout(swatchRow, row, 1);
    addRow(g11, kit::label(colour, "Label20", QStringLiteral("Colour engine")),
           kit::combo(colour, "EngineBox",
                      {"Random placement", "Optmized distribution", "Force all tiles", "Fully randomized"},
                      0));
    g11->setRowStretch(g11->rowCount(), 1);
    layout->addWidget(colour);
}

} // namespace velmora
