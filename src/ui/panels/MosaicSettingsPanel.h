#pragma once

#include <QWidget>

namespace velmora {

// "Mosaic settings": geometry, flight and colour choices, shown in a floating window on demand.
class MosaicSettingsPanel : public QWidget {
    Q_OBJECT
public:
    explicit MosaicSettingsPanel(QWidget* parent = nullptr);
};

} // namespace velmora
