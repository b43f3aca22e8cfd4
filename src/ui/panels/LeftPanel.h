#pragma once

#include <QWidget>

namespace velmora {

// The window's left column: viewer-window checks, the source preview and the main buttons.
class LeftPanel : public QWidget {
    Q_OBJECT
public:
    static constexpr int Width = 265;
    explicit LeftPanel(QWidget* parent = nullptr);
};

} // namespace velmora
