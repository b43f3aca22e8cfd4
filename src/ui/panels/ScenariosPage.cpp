/*
 * Builds a form of labelled choice boxes from a table on the left and a small group of variant
 * options on the right. The loop over the table makes one grid row for each entry, so a new choice
 * needs only a new entry. The boxes start on their first item. Nothing is connected here, so the
 * values take effect only when other code reads the boxes by object name.
 */
#include "ui/panels/ScenariosPage.h"

#include "ui/panels/PanelKit.h"

#include <QComboBox>
#include <QFont>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace velmora {

ScenariosPage::ScenariosPage(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("TabXtra"));
    setWindowTitle(QStringLiteral(" Scenarios "));

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(12, 12, 12, 12);
    layout->setSpacing(16);

    auto* builder = new QWidget(this);
    auto* grid = new QGridLayout(builder);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(12);
    grid->setVerticalSpacing(8);
    grid->setColumnStretch(1, 1);
    auto* title = kit::label(builder, "Label50", QStringLiteral("Scenario Builder"));
    // Works on a copy of the label's font, so the size follows the application font: 10 points
    // become 13.
    QFont big = title->font();
    big.setBold(true);
    big.setPointSizeF(big.pointSizeF() * 1.3);
    title->setFont(big);
    // Spans both columns, so the wide title does not push the caption column out.
    grid->addWidget(title, 0, 0, 1, 2);

    // The same four texts in the same order as EngineBox on MosaicSettingsPanel. Code that works
    // with the index of either box relies on the two lists staying in step.
    const QStringList engines{"Random placement", "Optmized distribution", "Force all tiles",
                              "Fully randomized"};
    // The captions are read as Latin-1, so text outside that set would come out garbled. The
    // position of an item is its index in the box, so reordering items changes what a stored index
    // selects.
    const struct {
        const char* label;
        const char* caption;
        const char* box;
        QStringList items;
    } scenes[] = {
        {"Label44",
         "Type of initial mosaic",
         "SceneBox1",
         {"Start with visible mosaic", "Start with background colour"}},
        {"Label45",
         "Type of tile movement",
         "SceneBox2",
         {"Flying in (getting smaller)", "Flying out (getting bigger)"}},
        {"Label46", "Colour engine initial mosaic", "SceneBox3", engines},
        {"Label47",
         "Snapshot interaction",
         "SceneBox4",
         {"Read snapshots when offered", "Ignore new snapshots"}},
        {"Label48",
         "Post completion action",
         "SceneBox5",
         {"Force commercial trigger", "Wait until commercial is triggered"}},
        {"Label49",
         "Transparency",
         "SceneBox6",
         {"Do not cut out transparent parts", "Apply transparency at start", "Apply transparency at end"}},
    };
    // Row 0 holds the title, so the six entries take rows 1 to 6.
    int row = 1;
    for (const auto& s : scenes) {
        grid->addWidget(kit::label(builder, s.label, QString::fromLatin1(s.caption)), row, 0);
        auto* box = kit::combo(builder, s.box, s.items, 0);
        // Wider than the kit's 12 characters, because the item texts here are long.
        box->setMinimumContentsLength(28);
        grid->addWidget(box, row, 1);
        ++row;
    }
    // The button takes row 7, and the increment leaves row at 8 for the stretch below, which keeps
    // the form at the top.
    grid->addWidget(kit::button(builder, "SceneBtn", QStringLiteral("Create Scenario")), row++, 1,
                    Qt::AlignLeft);
    grid->setRowStretch(row, 1);
    layout->addWidget(builder, 3);

    auto* variants = kit::group(this, "VariantBox", QStringLiteral(" Variant builds "));
    // TransparentBox below repeats the items of SceneBox6 as a separate list, so a change to one
    // has to be made in the other too.
    auto* vl = new QVBoxLayout(variants);
    vl->addWidget(
        kit::check(variants, "CBSlow", QStringLiteral(" Use a slow start and finish flying path"), true));
    // Unlabelled: its items say what it does. Enabled by the source-picture load only for
    // pictures with an alpha channel.
    vl->addWidget(kit::combo(
        variants, "TransparentBox",
        {"Do not cut out transparent parts", "Apply transparency at start", "Apply transparency at end"}, 0));
    layout->addWidget(variants, 2, Qt::AlignTop);
}

} // namespace velmora
