#pragma once
// "Skin": choose one of the built-in looks; the choice is kept as SkinIndex.

#include <QObject>
#include <QStringList>
#include <functional>
#include <optional>

class QWidget;

namespace velmora {

class TForm1;

// The thumbnail lists take the look's button face as their background.
void ApplySkinToLists(QWidget* root, int skinIndex);

class SkinCommand : public QObject {
    Q_OBJECT
public:
    using Chooser = std::function<std::optional<int>(QWidget* parent, const QStringList& names, int current)>;

    explicit SkinCommand(TForm1* window);

    void SelectSkin();
    // Tests replace the modal dialog; nullopt means Cancel.
    Chooser chooseSkin;

private:
    TForm1* window_;
};

} // namespace velmora
