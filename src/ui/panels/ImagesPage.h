#pragma once

#include <QWidget>

namespace velmora {

// " Images ": the picture queue grid (number, file name, times shown, booth mark).
class ImagesPage : public QWidget {
    Q_OBJECT
public:
    explicit ImagesPage(QWidget* parent = nullptr);
};

} // namespace velmora
