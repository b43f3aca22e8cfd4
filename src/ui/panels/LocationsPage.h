#pragma once

#include <QWidget>

class QTreeView;

namespace velmora {

// " Locations ": pick one of the six working folders and set it from the folder tree.
class LocationsPage : public QWidget {
    Q_OBJECT
public:
    explicit LocationsPage(QWidget* parent = nullptr);

    // Gives the tree a new folder model from the root, read afresh; the old one is the caller's.
    static void giveFolderModel(QTreeView* tree);
};

} // namespace velmora
