#pragma once
// How the mosaic viewer's scene reaches the screen: a child widget filling the viewer, told what
// changed so it redraws only that (raster) or uploads only that (OpenGL).

#include <QRect>

class QWidget;

namespace velmora {

class ViewerSurface {
public:
    virtual ~ViewerSurface() = default;
    virtual QWidget* widget() = 0;

    // Areas of the view to present again; an empty rectangle adds nothing.
    virtual void repaint(const QRect& viewRect) = 0;
    virtual void repaintAll() = 0;
    // A part of the scaled copy (in its own coordinates) was redone in place.
    virtual void scaledPatched(const QRect& scaledRect) = 0;
    virtual void screenFrameReplaced() = 0;
};

} // namespace velmora
