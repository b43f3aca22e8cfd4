#pragma once

#include <QWidget>

namespace velmora {

// " Colours ": the grey-level analysis and the colour corrections of placed pictures.
class ColoursPage : public QWidget {
    Q_OBJECT
public:
    explicit ColoursPage(QWidget* parent = nullptr);
};

} // namespace velmora
