#include "ui/GlSurface.h"

#include "ui/ViewerScene.h"

#include <QMatrix4x4>
#include <QOpenGLContext>
#include <QOpenGLShaderProgram>
#include <QSurfaceFormat>

namespace velmora {

namespace {

// Pictures are Format_RGB32 or ARGB32_Premultiplied, bytes B G R A: uploaded as RGBA and swapped
// back here, since GLES2 has no BGRA upload of its own.
const char* const vertexSource = R"(
attribute highp vec2 position;
attribute highp vec2 texCoord;
uniform highp mat4 matrix;
varying highp vec2 uv;
void main() {
    uv = texCoord;
    gl_Position = matrix * vec4(position, 0.0, 1.0);
}
)";

const char* const fragmentSource = R"(
uniform sampler2D picture;
uniform mediump float opacity;
varying highp vec2 uv;
void main() {
    lowp vec4 c = texture2D(picture, uv);
    gl_FragColor = vec4(c.b, c.g, c.r, c.a) * opacity;
}
)";

} // namespace

GlSurface::GlSurface(ViewerScene& scene, QWidget* parent) : QOpenGLWidget(parent), scene_(scene) {
    setObjectName(QStringLiteral("GlSurface"));
    QSurfaceFormat format = QSurfaceFormat::defaultFormat();
    format.setSwapInterval(1);
    setFormat(format);
    connect(this, &QOpenGLWidget::frameSwapped, this, [this] {
        // The window swaps for any widget in it; only frames this view drew count.
        if (!drawn_) return;
        drawn_ = false;
        emit presented();
    });
}

GlSurface::~GlSurface() {
    // The base class lets its context go after this object is gone: nothing may call back here.
    disconnect(contextGone_);
    makeCurrent();
    releaseGl();
    doneCurrent();
}

void GlSurface::repaint(const QRect& viewRect) {
    if (!viewRect.isEmpty()) update();
}

void GlSurface::scaledPatched(const QRect& scaledRect) {
    patches_.push_back(scaledRect);
}

void GlSurface::screenFrameReplaced() {
    screenStale_ = true;
}

void GlSurface::initializeGL() {
    initializeOpenGLFunctions();
    // Moving to another window brings a new context: everything is made and uploaded again.
    contextGone_ = connect(
        context(), &QOpenGLContext::aboutToBeDestroyed, this,
        [this] {
            makeCurrent();
            releaseGl();
            doneCurrent();
        },
        Qt::DirectConnection);
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxTextureSize_);
    program_ = new QOpenGLShaderProgram;
    program_->addShaderFromSourceCode(QOpenGLShader::Vertex, vertexSource);
    program_->addShaderFromSourceCode(QOpenGLShader::Fragment, fragmentSource);
    program_->bindAttributeLocation("position", 0);
    program_->bindAttributeLocation("texCoord", 1);
    if (!program_->link()) qWarning("Viewer: OpenGL shaders failed: %s", qPrintable(program_->log()));
    ready_ = true;
}

void GlSurface::releaseGl() {
    if (!ready_) return;
    ready_ = false;
    for (Texture* t : {&base_, &screen_, &tile_}) {
        if (t->id) glDeleteTextures(1, &t->id);
        *t = Texture();
    }
    delete program_;
    program_ = nullptr;
}

void GlSurface::upload(Texture& texture, const QImage& image) {
    if (!texture.id) {
        glGenTextures(1, &texture.id);
        glBindTexture(GL_TEXTURE_2D, texture.id);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    } else {
        glBindTexture(GL_TEXTURE_2D, texture.id);
    }
    // Beyond the GPU's limit the texture is a smaller copy, stretched when drawn.
    const bool fits = image.width() <= maxTextureSize_ && image.height() <= maxTextureSize_;
    const QImage data =
        fits ? image
             : image.scaled(maxTextureSize_, maxTextureSize_, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    if (texture.size == data.size())
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, data.width(), data.height(), GL_RGBA, GL_UNSIGNED_BYTE,
                        data.constBits());
    else
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, data.width(), data.height(), 0, GL_RGBA, GL_UNSIGNED_BYTE,
                     data.constBits());
    texture.size = data.size();
    texture.whole = fits;
}

void GlSurface::syncBase(const QImage& scaled) {
    if (!base_.id || !base_.whole || baseGeneration_ != scene_.scaledGeneration()) {
        upload(base_, scaled);
        baseGeneration_ = scene_.scaledGeneration();
    } else {
        glBindTexture(GL_TEXTURE_2D, base_.id);
        for (const QRect& r : patches_) {
            const QRect part = r.intersected(scaled.rect());
            if (part.isEmpty()) continue;
            // A copy of just the rectangle: GLES2 cannot upload from inside a longer row.
            const QImage rows = scaled.copy(part);
            glTexSubImage2D(GL_TEXTURE_2D, 0, part.x(), part.y(), part.width(), part.height(), GL_RGBA,
                            GL_UNSIGNED_BYTE, rows.constBits());
        }
    }
    patches_.clear();
}

void GlSurface::draw(const Texture& texture, const QRectF& r, float opacity, GLint filter) {
    glBindTexture(GL_TEXTURE_2D, texture.id);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
    const GLfloat corners[] = {GLfloat(r.left()),  GLfloat(r.top()),   GLfloat(r.right()),
                               GLfloat(r.top()),   GLfloat(r.left()),  GLfloat(r.bottom()),
                               GLfloat(r.right()), GLfloat(r.bottom())};
    static const GLfloat texCoords[] = {0, 0, 1, 0, 0, 1, 1, 1};
    program_->setUniformValue("opacity", opacity);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, corners);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, 0, texCoords);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
}

void GlSurface::paintGL() {
    const QColor bg = scene_.background();
    glClearColor(bg.redF(), bg.greenF(), bg.blueF(), 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    drawn_ = true;
    if (!program_ || !program_->isLinked()) return;

    const QSize view = size();
    QMatrix4x4 matrix;
    matrix.ortho(0, view.width(), view.height(), 0, -1, 1);
    program_->bind();
    program_->setUniformValue("matrix", matrix);
    program_->setUniformValue("picture", 0);
    glActiveTexture(GL_TEXTURE0);
    glEnableVertexAttribArray(0);
    glEnableVertexAttribArray(1);
    glDisable(GL_BLEND);

    const QRect target = scene_.pictureRect(view);
    const QImage& frame = scene_.screenFrame();
    if (!frame.isNull()) {
        if (screenStale_ || !screen_.id) upload(screen_, frame);
        screenStale_ = false;
        // Stretched as the raster way does, until a frame of the new size comes.
        draw(screen_, target, 1.0f, GL_NEAREST);
    } else {
        const QImage& scaled = scene_.scaled(view);
        if (!scaled.isNull()) {
            syncBase(scaled);
            draw(base_, target, 1.0f, base_.size == target.size() ? GL_NEAREST : GL_LINEAR);
        }
    }

    if (scene_.flyShown()) {
        const QRectF onScreen = scene_.toView(scene_.flyRect(), view);
        // A shrinking tile is drawn from smaller copies as they come, as the raster way does.
        const QImage& tile = scene_.flyTileFor(onScreen.size());
        // A new tile, or a smaller copy of it, has a key of its own.
        if (!tile_.id || tile.cacheKey() != tileKey_) upload(tile_, tile);
        tileKey_ = tile.cacheKey();
        // Premultiplied pixels, scaled as a whole by the master alpha.
        glEnable(GL_BLEND);
        glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        draw(tile_, onScreen, scene_.flyAlpha() / 255.0f, GL_LINEAR);
        glDisable(GL_BLEND);
    }
    glDisableVertexAttribArray(0);
    glDisableVertexAttribArray(1);
    program_->release();
}

} // namespace velmora
