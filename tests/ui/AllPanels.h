/*
 * Nests the panels under one root widget: the left panel beside the main tabs, the bottom panel
 * below, and a second set of tabs inside the admin page. Layouts and tab widgets make everything a
 * descendant of root, which is the tree get() searches and which is deleted along with root.
 */
#pragma once
// Every panel and tab page, assembled the way the main window holds them, for tests that look
// controls up by name the way the window's code does.

#include "ui/panels/AnimationPage.h"
#include "ui/panels/BottomPanel.h"
#include "ui/panels/CameraPage.h"
#include "ui/panels/ColoursPage.h"
#include "ui/panels/FramesPage.h"
#include "ui/panels/ImagesPage.h"
#include "ui/panels/LeftPanel.h"
#include "ui/panels/LocationsPage.h"
#include "ui/panels/MosaicSettingsPanel.h"
#include "ui/panels/RecordingsPage.h"
#include "ui/panels/ScenariosPage.h"
#include "ui/panels/SourceListPage.h"
#include "ui/panels/SourcesPage.h"

#include <QHBoxLayout>
#include <QTabWidget>
#include <QVBoxLayout>
#include <QWidget>

namespace velmora::test {

struct AllPanels {
    QWidget root;
    QTabWidget* pages = nullptr;
    QTabWidget* admin = nullptr;

    AllPanels() {
        // These object names are the keys for lookups by name, so they have to match what the
        // searching code asks for.
        root.setObjectName(QStringLiteral("Form1"));
        auto* outer = new QVBoxLayout(&root);
        auto* top = new QHBoxLayout;
        outer->addLayout(top, 1);
        top->addWidget(new LeftPanel);
        pages = new QTabWidget;
        pages->setObjectName(QStringLiteral("PageControl3"));
        top->addWidget(pages, 1);
        admin = new QTabWidget;
        admin->setObjectName(QStringLiteral("PageControl2"));
        // The casts give the list one element type, which the loop needs. The order here is the
        // order of the tabs.
        for (QWidget* page :
             {static_cast<QWidget*>(new SourcesPage), static_cast<QWidget*>(new SourceListPage),
              static_cast<QWidget*>(new AnimationPage), static_cast<QWidget*>(new MosaicSettingsPanel),
              static_cast<QWidget*>(new CameraPage), static_cast<QWidget*>(new ColoursPage),
              static_cast<QWidget*>(new ScenariosPage)})
            pages->addTab(page, page->windowTitle());
        auto* adminPage = new QWidget;
        adminPage->setObjectName(QStringLiteral("TabAdmin"));
        (new QVBoxLayout(adminPage))->addWidget(admin);
        pages->addTab(adminPage, QStringLiteral("  Admin  "));
        auto* frames = new FramesPage;
        pages->addTab(frames, frames->windowTitle());
        for (QWidget* page : {static_cast<QWidget*>(new ImagesPage), static_cast<QWidget*>(new LocationsPage),
                              static_cast<QWidget*>(new RecordingsPage)})
            admin->addTab(page, page->windowTitle());
        outer->addWidget(new BottomPanel);
    }

    // Searches all levels below root and gives null if no descendant has both this name and type
    // T.
    template <typename T> T* get(const char* name) { return root.findChild<T*>(QLatin1String(name)); }
};

} // namespace velmora::test
