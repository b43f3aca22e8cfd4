/*
 * Ties the location radio buttons, the folder tree and the path line to the window's folder set. A
 * clicked button moves the tree to its folder, a new current item shows its path, and SelectFolder
 * writes that path back through LocationFolder. The tree gets a fresh model when it is shown after
 * a spell without watching, and followSelection has to run again after each such swap. Widgets are
 * looked up by object name, and a missing one switches off its part without an error.
 */
#include "ui/commands/LocationsCommand.h"

#include "platform/Folders.h"
#include "ui/OperatorMessages.h"
#include "ui/PlainText.h"
#include "ui/TForm1.h"
#include "ui/panels/LocationsPage.h"

#include <QDir>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeView>

namespace velmora {

namespace {

// The constructor and checkedLocation both walk this table, so a new location needs a row here as
// well as a case in LocationFolder.
constexpr struct {
    const char* radio;
    Location location;
} Radios[] = {
    {"RBBooth", Location::Booth},       {"RBInitial", Location::Initial}, {"RBSource", Location::Source},
    {"RBVideo", Location::Commercials}, {"RBCopy", Location::Copy},       {"RBRecord", Location::Recording},
};

} // namespace

// Returns a reference into the set, so callers read and assign through the same function.
// Recording leaves the switch by break and shares the last return, which also catches a value
// outside the enumeration.
QString& LocationFolder(FolderSet& folders, Location location) {
    switch (location) {
    case Location::Booth:
        return folders.boothFolder;
    case Location::Initial:
        return folders.initialFolder;
    case Location::Source:
        return folders.sourceFolder;
    case Location::Commercials:
        return folders.commercialsFolder;
    case Location::Copy:
        return folders.copyFolder;
    case Location::Recording:
        break;
    }
    return folders.recordingFolder;
}

LocationsCommand::LocationsCommand(TForm1* window) : QObject(window), window_(window) {
    setObjectName(QStringLiteral("LocationsCommand"));
    tree_ = window->findChild<QTreeView*>(QStringLiteral("ShellTreeView"));
    edit_ = window->findChild<QLineEdit*>(QStringLiteral("Edit1"));
    for (const auto& r : Radios)
        if (auto* radio = window->findChild<QRadioButton*>(QLatin1String(r.radio)))
            connect(radio, &QRadioButton::clicked, this, [this, l = r.location] { ShowLocationFolder(l); });
    followSelection();
    if (tree_) {
        tree_->installEventFilter(this);
        stopWatching(); // not shown yet: it reads what it is asked, but does not watch
    }
    if (auto* button = window->findChild<QPushButton*>(QStringLiteral("SetFolderBtn")))
        connect(button, &QPushButton::clicked, this, &LocationsCommand::SelectFolder);
    // The tree opens at the chosen location's folder from the start, not only after a click.
    connect(window, &TForm1::firstActivation, this, [this] {
        Location location;
        if (checkedLocation(&location)) ShowLocationFolder(location);
    });
}

// The view gets a new selection model with each new model, so this connection serves the present
// model only and is made again after a swap.
void LocationsCommand::followSelection() {
    if (tree_ && tree_->selectionModel())
        connect(tree_->selectionModel(), &QItemSelectionModel::currentChanged, this,
                &LocationsCommand::showSelectedPath);
}

void LocationsCommand::stopWatching() {
    if (auto* model = qobject_cast<QFileSystemModel*>(tree_->model())) {
        model->setOption(QFileSystemModel::DontWatchForChanges);
        stale_ = true;
    }
}

// A folder model watches every folder it has read, and each change there costs the window's
// thread, which draws the show. Nobody looks at a hidden tree: it stops watching, and is read
// afresh when it shows again.
bool LocationsCommand::eventFilter(QObject* watched, QEvent* event) {
    if (watched == tree_ && event->type() == QEvent::Hide && !stale_) {
        stopWatching();
    } else if (watched == tree_ && event->type() == QEvent::Show && stale_) {
        stale_ = false;
        // A view does not delete the model or selection model it is given up for another, so both
        // are remembered before the swap and deleted after it, when the tree no longer uses them.
        QAbstractItemModel* old = tree_->model();
        QItemSelectionModel* oldSelection = tree_->selectionModel();
        LocationsPage::giveFolderModel(tree_);
        delete oldSelection;
        delete old;
        followSelection();
        // The fresh model has no current item; the checked location's folder is opened again.
        Location location;
        if (checkedLocation(&location)) ShowLocationFolder(location);
    }
    return QObject::eventFilter(watched, event);
}

// Writes to location only when it returns true; callers leave theirs uninitialised and must test
// the result first.
bool LocationsCommand::checkedLocation(Location* location) const {
    for (const auto& r : Radios)
        if (auto* radio = window_->findChild<QRadioButton*>(QLatin1String(r.radio));
            radio && radio->isChecked()) {
            *location = r.location;
            return true;
        }
    return false;
}

// Empty without a tree, a folder model or a current item, which SelectFolder takes as nothing to
// set.
QString LocationsCommand::selectedPath() const {
    if (!tree_) return {};
    auto* model = qobject_cast<QFileSystemModel*>(tree_->model());
    const QModelIndex current = tree_->currentIndex();
    return model && current.isValid() ? QDir::cleanPath(model->filePath(current)) : QString();
}

void LocationsCommand::showSelectedPath() {
    const QString path = selectedPath();
    if (tree_) tree_->setToolTip(PlainToolTip(path));
    if (edit_) edit_->setText(path);
}

void LocationsCommand::ShowLocationFolder(Location location) {
    if (!tree_) return;
    auto* model = qobject_cast<QFileSystemModel*>(tree_->model());
    if (!model) return;
    tree_->collapseAll();
    const QString folder = LocationFolder(window_->folders(), location);
    // An unset folder, or one that is not on the disk, gives an invalid index, and the branch
    // below then clears the selection.
    const QModelIndex index =
        folder.isEmpty() || !QFileInfo(folder).isDir() ? QModelIndex() : model->index(folder);
    if (index.isValid()) {
        // Everything was collapsed above, so opening the parents leaves just the branch that leads
        // to this folder.
        for (QModelIndex up = index.parent(); up.isValid(); up = up.parent())
            tree_->expand(up);
        tree_->setCurrentIndex(index);
        tree_->scrollTo(index, QAbstractItemView::PositionAtCenter);
    } else {
        tree_->setCurrentIndex({});
        tree_->clearSelection();
    }
    // Called directly too, because currentChanged stays silent when the current item is the same
    // as before.
    showSelectedPath();
}

void LocationsCommand::SelectFolder() {
    if (window_->flags().dynamicsRunning) return;
    Location location;
    const QString path = selectedPath();
    // Without a chosen location or a folder in the tree there is nothing to set.
    if (!checkedLocation(&location) || path.isEmpty()) return;
    LocationFolder(window_->folders(), location) = path;
    // Choosing the initial folder removes the library index file, even if the same folder is
    // chosen again; the other locations leave it alone.
    if (location == Location::Initial) QFile::remove(window_->folders().libraryIndexFile());
    messages::information(window_, window_->texts().text(146) + QStringLiteral(": ") + path);
}

} // namespace velmora
