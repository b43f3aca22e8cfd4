#pragma once
// Puts the main window together: the left column, the page tabs, the bottom panel.

#include <QColor>
#include <QObject>

class QMainWindow;
class QTabWidget;
class QWidget;

namespace velmora {

class EventLog;
class MosaViewer;

class WindowLayout : public QObject {
    Q_OBJECT
public:
    WindowLayout(QMainWindow* window, MosaViewer* viewer, EventLog* log);

    QWidget* central() const { return central_; }
    QTabWidget* pageControl3() const { return pageControl3_; }
    QTabWidget* pageControl2() const { return pageControl2_; }

    void hideStartupTabs();
    void showFirstPages();
    // Shows one of the two source tabs, the other hidden.
    void showSourceView(bool thumbnails);
    // The first size and place: the design size centred where the screen has room for it, else
    // the screen's free area, so the sliders, status bar and Exit button stay on screen.
    void fitToScreen();

private:
    QWidget* logPage(EventLog* log);

    QMainWindow* window_;
    QWidget* central_;
    QTabWidget* pageControl3_;
    QTabWidget* pageControl2_;
};

} // namespace velmora
