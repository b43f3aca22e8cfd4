#pragma once
// The Scenario Builder of the " Scenarios " tab: six choices that adjust the settings, saved as a
// project when the scenario is created.

#include <QObject>

namespace velmora {

class ProjectController;
class TForm1;

class ScenarioBuilder : public QObject {
    Q_OBJECT
public:
    ScenarioBuilder(TForm1* window, ProjectController* projects);

    void CreateScene();
    // Change handler of the six boxes: the first two are kept a consistent pair.
    void SetScene(int box, int item);

private:
    TForm1* window_;
    ProjectController* projects_;
};

} // namespace velmora
