/*
 * Shows a QR code with its address in a corner of the viewer. The setters and the event filter all
 * end in relayout(), which alone decides whether the widget is shown and works out code size,
 * caption font and position. paintEvent() then draws what relayout() left in code_ and in the
 * widget's font, so the two must agree on the geometry.
 */
#include "ui/GuestQrOverlay.h"

#include <QEvent>
#include <QFontMetrics>
#include <QPainter>
#include <cmath>

namespace velmora {

GuestQrOverlay::GuestQrOverlay(QWidget* viewer, QWidget* cover) : QWidget(viewer), cover_(cover) {
    setObjectName(QStringLiteral("GuestQrOverlay"));
    // The viewer keeps its clicks and keys; this only shows.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    // Qt does not clear the background for such a widget, so paintEvent() has to fill the whole
    // rectangle itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
    hide();
    viewer->installEventFilter(this);
    if (cover_) cover_->installEventFilter(this);
}

void GuestQrOverlay::setAddress(const QString& address) {
    if (address == address_) return;
    address_ = address;
    qr_.reset();
    if (!address_.isEmpty()) qr_.emplace(address_.toUtf8());
    relayout();
}

void GuestQrOverlay::setCorner(int corner) {
    // Out-of-range values are clamped: -1, a combo box without a selection, becomes TopLeft.
    corner_ = qBound(int(TopLeft), corner, int(BottomRight));
    relayout();
}

void GuestQrOverlay::setWanted(bool wanted) {
    wanted_ = wanted;
    relayout();
}

bool GuestQrOverlay::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    // The ToParent events tell of the cover's own show and hide even while the viewer itself is
    // not on screen, which matches the isHidden() test in relayout().
    if ((watched == parent() && type == QEvent::Resize) ||
        (watched == cover_ && (type == QEvent::ShowToParent || type == QEvent::HideToParent)))
        relayout();
    return QWidget::eventFilter(watched, event);
}

// Just the printed text loses its scheme; the code itself is made from the full address.
QString GuestQrOverlay::caption() const {
    QString shown = address_;
    for (const QLatin1String scheme : {QLatin1String("http://"), QLatin1String("https://")})
        if (shown.startsWith(scheme)) return shown.mid(scheme.size());
    return shown;
}

void GuestQrOverlay::relayout() {
    auto* viewer = parentWidget();
    const bool covered = cover_ && !cover_->isHidden();
    if (!wanted_ || !qr_ || qr_->isNull() || covered || !viewer) {
        code_ = QImage();
        hide();
        return;
    }
    const int shorter = qMin(viewer->width(), viewer->height());
    const qreal ratio = devicePixelRatioF();
    // Whole device pixels a module, so the modules keep sharp edges on any screen.
    code_ = qr_->imageWithin(int(std::floor(shorter * ShareOfShorterSide * ratio)));
    if (code_.isNull()) {
        hide();
        return;
    }
    code_.setDevicePixelRatio(ratio);
    const int side = qCeil(code_.width() / ratio);
    const int module = qMax(1, side / qr_->sideModules());

    // The caption as large as the square allows, up to a twelfth of it; on a small viewer the
    // white square widens for it rather than the address being cut.
    QFont font = this->font();
    int captionWidth = 0;
    // A side of 185 starts at 15 pixels and goes down to 8 until the caption fits with one module
    // free on either side. If even 8 is too wide, captionWidth keeps that last measure and widens
    // the square below.
    for (int px = qMax(8, side / 12); px >= 8; --px) {
        font.setPixelSize(px);
        captionWidth = QFontMetrics(font).horizontalAdvance(caption());
        if (captionWidth <= side - 2 * module) break;
    }
    setFont(font);
    const QSize size(qMax(side, captionWidth + 2 * module), side + QFontMetrics(font).height() + module);

    const int margin = qRound(shorter * 0.02);
    const bool right = corner_ == TopRight || corner_ == BottomRight;
    const bool bottom = corner_ == BottomLeft || corner_ == BottomRight;
    const QPoint at(right ? viewer->width() - margin - size.width() : margin,
                    bottom ? viewer->height() - margin - size.height() : margin);
    setGeometry(QRect(at, size));
    show();
    raise();
    update();
}

void GuestQrOverlay::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), Qt::white);
    const int side = qCeil(code_.width() / code_.devicePixelRatio());
    // Centred, because the square may be wider than the code when the caption needed the room.
    p.drawImage(QPoint((width() - side) / 2, 0), code_);
    p.setPen(Qt::black);
    p.drawText(QRect(0, side, width(), height() - side), Qt::AlignHCenter | Qt::AlignTop, caption());
}

} // namespace velmora
