#pragma once
// The viewer presented through OpenGL with vsync: the scaled copy of the mosaic is a texture
// patched where a tile lands, the cinema's frame and the flying tile are textures of their own,
// and each presented frame draws them as quads. GLSL 1.00 ES / 1.10, so GLES2 and GL2 both run it.

#include "ui/ViewerSurface.h"

#include <QOpenGLFunctions>
#include <QOpenGLWidget>
#include <vector>

class QOpenGLShaderProgram;

namespace velmora {

class ViewerScene;

class GlSurface : public QOpenGLWidget, public ViewerSurface, protected QOpenGLFunctions {
    Q_OBJECT
public:
    GlSurface(ViewerScene& scene, QWidget* parent);
    ~GlSurface() override;

    QWidget* widget() override { return this; }
    void repaint(const QRect& viewRect) override;
    void repaintAll() override { update(); }
    void scaledPatched(const QRect& scaledRect) override;
    void screenFrameReplaced() override;

signals:
    // Once per frame of this view that reached the screen.
    void presented();

protected:
    void initializeGL() override;
    void paintGL() override;

private:
    struct Texture {
        GLuint id = 0;
        QSize size;
        bool whole = false; // holds the image at its own size, so parts of it can be replaced
    };
    void upload(Texture& texture, const QImage& image);
    void syncBase(const QImage& scaled);
    void draw(const Texture& texture, const QRectF& rect, float opacity, GLint filter);
    void releaseGl();

    ViewerScene& scene_;
    QOpenGLShaderProgram* program_ = nullptr;
    bool ready_ = false;
    GLint maxTextureSize_ = 0;
    Texture base_, screen_, tile_;
    quint64 baseGeneration_ = 0;
    std::vector<QRect> patches_;
    bool screenStale_ = true;
    qint64 tileKey_ = 0;
    bool drawn_ = false;
    QMetaObject::Connection contextGone_;
};

} // namespace velmora
