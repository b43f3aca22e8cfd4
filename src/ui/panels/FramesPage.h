#pragma once

#include <QWidget>

namespace velmora {

// "  Frames  ": the photo frames of the Frames folder and the choice of cell frame.
class FramesPage : public QWidget {
    Q_OBJECT
public:
    explicit FramesPage(QWidget* parent = nullptr);
};

} // namespace velmora
