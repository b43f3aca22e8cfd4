#pragma once

#include <QWidget>

namespace velmora {

// Thumbnail view of the source pictures and the commercials, every item with a check box.
class SourcesPage : public QWidget {
    Q_OBJECT
public:
    explicit SourcesPage(QWidget* parent = nullptr);
};

} // namespace velmora
