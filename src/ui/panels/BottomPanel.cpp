/*
 * Lays out the time bars as a grid with one column for each: label on top, slider in the middle,
 * gauge below. A table drives the loop, so a further bar needs only a further row there. The
 * controls are reached by object name afterwards.
 */
#include "ui/panels/BottomPanel.h"

#include "ui/panels/PanelKit.h"

#include <QGridLayout>
#include <QLabel>
#include <QProgressBar>
#include <QSlider>

namespace velmora {

BottomPanel::BottomPanel(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("BotPanel"));

    struct Bar {
        const char* slider;
        int min, max, value;
        const char* label;
        const char* caption;
        const char* gauge;
    };
    // The order of the rows is the order on screen from left to right. ComBar has to stay last,
    // because the video gauge goes into the last column.
    static const Bar bars[] = {
        {"BlendBar", 0, 50, 8, "Label10", "Blend", "BlendProg"},
        {"ShowBar", 0, 120, 10, "Label5", "Static", "ShowProg"},
        {"FlyBar", 1, 120, 10, "Label6", "Dynamic", "FlyProg"},
        {"SleepBar", 0, 120, 10, "Label13", "Pause", "SleepProg"},
        {"WaitBar", 0, 360, 20, "Label25", "Pause", "WaitProg"},
        {"BoothBar", 0, 120, 10, "Label26", "Static", "BoothProg"},
        {"PictBar", 0, 360, 10, "Label7", "Picture", "PictProg"},
        {"ComBar", 60, 14410, 1200, "Label22", "Interlude", "ComProg"},
    };

    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(8, 4, 8, 6);
    grid->setHorizontalSpacing(14);
    grid->setVerticalSpacing(2);
    int column = 0;
    for (const Bar& b : bars) {
        auto* label = kit::label(this, b.label, QString::fromLatin1(b.caption));
        label->setMinimumWidth(100);
        grid->addWidget(label, 0, column);
        grid->addWidget(kit::slider(this, b.slider, b.min, b.max, b.value), 1, column);
        grid->addWidget(kit::gauge(this, b.gauge), 2, column);
        grid->setColumnStretch(column, 1);
        ++column;
    }
    // Looks up the slider the loop has just made, so the name must match the table. In
    // half-seconds a step of 10 is 5 seconds and a page of 60 is 30 seconds.
    auto* com = findChild<QSlider*>(QStringLiteral("ComBar"));
    com->setSingleStep(10);
    com->setPageStep(60);

    // A running video shows its position in place of the interlude gauge.
    auto* screen = kit::gauge(this, "ScreenProg");
    screen->setRange(0, 100);
    screen->hide();
    grid->addWidget(screen, 2, column - 1);
}

} // namespace velmora
