#pragma once

#include <QWidget>

namespace velmora {

// The eight time bars of the live sequence (half-seconds), each with its label and gauge.
class BottomPanel : public QWidget {
    Q_OBJECT
public:
    explicit BottomPanel(QWidget* parent = nullptr);
};

} // namespace velmora
