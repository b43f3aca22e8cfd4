#pragma once

#include <QWidget>

namespace velmora {

// List view of the same two picture sets, with select buttons and a preview with player controls.
class SourceListPage : public QWidget {
    Q_OBJECT
public:
    explicit SourceListPage(QWidget* parent = nullptr);
};

} // namespace velmora
