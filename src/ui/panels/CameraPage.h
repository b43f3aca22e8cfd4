#pragma once

#include <QWidget>

namespace velmora {

// " Camera ": webcam choice, live preview, frame corrections and the snapshot interval.
class CameraPage : public QWidget {
    Q_OBJECT
public:
    explicit CameraPage(QWidget* parent = nullptr);
};

} // namespace velmora
