/*
 * Builds the tab for picture and video transitions and for the cinema effect. The constructor only
 * creates and lays out named controls with their ranges and starting values; apart from the layout
 * it keeps no pointers, so the object names are how other code can find them. The left group is
 * generated from a table, the right column is written out by hand with a thumbnail list below it.
 * The movement combo takes its entries from the static list builder, whose order gives each stored
 * index its meaning.
 */
#include "ui/panels/AnimationPage.h"

#include "config/AppSettings.h"
#include "media/transitions/TransitionNames.h"
#include "ui/panels/PanelKit.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QProgressBar>
#include <QVBoxLayout>

namespace velmora {

// The outer loop runs over the paths and the inner one over the movements, so the index of a pair
// is 2 + 10 * path + movement. "Falling down - Wave" is movement 6 on path 2 and gets 2 + 20 + 6 =
// 28. The two mask entries hold 0 and 1, and "Vibrate" comes last at 62. Reordering either array,
// or inserting an entry, shifts the indexes after it.
QStringList AnimationPage::DesignMovementItems() {
    static const char* const movements[] = {
        "Random linear",      "Exploding from centre", "Blowing up", "Blowing random",  "Band at left edge",
        "Band at right edge", "Falling down",          "Rising up",  "Blowing to left", "Blowing to right"};
    static const char* const paths[] = {"Linear", "Spiral", "Wave", "Curve", "Rain", "Vortex"};
    QStringList items{QStringLiteral("Use a mask"), QStringLiteral("Use a random mask")};
    for (const char* path : paths)
        for (const char* movement : movements)
            items << QString::fromLatin1(movement) + QStringLiteral(" - ") + QString::fromLatin1(path);
    items << QStringLiteral("Vibrate");
    return items;
}

AnimationPage::AnimationPage(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("TabCinema"));
    setWindowTitle(QStringLiteral(" Animation "));

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 8);
    layout->setSpacing(10);

    auto* trans = kit::group(this, "TransBox", QStringLiteral(" Personalizations"));
    auto* tg = new QGridLayout(trans);
    tg->setColumnStretch(1, 1);
    auto* time = kit::label(trans, "Label29", QStringLiteral("Time (s)"));
    tg->addWidget(time, 0, 2, Qt::AlignHCenter);
    // One row for each transition: its label, its combo with the entry selected at the start, and
    // its time box. The index counts into TransitionNames(), so a change of order there changes
    // these defaults too.
    const struct {
        const char* label;
        const char* caption;
        const char* box;
        int index;
        const char* fade;
    } transitions[] = {
        {"Label9", "Picture transition in", "PictTransInBox", 139, "PictFadeIn"},
        {"Label12", "Picture transition out", "PictTransOutBox", 140, "PictFadeOut"},
        {"Label11", "Video transition in", "VideoTransInBox", 187, "VidFadeIn"},
        {"Label18", "Video transition out", "VideoTransOutBox", 189, "VidFadeOut"},
    };
    // Row 0 holds the "Time (s)" heading over column 2. Each transition then takes two rows, the
    // caption across all three columns and below it the combo in columns 0 and 1 with the time in
    // column 2: rows 1 and 2 for the first, 7 and 8 for the last.
    int row = 1;
    for (const auto& s : transitions) {
        tg->addWidget(kit::label(trans, s.label, QString::fromLatin1(s.caption)), row, 0, 1, 3);
        auto* box = kit::combo(trans, s.box, TransitionNames(), s.index);
        box->setMaxVisibleItems(24);
        tg->addWidget(box, row + 1, 0, 1, 2);
        // The range the settings file keeps, so a stored time reads back as it was written.
        tg->addWidget(kit::realSpin(trans, s.fade, ranges::fade.min, ranges::fade.max, 0.5, 4.5), row + 1, 2);
        row += 2;
    }
    // After four transitions row is 9, an empty row that takes the spare height and keeps the
    // pairs together at the top.
    tg->setRowStretch(row, 1);
    layout->addWidget(trans, 1);

    auto* right = new QVBoxLayout;
    auto* cinema = kit::group(this, "CinemaBox", QStringLiteral(" Cinema settings"));
    auto* cg = new QGridLayout(cinema);
    cg->setColumnStretch(1, 1);
    cg->addWidget(kit::label(cinema, "Label34", QStringLiteral("Duration (sec)")), 0, 0);
    cg->addWidget(kit::realSpin(cinema, "DuraEdit", 6.0, 15.0, 0.5, 8.0), 0, 1, Qt::AlignLeft);
    cg->addWidget(kit::label(cinema, "Label38", QStringLiteral("Frequency (times/hour)")), 1, 0);
    cg->addWidget(kit::spin(cinema, "FreqBox", 1, 60, 6), 1, 1, Qt::AlignLeft);
    cg->addWidget(kit::label(cinema, "Label35", QStringLiteral("Framerate")), 2, 0);
    cg->addWidget(kit::spin(cinema, "FrameBox", 10, 50, 15), 2, 1, Qt::AlignLeft);
    // Off, blends and flights tick at the frame rate above instead of the display's refresh.
    cg->addWidget(kit::check(cinema, "SmoothMotion", QStringLiteral(" Smooth motion"), true), 3, 0, 1, 2);
    cg->addWidget(kit::label(cinema, "Label36", QStringLiteral("Movement path")), 4, 0);
    auto* movement = kit::combo(cinema, "DynamicBox", DesignMovementItems(), 0);
    movement->setMaxVisibleItems(24);
    cg->addWidget(movement, 4, 1);
    cg->addWidget(kit::check(cinema, "CBVideo", QStringLiteral(" Activate cinema")), 5, 0, 1, 2);
    auto* countdown = kit::gauge(cinema, "CineProg");
    countdown->setRange(0, 600); // round(3600 / 6 times an hour) until the cinema is activated
    cg->addWidget(countdown, 6, 0, 1, 2);
    auto* buttons = new QHBoxLayout;
    // Test needs a first mosaic; Force needs running dynamics.
    buttons->addWidget(kit::button(cinema, "TestCinemaBtn", QStringLiteral("Test Cinema"), false));
    buttons->addWidget(kit::button(cinema, "ForceCinemaBtn", QStringLiteral("Force Cinema"), false));
    buttons->addStretch();
    cg->addLayout(buttons, 7, 0, 1, 2);
    right->addWidget(cinema);

    auto* masks = kit::thumbnails(this, "MultiMask", QSize(64, 48));
    masks->setMinimumHeight(120);
    // The mask list has the only stretch in this column, so it grows with the window while the
    // cinema group keeps its height.
    right->addWidget(masks, 1);
    layout->addLayout(right, 1);
}

} // namespace velmora
