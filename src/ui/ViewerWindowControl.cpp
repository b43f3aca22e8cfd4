/*
 * Moves the one viewer widget between the main window's panel and a window of its own, and ties
 * the related button, check boxes and menu entry to that. DetachViewer() builds a fresh window
 * each time and docks the viewer in it; the same button, Escape, closing that window and the main
 * window's shutdown signal all lead to ReAttachViewer(). viewerDetached_ decides which way to go
 * and turns a repeated re-attach into a no-op. Controls of the main window are looked up by object
 * name at the time of use, so those names must stay as the window sets them.
 */
#include "ui/ViewerWindowControl.h"

#include "config/AppSettings.h"
#include "ui/MosaViewer.h"
#include "ui/TForm1.h"
#include "ui/ViewerForm.h"
#include "ui/panels/ColourSwatch.h"

#include <QAction>
#include <QCheckBox>
#include <QColorDialog>
#include <QEvent>
#include <QGuiApplication>
#include <QLayout>
#include <QPushButton>
#include <QScreen>
#include <cmath>

namespace velmora {

namespace {

template <typename T> T* child(const QObject* root, const char* name) {
    return root->findChild<T*>(QLatin1String(name));
}

bool checked(const QObject* root, const char* name) {
    auto* box = child<QCheckBox>(root, name);
    return box && box->isChecked();
}

QString textOr(const TForm1* w, int n, const char* design) {
    const QString t = w->texts().text(n);
    return t.isEmpty() ? QString::fromLatin1(design) : t;
}

} // namespace

QSize DetachedClientSize(QSize source) {
    if (source.width() < 1 || source.height() < 1) return {640, 480};
    // A 1920 by 1080 source gives 640 by 360. The floor of 1 is for very flat pictures: 3000 by 2
    // would otherwise round to a height of 0.
    return {640, qMax(1, int(std::nearbyint(640.0 * source.height() / source.width())))};
}

ViewerWindowControl::ViewerWindowControl(TForm1* window) : QObject(window), window_(window) {
    setObjectName(QStringLiteral("ViewerWindowControl"));
    if (auto* show = child<QPushButton>(window, "ShowBtn"))
        connect(show, &QPushButton::clicked, this, &ViewerWindowControl::DetachViewer);
    // clicked() comes from the user and not from setChecked(), so ShowOnEventScreen() can tick
    // both boxes first and then apply them together with one call.
    for (const char* name : {"CBFull", "CBBorder"})
        if (auto* box = child<QCheckBox>(window, name))
            connect(box, &QCheckBox::clicked, this, &ViewerWindowControl::SetViewerWindow_2);
    if (auto* back = child<ColourSwatch>(window, "BackCol"))
        connect(back, &QPushButton::pressed, this, &ViewerWindowControl::SetBackColor);
    connect(window->menu().stayOnTop, &QAction::triggered, this, &ViewerWindowControl::StayOnTop);
    connect(window, &TForm1::closingSecondaryWindows, this, &ViewerWindowControl::ReAttachViewer);
    // A language change writes the "Detach" caption; a detached viewer keeps "Attach".
    connect(window, &TForm1::languageChanged, this, [this] {
        if (viewerDetached_) setShowCaption();
    });

    window->installEventFilter(this); // the window's first showing paints the viewer's home

    colorDlg_ = new QColorDialog(window);
    colorDlg_->setObjectName(QStringLiteral("ColorDlg"));
    colorDlg_->setOption(QColorDialog::DontUseNativeDialog);
    connect(colorDlg_, &QColorDialog::colorSelected, this, &ViewerWindowControl::applyBackColor);
}

ViewerWindowControl::~ViewerWindowControl() {
    // The window is going: a viewer still detached goes with its own window.
    delete viewerWindow_.data();
}

bool ViewerWindowControl::eventFilter(QObject* watched, QEvent* event) {
    if (watched == window_ && (event->type() == QEvent::Show || event->type() == QEvent::WindowActivate)) {
        // The filter takes itself off at the first of the two events, so the panel is coloured
        // once, from the swatch as it stands then.
        window_->removeEventFilter(this);
        auto* panel = child<QWidget>(window_, "ViewerPanel");
        auto* back = child<ColourSwatch>(window_, "BackCol");
        if (panel && back) {
            // Shown while the viewer is detached; keeps this colour whatever is chosen later.
            QPalette palette = panel->palette();
            palette.setColor(QPalette::Window, back->colour());
            panel->setPalette(palette);
            panel->setAutoFillBackground(true);
        }
    }
    return QObject::eventFilter(watched, event);
}

void ViewerWindowControl::setShowCaption() {
    if (auto* show = child<QPushButton>(window_, "ShowBtn"))
        show->setText(viewerDetached_ ? textOr(window_, 136, "Attach Viewer")
                                      : textOr(window_, 86, "Detach Viewer"));
}

void ViewerWindowControl::ViewerFormCreate() {
    // The window gets no parent, so it must be deleted by hand: ReAttachViewer() does it in normal
    // use, the destructor at the end.
    auto* form = new ViewerForm(textOr(window_, 135, "Velmora viewer"));
    connect(form, &ViewerForm::closing, this, &ViewerWindowControl::CloseScreenForm);
    connect(form, &ViewerForm::keyPressed, this, &ViewerWindowControl::FormKeyDown);
    form->resize(DetachedClientSize(window_->pictures().sourcePicture.size()));
    const QRect main = window_->frameGeometry();
    form->move(main.center() - QPoint(form->width() / 2, form->height() / 2));
    viewerWindow_ = form;
}

void ViewerWindowControl::DetachViewer() {
    if (viewerDetached_) {
        ReAttachViewer();
        return;
    }
    ViewerFormCreate();
    // An invalid rectangle means that no earlier place is known; without this, one left from a
    // previous window could be restored onto the new one.
    normalGeometry_ = QRect();
    // Docking reparents the viewer, which also takes it out of ViewerPanel's layout.
    viewerWindow_->dock(window_->viewer());
    viewerWindow_->show();
    viewerDetached_ = true;
    setShowCaption();
}

void ViewerWindowControl::ReAttachViewer() {
    if (!viewerDetached_) return;
    viewerDetached_ = false;
    setShowCaption();
    if (auto* panel = child<QWidget>(window_, "ViewerPanel"); panel && panel->layout()) {
        // The viewer has to leave the detached window before that window is deleted below, since a
        // widget is destroyed along with its parent.
        panel->layout()->addWidget(window_->viewer());
        window_->viewer()->show();
        panel->layout()->activate();
    }
    // Cleared before closing, so the close this raises finds nothing left to do.
    if (ViewerForm* form = viewerWindow_) {
        viewerWindow_ = nullptr;
        form->close();
        // When the user closed the window, this runs inside its own closeEvent(), so the deletion
        // has to wait for the event loop.
        form->deleteLater();
    }
}

void ViewerWindowControl::CloseScreenForm() {
    ReAttachViewer();
}

void ViewerWindowControl::FormKeyDown(int key) {
    if (key == Qt::Key_Escape && viewerDetached_) ReAttachViewer();
}

void ViewerWindowControl::SetViewerWindow_2() {
    if (!viewerDetached_ || !viewerWindow_) return;
    ViewerForm* form = viewerWindow_;
    const bool borderless = checked(window_, "CBBorder");
    // Compared first, so that a window whose border does not change is not hidden for nothing;
    // after a change, one of the show calls below brings it back.
    if (form->windowFlags().testFlag(Qt::FramelessWindowHint) != borderless)
        form->setWindowFlag(Qt::FramelessWindowHint, borderless); // hides the window until shown again
    // Full screen rather than maximised: on Linux a maximised window keeps the desktop's panels.
    // The screen's geometry is also set by hand, for window managers that ignore the request.
    if (checked(window_, "CBFull")) {
        // Stored only on the way in. Running this again while already full screen, for instance
        // after a click on the border box, must not replace the remembered place with the screen's
        // own rectangle.
        if (!form->isFullScreen()) normalGeometry_ = form->geometry();
        QScreen* screen = form->screen() ? form->screen() : QGuiApplication::primaryScreen();
        if (screen) form->setGeometry(screen->geometry());
        form->showFullScreen();
    } else {
        // Read before showNormal(), which clears the full-screen state. A window that was not full
        // screen keeps its present place.
        const bool wasFull = form->isFullScreen();
        form->showNormal();
        if (wasFull && normalGeometry_.isValid()) form->setGeometry(normalGeometry_);
    }
}

void ViewerWindowControl::ShowOnEventScreen(bool fullScreen) {
    if (!viewerDetached_) DetachViewer();
    if (!fullScreen || !viewerWindow_) return;
    // The move comes before SetViewerWindow_2(), because that fills whichever screen the window is
    // on by then. With a single screen the loop finds no other and the window goes full screen
    // where it is.
    QScreen* home = window_->screen();
    for (QScreen* s : QGuiApplication::screens())
        if (s != home) {
            // Lines up the two centres: for a 1920 by 1080 screen starting at x = 1920 and a 640
            // by 360 window, (2879, 539) - (319, 179) puts the corner at (2560, 360).
            viewerWindow_->move(s->geometry().center() - viewerWindow_->rect().center());
            break;
        }
    for (const char* name : {"CBBorder", "CBFull"})
        if (auto* box = child<QCheckBox>(window_, name)) box->setChecked(true);
    SetViewerWindow_2();
}

void ViewerWindowControl::SetBackColor() {
    if (auto* back = child<ColourSwatch>(window_, "BackCol")) colorDlg_->setCurrentColor(back->colour());
    // open() returns at once. The choice arrives later in applyBackColor(), and a cancelled dialog
    // emits no colorSelected(), so swatch and viewer keep their colour.
    colorDlg_->open();
}

void ViewerWindowControl::applyBackColor(const QColor& colour) {
    if (!colour.isValid()) return;
    if (auto* back = child<ColourSwatch>(window_, "BackCol")) back->setColour(colour);
    window_->EventLogAppend(textOr(window_, 152, "Viewer background colour") + QStringLiteral(": ") +
                            ColourToText(colour));
    window_->viewer()->setBackground(colour); // the commercials view follows the viewer
}

void ViewerWindowControl::StayOnTop(bool on) {
    // Has to be read before the flag changes, as the change itself hides the window; one that was
    // not showing yet stays hidden.
    const bool visible = window_->isVisible();
    window_->setWindowFlag(Qt::WindowStaysOnTopHint, on);
    if (visible) window_->show(); // a change of flags hides the window
}

} // namespace velmora
