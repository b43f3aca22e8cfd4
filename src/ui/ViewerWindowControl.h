#pragma once
// The viewer window: detaches the mosaic viewer into a window of its own for the event screen,
// with its border and full-screen choices, brings it back with Escape or on closing, and owns
// the viewer's background colour choice and the main window's stay-on-top switch.

#include "ui/ViewerForm.h"

#include <QObject>
#include <QPointer>
#include <QRect>
#include <QSize>

class QColor;
class QColorDialog;

namespace velmora {

class TForm1;

// Client size of a new viewer window: 640 wide, the source picture's aspect; 4:3 without a picture.
QSize DetachedClientSize(QSize sourcePicture);

class ViewerWindowControl : public QObject {
    Q_OBJECT
public:
    explicit ViewerWindowControl(TForm1* window);
    ~ViewerWindowControl() override;

    bool viewerDetached() const { return viewerDetached_; }
    ViewerForm* viewerWindow() const { return viewerWindow_; }

    void DetachViewer();
    void ReAttachViewer();
    void SetViewerWindow_2();
    void SetBackColor();
    void StayOnTop(bool checked);
    // The command line's --detach and --fullscreen: the viewer detached, and when asked
    // borderless and full screen on a screen other than the main window's when there is one.
    void ShowOnEventScreen(bool fullScreen);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void ViewerFormCreate();
    void CloseScreenForm();
    void FormKeyDown(int key);
    void setShowCaption();
    void applyBackColor(const QColor& colour);

    TForm1* window_;
    bool viewerDetached_ = false;
    QPointer<ViewerForm> viewerWindow_;
    QRect normalGeometry_; // the viewer window's place before it went full screen
    QColorDialog* colorDlg_ = nullptr;
};

} // namespace velmora
