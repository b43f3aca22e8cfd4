/*
 * Builds the main window's content once, in the constructor: a left column beside the outer tabs,
 * a bottom panel below them, and a second set of tabs nested in the outer Admin page. Pages get
 * object names as they are built, and the methods that hide or show tabs find them again by those
 * names. These searches start from window_, so central() must have been placed in the window
 * before they run. The other methods choose the first pages and the window's first size and place.
 */
#include "ui/WindowLayout.h"

#include "ui/EventLog.h"
#include "ui/MosaViewer.h"
#include "ui/panels/AnimationPage.h"
#include "ui/panels/BottomPanel.h"
#include "ui/panels/CameraPage.h"
#include "ui/panels/ColoursPage.h"
#include "ui/panels/FramesPage.h"
#include "ui/panels/GuestsPage.h"
#include "ui/panels/ImagesPage.h"
#include "ui/panels/LeftPanel.h"
#include "ui/panels/LocationsPage.h"
#include "ui/panels/MosaicSettingsPanel.h"
#include "ui/panels/RecordingsPage.h"
#include "ui/panels/ScenariosPage.h"
#include "ui/panels/SourceListPage.h"
#include "ui/panels/SourcesPage.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMainWindow>
#include <QScreen>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

namespace velmora {

namespace {

QWidget* named(QWidget* w, const char* name) {
    w->setObjectName(QLatin1String(name));
    return w;
}

QWidget* placeholder(const char* name) {
    auto* page = new QWidget;
    page->setObjectName(QLatin1String(name));
    return page;
}

} // namespace

WindowLayout::WindowLayout(QMainWindow* window, MosaViewer* viewer, EventLog* log)
    : QObject(window), window_(window) {
    // Has no parent yet: placing central() in the window gives the tree its owner. The widgets
    // made below get their parents from the layouts and tab widgets that take them in.
    central_ = new QWidget;
    auto* outer = new QVBoxLayout(central_);
    outer->setContentsMargins(6, 6, 6, 2);
    auto* top = new QHBoxLayout;
    // The stretch of 1 hands spare height to this row; the bottom panel, added last without one,
    // does not compete for it.
    outer->addLayout(top, 1);
    top->addWidget(new LeftPanel);

    pageControl3_ = new QTabWidget;
    pageControl3_->setObjectName(QStringLiteral("PageControl3"));
    top->addWidget(pageControl3_, 1);

    auto* viewPage = named(new QWidget, "TabView");
    auto* viewLayout = new QVBoxLayout(viewPage);
    viewLayout->setContentsMargins(0, 0, 0, 0);
    // This panel and its layout stay here when the viewer is detached, so that it can be added
    // back in the same place.
    auto* viewerPanel = named(new QWidget, "ViewerPanel");
    auto* viewerLayout = new QVBoxLayout(viewerPanel);
    viewerLayout->setContentsMargins(0, 0, 0, 0);
    viewerLayout->addWidget(viewer);
    viewLayout->addWidget(viewerPanel);

    // The viewer page has to be added first, because showFirstPages() selects index 0; the same
    // goes for the logbook in the inner tabs.
    pageControl3_->addTab(viewPage, QStringLiteral("  Viewer  "));
    pageControl3_->addTab(named(new SourcesPage, "TabSource"), QStringLiteral("  Sources  "));
    pageControl3_->addTab(named(new SourceListPage, "TabSource2"), QStringLiteral(" Src 2 "));
    pageControl3_->addTab(named(new AnimationPage, "TabCinema"), QStringLiteral(" Animation "));
    // The tab needs no title since hideStartupTabs() takes it out of sight, but the settings panel
    // on it is built all the same and can be found from the window.
    auto* invisible = placeholder("TabInvisible");
    auto* invisibleLayout = new QVBoxLayout(invisible);
    invisibleLayout->addWidget(new MosaicSettingsPanel);
    pageControl3_->addTab(invisible, QString());
    pageControl3_->addTab(named(new CameraPage, "TabCam"), QStringLiteral(" Camera "));
    pageControl3_->addTab(named(new ColoursPage, "TabCol"), QStringLiteral(" Colours "));
    pageControl3_->addTab(named(new ScenariosPage, "TabXtra"), QStringLiteral(" Scenarios "));

    pageControl2_ = new QTabWidget;
    pageControl2_->setObjectName(QStringLiteral("PageControl2"));
    pageControl2_->addTab(logPage(log), QStringLiteral(" Logbook "));
    pageControl2_->addTab(named(new ImagesPage, "TabPict"), QStringLiteral(" Images "));
    pageControl2_->addTab(named(new LocationsPage, "TabLoc"), QStringLiteral(" Locations "));
    pageControl2_->addTab(placeholder("TabGray"), QStringLiteral(" Grayscale "));
    pageControl2_->addTab(named(new RecordingsPage, "TabRecord"), QStringLiteral(" Recordings "));
    auto* admin = named(new QWidget, "TabAdmin");
    auto* adminLayout = new QVBoxLayout(admin);
    adminLayout->addWidget(pageControl2_);
    pageControl3_->addTab(admin, QStringLiteral("  Admin  "));
    pageControl3_->addTab(named(new FramesPage, "TabFrame"), QStringLiteral("  Frames  "));
    pageControl3_->addTab(new GuestsPage, QStringLiteral("  Guests  "));

    outer->addWidget(new BottomPanel);
}

QWidget* WindowLayout::logPage(EventLog* log) {
    auto* page = named(new QWidget, "TabLog");
    auto* layout = new QVBoxLayout(page);
    auto* grid = new QTableView;
    grid->setObjectName(QStringLiteral("EventGrid"));
    // setModel() does not take ownership, so the log must be kept alive by its own owner.
    grid->setModel(log);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->verticalHeader()->hide();
    grid->verticalHeader()->setDefaultSectionSize(20);
    // Wide enough for the date line at the top, the longest month's name included.
    grid->setColumnWidth(0,
                         grid->fontMetrics().horizontalAdvance(QStringLiteral(" 30-September-2000 ")) + 16);
    grid->horizontalHeader()->setStretchLastSection(true);
    // With grid as the context object the connection ends when the grid is destroyed, so the
    // lambda cannot run on a dead pointer. Each new entry becomes the current row and is scrolled
    // into view.
    connect(log, &EventLog::appended, grid, [grid, log](int row) {
        const QModelIndex last = log->index(row, 0);
        grid->setCurrentIndex(last);
        grid->scrollTo(last);
    });
    layout->addWidget(grid);
    return page;
}

// Pages are looked up by widget, not by position, so tabs can be reordered freely. A hidden tab
// keeps its index, and hiding one does not shift the others.
void WindowLayout::hideStartupTabs() {
    pageControl3_->setTabVisible(
        pageControl3_->indexOf(window_->findChild<QWidget*>(QStringLiteral("TabSource2"))), false);
    pageControl3_->setTabVisible(
        pageControl3_->indexOf(window_->findChild<QWidget*>(QStringLiteral("TabInvisible"))), false);
    pageControl2_->setTabVisible(
        pageControl2_->indexOf(window_->findChild<QWidget*>(QStringLiteral("TabGray"))), false);
}

void WindowLayout::showSourceView(bool thumbnails) {
    auto index = [this](const char* name) {
        return pageControl3_->indexOf(window_->findChild<QWidget*>(QLatin1String(name)));
    };
    pageControl3_->setTabVisible(index("TabSource"), thumbnails);
    pageControl3_->setTabVisible(index("TabSource2"), !thumbnails);
}

void WindowLayout::fitToScreen() {
    const QSize design(1280, 800);
    // What a window manager adds around the client area: a title bar and a border.
    const QSize frame(8, 40);
    const QScreen* screen = window_->screen() ? window_->screen() : QGuiApplication::primaryScreen();
    if (!screen) {
        window_->resize(design);
        return;
    }
    const QRect free = screen->availableGeometry();
    // The floor of one pixel keeps the size valid on a screen smaller than the allowance for the
    // frame.
    const QSize room = (free.size() - frame).expandedTo(QSize(1, 1));
    // Each side is limited separately. A free area of 1920 by 1040 leaves room for the full 1280
    // by 800, placed 320 in and 120 down; one of 1366 by 768 leaves 1358 by 728, so the size
    // becomes 1280 by 728 and the window is maximised.
    const QSize size = design.boundedTo(room);
    window_->resize(size);
    window_->move(free.topLeft() +
                  QPoint((free.width() - size.width()) / 2, (free.height() - size.height()) / 2));
    // A window manager knows its frame exactly: a screen too small for the design size is filled.
    if (size != design) window_->setWindowState(window_->windowState() | Qt::WindowMaximized);
}

void WindowLayout::showFirstPages() {
    pageControl3_->setCurrentIndex(0);
    pageControl2_->setCurrentIndex(0);
}

} // namespace velmora
