#pragma once
// The menu bar. Every item is a QAction child of the window, named as the operator's manual names it.

class QAction;
class QMainWindow;
class QMenu;

namespace velmora {

struct MainMenu {
    QMenu* file = nullptr;
    QAction* saveMosaic = nullptr; // Savemosaic1
    QAction* saveLog = nullptr;    // Savelog1
    QAction* exportImages = nullptr;
    QAction* exit = nullptr; // Exit1
    QMenu* projects = nullptr;
    QAction* saveProject = nullptr;
    QAction* openProject = nullptr;
    QMenu* admin = nullptr;
    QAction* stayOnTop = nullptr;  // CBStay
    QAction* borderless = nullptr; // BorderBox, hidden
    QAction* fullScreen = nullptr; // FullBox, hidden
    QAction* reset = nullptr;      // PanicBtn
    QMenu* tools = nullptr;
    QAction* help = nullptr;
    QAction* about = nullptr;
    QMenu* languages = nullptr; // Languages1
    QAction* skin = nullptr;
    QAction* update = nullptr;
    QAction* contact = nullptr;

    static MainMenu build(QMainWindow* window);
};

} // namespace velmora
