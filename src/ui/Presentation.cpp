#include "ui/Presentation.h"

#include <QByteArray>
#include <QGuiApplication>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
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

enum class GlKind { None, Software, Hardware };

GlKind GlHere() {
    if (!PlatformShowsGl()) return GlKind::None;
    QOpenGLContext context;
    if (!context.create()) return GlKind::None;
    QOffscreenSurface surface;
    surface.setFormat(context.format());
    surface.create();
    if (!surface.isValid() || !context.makeCurrent(&surface)) return GlKind::None;
    const QByteArray renderer =
        QByteArray(reinterpret_cast<const char*>(context.functions()->glGetString(GL_RENDERER))).toLower();
    context.doneCurrent();
    for (const char* software : {"llvmpipe", "softpipe", "software rasterizer", "swiftshader"})
        if (renderer.contains(software)) return GlKind::Software;
    return GlKind::Hardware;
}

} // namespace

Presentation ChoosePresentation() {
    static const Presentation chosen = [] {
        const QByteArray asked = qgetenv("VELMORA_PRESENTATION").trimmed().toLower();
        if (asked == "raster") return Presentation::Raster;
        const GlKind gl = GlHere();
        // A renderer on the CPU draws a large viewer many times slower than painting it directly.
        if (gl == GlKind::Hardware || (gl == GlKind::Software && asked == "gl")) return Presentation::Gl;
        if (asked == "gl")
            qWarning("Viewer: no OpenGL context on platform \"%s\"; drawing without OpenGL",
                     qPrintable(QGuiApplication::platformName()));
        return Presentation::Raster;
    }();
    return chosen;
}

} // namespace velmora
