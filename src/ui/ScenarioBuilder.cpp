/*
 * Turns the choices of six combo boxes into settings and saves them as a project under a name the
 * operator gives. The constructor connects boxes and button; a missing widget is skipped. Box
 * changes go to SetScene, which ties the second box to the first, and the button runs CreateScene,
 * which saves last, after the choices are written.
 */
#include "ui/ScenarioBuilder.h"

#include "ui/ProjectController.h"
#include "ui/SettingsBinder.h"
#include "ui/TForm1.h"

#include <QComboBox>
#include <QPushButton>

namespace velmora {

namespace {

// A missing box, or one with no item selected, reads as item 0.
int boxItem(const TForm1* w, int box) {
    return int(ControlValue(w, qPrintable(QStringLiteral("SceneBox%1").arg(box)), 0));
}

} // namespace

ScenarioBuilder::ScenarioBuilder(TForm1* window, ProjectController* projects)
    : QObject(window), window_(window), projects_(projects) {
    setObjectName(QStringLiteral("ScenarioBuilder"));
    for (int box = 1; box <= 6; ++box)
        if (auto* combo = window->findChild<QComboBox*>(QStringLiteral("SceneBox%1").arg(box)))
            connect(combo, &QComboBox::currentIndexChanged, this,
                    [this, box](int item) { SetScene(box, item); });
    if (auto* button = window->findChild<QPushButton*>(QStringLiteral("SceneBtn")))
        connect(button, &QPushButton::clicked, this, &ScenarioBuilder::CreateScene);
}

void ScenarioBuilder::SetScene(int box, int item) {
    // The second box counts too: an opened project sets it after the first and may pair them wrongly.
    if (box != 1 && box != 2) return;
    auto* movement = window_->findChild<QComboBox*>(QStringLiteral("SceneBox2"));
    if (!movement) return;
    // The signal carries box 1's new item; when box 2 changed, box 1 is read back. With item 1
    // there, box 2 returns to item 0, which calls SetScene once more and then settles.
    const bool background = (box == 1 ? item : boxItem(window_, 1)) == 1;
    // A mosaic that starts from the background colour is built up; flying out would have nothing to take.
    if (background) movement->setCurrentIndex(0);
    movement->setEnabled(!background);
}

void ScenarioBuilder::CreateScene() {
    const InterfaceTexts& texts = window_->texts();
    const auto name = projects_->askName(
        texts.message(QStringLiteral("ScenarioCaption"), QStringLiteral("Save your scenario")),
        texts.message(QStringLiteral("ScenarioPrompt"), QStringLiteral("Scenario name")),
        texts.message(QStringLiteral("ScenarioName"), QStringLiteral("MyScenario")));
    if (!name || !projects_->acceptName(*name)) return;

    // Slot 0 stays unused, so an index equals its box number.
    int items[7] = {};
    for (int box = 1; box <= 6; ++box)
        items[box] = boxItem(window_, box);
    SetControlValue(window_, "CBClear", items[1] == 1);
    SetControlValue(window_, "CBInvert", items[2] == 1);
    SetControlValue(window_, "EngineBox", items[3]);
    // Item 0 of the fourth box accepts snapshots, any other refuses them.
    window_->flags().acceptSnapshots = items[4] == 0;
    window_->flags().commercialTriggerMode = items[5];
    SetControlValue(window_, "TransparentBox", items[6]);
    projects_->saveAs(*name);
}

} // namespace velmora
