#pragma once
// The " Locations " tab: a radio button opens the folder tree at its working folder; "Select
// current folder" makes the tree's folder that location's folder.

#include <QObject>
#include <QString>

class QLineEdit;
class QTreeView;

namespace velmora {

struct FolderSet;
class TForm1;

// The six locations, in the order of their radio buttons.
enum class Location { Booth, Initial, Source, Commercials, Copy, Recording };

QString& LocationFolder(FolderSet& folders, Location location);

class LocationsCommand : public QObject {
    Q_OBJECT
public:
    explicit LocationsCommand(TForm1* window);

    void ShowLocationFolder(Location location);
    void SelectFolder();
    // The location whose radio button is checked, if any.
    bool checkedLocation(Location* location) const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void followSelection();
    void stopWatching();
    void showSelectedPath();
    QString selectedPath() const;

    TForm1* window_;
    QTreeView* tree_ = nullptr;
    QLineEdit* edit_ = nullptr;
    bool stale_ = false; // the tree's model stopped watching while hidden
};

} // namespace velmora
