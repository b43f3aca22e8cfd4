/*
 * Builds a page with a group of radio buttons on the left and a folder tree with a read-only path
 * field and a button on the right. The constructor gets the tree's model from giveFolderModel(),
 * which is static so that a tree can be given a fresh model again later. Nothing is connected
 * here: the path field starts empty and does not follow the tree by itself.
 */
#include "ui/panels/LocationsPage.h"

#include "ui/panels/PanelKit.h"

#include <QDir>
#include <QFileSystemModel>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeView>
#include <QVBoxLayout>

namespace velmora {

LocationsPage::LocationsPage(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("TabLoc"));
    setWindowTitle(QStringLiteral(" Locations "));

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 8);
    layout->setSpacing(10);

    auto* group = kit::group(this, "GroupBox5", QStringLiteral(" Event logger and folder locations"));
    auto* gl = new QVBoxLayout(group);
    // The loop below compares addresses to check the first entry, RBBooth. The buttons share the
    // group box as parent, which makes Qt keep them mutually exclusive.
    const struct {
        const char* name;
        const char* text;
    } radios[] = {
        {"RBBooth", "Booth"},       {"RBInitial", "Initial"}, {"RBSource", "Source"},
        {"RBVideo", "Commercials"}, {"RBCopy", "Copy"},       {"RBRecord", " Recording"},
    };
    // One location is always chosen, so "Select current folder" always knows where its folder goes.
    for (const auto& r : radios)
        gl->addWidget(kit::radio(group, r.name, QString::fromLatin1(r.text), &r == &radios[0]));
    gl->addSpacing(8);
    gl->addWidget(kit::check(group, "CBCopy", QStringLiteral(" Save a copy of booth image")));
    gl->addStretch();
    group->setMinimumWidth(240);
    layout->addWidget(group);

    auto* right = new QVBoxLayout;
    auto* tree = new QTreeView(this);
    tree->setObjectName(QStringLiteral("ShellTreeView"));
    giveFolderModel(tree);
    tree->setHeaderHidden(true);
    tree->setUniformRowHeights(true);
    right->addWidget(tree, 1);

    auto* row = new QHBoxLayout;
    auto* path = new QLineEdit(this);
    path->setObjectName(QStringLiteral("Edit1"));
    path->setReadOnly(true); // shows the tree's folder; the tree is where it is chosen
    row->addWidget(path, 1);
    row->addWidget(kit::button(this, "SetFolderBtn", QStringLiteral("Select current folder")));
    right->addLayout(row);
    layout->addLayout(right, 1);
}

// The model is a child of the tree and dies with it. QTreeView does not delete a model it is given
// a replacement for, so repeated calls pile up models unless the caller deletes the old one.
void LocationsPage::giveFolderModel(QTreeView* tree) {
    auto* model = new QFileSystemModel(tree);
    model->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot | QDir::Drives);
    // Starts the reading of the folder, which the model does in the background, so rows may appear
    // after this method has returned.
    model->setRootPath(QDir::rootPath());
    tree->setModel(model);
    tree->setRootIndex(model->index(QDir::rootPath()));
    // Column 0 holds the folder name; size, type and date in columns 1 to 3 are hidden. This needs
    // the model in place, as the count comes from it.
    for (int c = 1; c < model->columnCount(); ++c)
        tree->hideColumn(c);
}

} // namespace velmora
