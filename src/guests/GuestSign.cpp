#include "guests/GuestSign.h"

#include "guests/QrCode.h"

#include <QFont>
#include <QFontMetrics>
#include <QPainter>
#include <cmath>

namespace velmora {

namespace {

constexpr int Margin = 180; // about 15 mm: printers leave a few mm unprinted at the edges

QFont signFont(int pixelSize, bool bold) {
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(pixelSize);
    font.setBold(bold);
    return font;
}

// The largest size up to `largest` at which `text` fits on one line of `width` pixels.
QFont fittingFont(const QString& text, int width, int largest, bool bold) {
    QFont font = signFont(largest, bold);
    for (int size = largest; size > 12; size -= 4) {
        font.setPixelSize(size);
        if (QFontMetrics(font).horizontalAdvance(text) <= width) break;
    }
    return font;
}

// Shrinks `font` until `text` fits `box` in lines; the flags to draw it with. A word wider than the
// box alone is broken inside.
int fitWrapped(const QString& text, const QRect& box, QFont& font) {
    for (const int wrap : {int(Qt::TextWordWrap), int(Qt::TextWrapAnywhere)})
        for (int size = font.pixelSize(); size >= 24; size -= 6) {
            font.setPixelSize(size);
            const int flags = Qt::AlignCenter | wrap;
            if (box.contains(QFontMetrics(font).boundingRect(box, flags, text))) return flags;
        }
    return Qt::AlignCenter | Qt::TextWrapAnywhere;
}

} // namespace

QImage GuestSign::draw() const {
    const QrCode qr(address.toUtf8());
    if (qr.isNull()) return {};

    QImage page(PageSize, QImage::Format_RGB32);
    page.fill(Qt::white);
    const int dotsPerMeter = int(std::lround(Dpi / 0.0254));
    page.setDotsPerMeterX(dotsPerMeter);
    page.setDotsPerMeterY(dotsPerMeter);

    const int width = PageSize.width() - 2 * Margin;
    QPainter p(&page);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.setPen(Qt::black);

    // Nothing reaches the strip printers leave blank, whatever a language file holds.
    p.setClipRect(QRect(Margin, Margin, width, PageSize.height() - 2 * Margin));

    // The invitation may be long in some languages: a few lines, smaller if need be, and broken
    // inside a word only when a word alone is wider than the page.
    const QRect invitationRoom(Margin, Margin, width, 520);
    QFont invitationFont = signFont(120, true);
    const int flags = fitWrapped(invitation, invitationRoom, invitationFont);
    const int invitationHeight =
        qMin(invitationRoom.height(),
             QFontMetrics(invitationFont).boundingRect(invitationRoom, flags, invitation).height());

    // The code drawn 1:1 at whole pixels a module, as large as the page allows.
    const QImage code = qr.imageWithin(qMin(width, 1900));
    const QFont addressFont = fittingFont(address, width, 110, true);
    const int addressHeight = QFontMetrics(addressFont).height();
    const QString codeLine = codeLabel + QStringLiteral(": ") + this->code;
    const QFont codeFont = fittingFont(codeLine, width, 90, false);
    const int codeLineHeight = QFontMetrics(codeFont).height();

    // The whole block in the middle of the page.
    const int gap = 60;
    const int total = invitationHeight + code.height() + addressHeight + codeLineHeight + 3 * gap;
    int top = qMax(Margin, (PageSize.height() - total) / 2);
    p.setFont(invitationFont);
    p.drawText(QRect(Margin, top, width, invitationHeight), flags, invitation);
    top += invitationHeight + gap;
    p.drawImage(QPoint((PageSize.width() - code.width()) / 2, top), code);
    top += code.height() + gap;
    p.setFont(addressFont);
    p.drawText(QRect(Margin, top, width, addressHeight), Qt::AlignCenter, address);
    top += addressHeight + gap;
    p.setFont(codeFont);
    p.drawText(QRect(Margin, top, width, codeLineHeight), Qt::AlignCenter, codeLine);
    return page;
}

} // namespace velmora
