#pragma once

#include <QStringList>
#include <QWidget>

namespace velmora {

// " Animation ": the four commercial transitions with their times, and the cinema settings.
class AnimationPage : public QWidget {
    Q_OBJECT
public:
    explicit AnimationPage(QWidget* parent = nullptr);

    // English movement list in the layout that a language file rebuilds (63 items), so a stored
    // index means the same movement before and after a language is applied.
    static QStringList DesignMovementItems();
};

} // namespace velmora
