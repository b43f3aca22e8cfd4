#pragma once

#include <QWidget>

namespace velmora {

// " Scenarios ": the six choices of the Scenario Builder and the variant options.
class ScenariosPage : public QWidget {
    Q_OBJECT
public:
    explicit ScenariosPage(QWidget* parent = nullptr);
};

} // namespace velmora
