/*
 * Fills the window's menu bar and returns plain pointers to the menus and actions it made. Two
 * helpers create each entry and set an object name on it, so code can look it up without depending
 * on its caption. No signals are connected here, which leaves the reactions to whoever holds the
 * returned struct.
 */
#include "ui/MainMenu.h"

#include <QMainWindow>
#include <QMenuBar>

namespace velmora {

namespace {

QMenu* menu(QMainWindow* w, const char* name, const char* caption) {
    QMenu* m = w->menuBar()->addMenu(QString::fromLatin1(caption));
    m->setObjectName(QLatin1String(name));
    return m;
}

// The window is the parent because adding an action to a menu does not hand over ownership; the
// action lives until the window is destroyed.
QAction* item(QMainWindow* w, QMenu* m, const char* name, const char* caption) {
    auto* a = new QAction(QString::fromLatin1(caption), w);
    a->setObjectName(QLatin1String(name));
    m->addAction(a);
    return a;
}

} // namespace

MainMenu MainMenu::build(QMainWindow* w) {
    MainMenu mm;
    w->menuBar()->setObjectName(QStringLiteral("MainMenuBar"));
    mm.file = menu(w, "File1", "File");
    mm.saveMosaic = item(w, mm.file, "Savemosaic1", "Save mosaic");
    mm.saveLog = item(w, mm.file, "Savelog1", "Save log");
    mm.exportImages = item(w, mm.file, "Exportimagelist1", "Export image list");
    mm.file->addSeparator();
    mm.exit = item(w, mm.file, "Exit1", "Exit");

    mm.projects = menu(w, "Projects1", "Projects");
    mm.saveProject = item(w, mm.projects, "Saveproject1", "Save project");
    mm.openProject = item(w, mm.projects, "Openproject1", "Open project");

    mm.admin = menu(w, "Admin1", "Admin");
    mm.stayOnTop = item(w, mm.admin, "CBStay", "Window stay on top");
    mm.stayOnTop->setCheckable(true);
    mm.borderless = item(w, mm.admin, "BorderBox", "Borderless viewer");
    mm.borderless->setCheckable(true);
    // Invisible keeps it out of the menu, yet the action still exists and its checked state can be
    // set and read from code.
    mm.borderless->setVisible(false);
    mm.fullScreen = item(w, mm.admin, "FullBox", "Full screen viewer");
    mm.fullScreen->setCheckable(true);
    mm.fullScreen->setVisible(false);
    mm.reset = item(w, mm.admin, "PanicBtn", "Reset dynamics");
    mm.reset->setEnabled(false);

    mm.tools = menu(w, "ools1", "Tools");
    mm.help = item(w, mm.tools, "help1", "Help");
    mm.about = item(w, mm.tools, "AboutVelmora1", "About Velmora");
    // A submenu hangs under Tools, so the helper, which adds to the menu bar, does not fit; it
    // starts empty.
    mm.languages = mm.tools->addMenu(QStringLiteral("Languages"));
    mm.languages->setObjectName(QStringLiteral("Languages1"));
    mm.skin = item(w, mm.tools, "Skin1", "Skin");
    mm.update = item(w, mm.tools, "Webupdate1", "Check for update");
    mm.contact = item(w, mm.tools, "Contactinformation1", "Contact information");
    return mm;
}

} // namespace velmora
