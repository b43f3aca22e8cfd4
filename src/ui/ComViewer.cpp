/*
 * Shows one fitted picture and runs timed transitions between two views. A transition needs its
 * start frame prepared before the new picture is set; running it then composes the end frame from
 * the picture held and hands both to the renderer. The clock asks for frames by elapsed time, and
 * painting shows the current frame while one runs, the fitted picture otherwise. Each start, end
 * or cancel raises a generation number, which makes an end still queued from before do nothing.
 */
#include "ui/ComViewer.h"

#include <QImageReader>
#include <QPaintEvent>
#include <QPainter>
#include <QThread>
#include <QTimer>
#include <cmath>

namespace velmora {

ComViewer::ComViewer(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("ComViewer"));
    // Qt no longer erases the widget first, so paintEvent() has to fill the margins itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
    clock_ = new QTimer(this);
    clock_->setInterval(FrameIntervalMs);
    // A coarse timer may fire up to 5 % late, which shows as uneven motion.
    clock_->setTimerType(Qt::PreciseTimer);
    connect(clock_, &QTimer::timeout, this, &ComViewer::tick);
}

ComViewer::~ComViewer() = default;

void ComViewer::setFilter(Filter filter) {
    filter_ = filter;
}

void ComViewer::setBackground(const QColor& colour) {
    background_ = colour;
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, colour);
    setPalette(palette);
    update();
}

void ComViewer::setPicture(const QImage& picture) {
    if (picture.hasAlphaChannel()) {
        // Transparent parts show the background, not whatever colour they happen to hold.
        picture_ = QImage(picture.size(), QImage::Format_RGB32);
        picture_.fill(background_);
        QPainter p(&picture_);
        p.drawImage(0, 0, picture);
    } else {
        picture_ = picture.format() == QImage::Format_RGB32 ? picture
                                                            : picture.convertToFormat(QImage::Format_RGB32);
    }
    update();
}

bool ComViewer::loadPicture(const QString& path) {
    QImageReader reader(path);
    reader.setAutoTransform(true); // a photo taken on its side is shown upright
    const QImage loaded = reader.read();
    // A failed read sets a null picture, which leaves only the background.
    setPicture(loaded);
    return !loaded.isNull();
}

void ComViewer::pictureChanged() {
    update();
}

void ComViewer::fitToView() {
    const QSize view = deviceSize();
    if (picture_.isNull() || view.isEmpty()) return;
    const QRect r = fittedRect(picture_.size(), view);
    // Enlarges as well as shrinks; the held picture itself is replaced by the scaled one.
    if (r.size() != picture_.size())
        picture_ =
            picture_.scaled(r.size(), Qt::IgnoreAspectRatio,
                            filter_ == Filter::Bicubic ? Qt::SmoothTransformation : Qt::FastTransformation);
    update();
}

// Asks for no repaint, unlike blank(), so the screen keeps its content until the next paint.
void ComViewer::freePicture() {
    picture_ = QImage();
    start_ = QImage();
}

void ComViewer::blank() {
    picture_ = QImage();
    repaint();
}

QSize ComViewer::deviceSize() const {
    const qreal dpr = devicePixelRatioF();
    // Device pixels, not widget units: a width of 801 at a ratio of 1.5 gives 1202.
    return QSize(int(std::lround(width() * dpr)), int(std::lround(height() * dpr)));
}

QRect ComViewer::fittedRect(QSize picture, QSize view) const {
    if (picture.isEmpty() || view.isEmpty()) return {};
    // The smaller ratio makes the whole picture fit: 1600 x 900 in 800 x 600 scales by 0.5 to 800
    // x 450, placed 75 down. A very thin picture keeps at least one pixel.
    const double scale =
        std::min(double(view.width()) / picture.width(), double(view.height()) / picture.height());
    const QSize fitted(std::max(1, int(std::lround(picture.width() * scale))),
                       std::max(1, int(std::lround(picture.height() * scale))));
    return QRect(QPoint((view.width() - fitted.width()) / 2, (view.height() - fitted.height()) / 2), fitted);
}

QImage ComViewer::composeAt(QSize size) const {
    QImage out(size, QImage::Format_RGB32);
    out.fill(background_);
    const QRect target = fittedRect(picture_.size(), size);
    if (target.isEmpty()) return out;
    QPainter p(&out);
    if (target.size() == picture_.size()) {
        p.drawImage(target.topLeft(), picture_);
    } else {
        p.setRenderHint(QPainter::SmoothPixmapTransform, filter_ == Filter::Bicubic);
        p.drawImage(target, picture_);
    }
    return out;
}

QImage ComViewer::viewFrame() const {
    // A deep copy, because a shared one would make the renderer's frame shared too.
    if (running_ && !current_.isNull()) return current_.copy();
    return composeAt(deviceSize());
}

void ComViewer::prepareTransition() {
    start_ = viewFrame();
}

void ComViewer::runTransition(int effect, int durationMs, quint32 seed) {
    TransitionSetup setup;
    setup.effect = effect;
    setup.seed = seed;
    runTransition(setup, durationMs);
}

void ComViewer::runTransition(const TransitionSetup& setup, int durationMs) {
    ++generation_;
    clock_->stop();
    running_ = false;
    const QSize size = deviceSize();
    // The start frame is missing if none was prepared since the last run, and has the wrong size
    // after a resize. The end is queued, so the handler does not run inside this call.
    if (setup.effect <= 0 || size.isEmpty() || start_.size() != size) {
        update();
        const quint64 generation = generation_;
        QTimer::singleShot(0, this, [this, generation] {
            if (generation == generation_) finish();
        });
        return;
    }
    current_ = QImage();
    // An effect made for another size does not count as ready, and this thread is then noted as
    // its maker.
    const bool ahead = setup.drawer && setup.size == size;
    renderer_.start(setup, start_, composeAt(size));
    setupThread_ = ahead ? setup.madeOn : QThread::currentThread();
    start_ = QImage();
    current_ = renderer_.frame(0.0);
    // With a duration of 0 the first tick finishes before it would divide by it.
    durationMs_ = std::max(durationMs, 0);
    running_ = true;
    elapsed_.start();
    clock_->start();
    update();
}

void ComViewer::cancelTransition() {
    ++generation_;
    clock_->stop();
    running_ = false;
    current_ = QImage();
    update();
}

void ComViewer::tick() {
    if (!running_) return;
    const qint64 e = elapsed_.elapsed();
    if (e >= durationMs_) {
        finish();
        return;
    }
    current_ = QImage(); // the renderer draws into its own picture, which must not be shared
    current_ = renderer_.frame(double(e) / double(durationMs_));
    ++framesDrawn_;
    update();
}

// The state is cleared before the signal and the handler, so either can start the next transition.
void ComViewer::finish() {
    ++generation_;
    clock_->stop();
    running_ = false;
    current_ = QImage();
    update();
    emit transitionFinished();
    if (onEnd_) {
        const std::function<void()> handler = onEnd_; // the handler may set the next one
        handler();
    }
}

void ComViewer::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // A running transition keeps its size; paintEvent() stretches its frames to the new one.
    update();
}

void ComViewer::paintEvent(QPaintEvent*) {
    QPainter p(this);
    if (running_ && !current_.isNull()) {
        p.drawImage(QRectF(rect()), current_);
        return;
    }
    const qreal dpr = devicePixelRatioF();
    const QRect device = fittedRect(picture_.size(), deviceSize());
    // The fit is made in device pixels and divided back into widget units for the painter.
    const QRectF target = device.isEmpty() ? QRectF()
                                           : QRectF(device.left() / dpr, device.top() / dpr,
                                                    device.width() / dpr, device.height() / dpr);
    const QRegion margin = QRegion(rect()) - QRegion(target.toAlignedRect());
    for (const QRect& m : margin)
        p.fillRect(m, background_);
    if (target.isEmpty()) return;
    // Smoothing is left off at equal size, where it could only blur.
    p.setRenderHint(QPainter::SmoothPixmapTransform,
                    filter_ == Filter::Bicubic && device.size() != picture_.size());
    p.drawImage(target, picture_);
}

} // namespace velmora
