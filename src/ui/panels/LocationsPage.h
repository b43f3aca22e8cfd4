#pragma once

#include <QWidget>

namespace velmora {

// " Locations ": pick one of the six working folders and set it from the folder tree.
class LocationsPage : public QWidget {
    Q_OBJECT
public:
    explicit LocationsPage(QWidget* parent = nullptr);
};

} // namespace velmora
