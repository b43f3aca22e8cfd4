#include "ui/Presentation.h"

#include <QByteArray>
#include <QGuiApplication>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QStringList>

namespace velmora {

namespace {

// Platforms that put a window on a screen through the GPU. The offscreen one can make a context
// when a display is at hand but cannot show an OpenGL widget, and crashes trying.
bool PlatformShowsGl() {
    static const QStringList shown{QStringLiteral("xcb"), QStringLiteral("wayland"),
                                   QStringLiteral("wayland-egl"), QStringLiteral("eglfs")};
    return shown.contains(QGuiApplication::platformName());
}

bool CanMakeGlContext() {
    if (!PlatformShowsGl()) return false;
    QOpenGLContext context;
    if (!context.create()) return false;
    QOffscreenSurface surface;
    surface.setFormat(context.format());
    surface.create();
    const bool current = surface.isValid() && context.makeCurrent(&surface);
    if (current) context.doneCurrent();
    return current;
}

} // namespace

Presentation ChoosePresentation() {
    static const Presentation chosen = [] {
        const QByteArray asked = qgetenv("VELMORA_PRESENTATION").trimmed().toLower();
        if (asked == "raster") return Presentation::Raster;
        if (CanMakeGlContext()) return Presentation::Gl;
        if (asked == "gl")
            qWarning("Viewer: no OpenGL context on platform \"%s\"; drawing without OpenGL",
                     qPrintable(QGuiApplication::platformName()));
        return Presentation::Raster;
    }();
    return chosen;
}

} // namespace velmora
