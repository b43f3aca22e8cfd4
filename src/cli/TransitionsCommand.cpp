/*
 * Renders transition effects between two pictures and saves them for viewing side by side. Both
 * pictures are first brought to the same frame size and pixel format by readFilled, then one
 * TransitionRenderer is restarted for each effect in the chosen range. Each effect gives a strip
 * of three frames in its own file and one thumbnail on a shared contact sheet, which is saved
 * after the loop. The first file that cannot be written ends the command.
 */
#include "cli/TransitionsCommand.h"

#include "cli/CommandKit.h"
#include "media/transitions/TransitionRenderer.h"
#include "platform/SafeWrite.h"

#include <QDir>
#include <QImageReader>
#include <QPainter>
#include <QRegularExpression>
#include <QTextStream>

namespace velmora {

namespace {

struct Options {
    QString from, to, out;
    QSize size{480, 270};
    // Both ends are included; the defaults cover all effects.
    int first = 1, last = TransitionEffectCount;
};

void declare(CommandArguments& cl) {
    cl.add({QStringLiteral("from"), QStringLiteral("The picture the transitions start from."),
            QStringLiteral("PIC")},
           true);
    cl.add(
        {QStringLiteral("to"), QStringLiteral("The picture the transitions end on."), QStringLiteral("PIC")},
        true);
    cl.add({QStringLiteral("out"), QStringLiteral("The folder for the pictures and the contact sheet."),
            QStringLiteral("DIR")},
           true);
    cl.add({QStringLiteral("size"), QStringLiteral("Size of one frame, 16 to 4096 each (default: 480x270)."),
            QStringLiteral("WxH")});
    cl.add({QStringLiteral("effects"),
            QStringLiteral("One effect or a range of them, within 1..%1 (default: all).")
                .arg(TransitionEffectCount),
            QStringLiteral("N[-M]")});
}

bool read(const CommandArguments& cl, Options* o, QString* error) {
    o->from = cl.value(QStringLiteral("from"));
    o->to = cl.value(QStringLiteral("to"));
    o->out = cl.value(QStringLiteral("out"));
    if (cl.isSet(QStringLiteral("size"))) {
        const QString v = cl.value(QStringLiteral("size"));
        // A failed match has empty captures, which convert to 0, so the size can be set before the
        // check that rejects it. The pattern alone is not enough: "12x9999" matches but is out of
        // range on both sides.
        const auto m = QRegularExpression(QStringLiteral("^(\\d{2,4})x(\\d{2,4})$")).match(v);
        o->size = QSize(m.captured(1).toInt(), m.captured(2).toInt());
        if (!m.hasMatch() || o->size.width() < 16 || o->size.height() < 16 || o->size.width() > 4096 ||
            o->size.height() > 4096) {
            *error = QStringLiteral("--size needs WxH, 16 to 4096 each, not \"%1\".").arg(v);
            return false;
        }
    }
    if (cl.isSet(QStringLiteral("effects"))) {
        const QString v = cl.value(QStringLiteral("effects"));
        const auto m = QRegularExpression(QStringLiteral("^(\\d{1,3})(?:-(\\d{1,3}))?$")).match(v);
        o->first = m.captured(1).toInt();
        // "7" gives 7 to 7 and "7-12" gives 7 to 12, while "12-7" is refused because first would
        // exceed last.
        o->last = m.captured(2).isEmpty() ? o->first : m.captured(2).toInt();
        if (!m.hasMatch() || o->first < 1 || o->last > TransitionEffectCount || o->first > o->last) {
            *error = QStringLiteral("--effects needs N or N-M within 1..%1, not \"%2\".")
                         .arg(TransitionEffectCount)
                         .arg(v);
            return false;
        }
    }
    return true;
}

// The picture filling size, cut to its aspect, as a commercial fills the viewer.
QImage readFilled(const QString& path, QSize size, QString* error) {
    QImageReader reader(path);
    // Applies the orientation stored in the file, so a photo taken upright is not laid on its
    // side.
    reader.setAutoTransform(true);
    const QImage picture = reader.read();
    if (picture.isNull()) {
        *error = QStringLiteral("cannot read %1: %2").arg(path, reader.errorString());
        return {};
    }
    // Scaled until both sides cover the frame, then cut from the middle. A 600 x 600 picture for
    // 480 x 270 becomes 480 x 480, and the cut starts at y = (480 - 270) / 2 = 105.
    const QImage filled = picture.scaled(size, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
    const QPoint offset((filled.width() - size.width()) / 2, (filled.height() - size.height()) / 2);
    return filled.copy(QRect(offset, size)).convertToFormat(QImage::Format_RGB32);
}

} // namespace

int RunTransitionsCommand(const QStringList& args) {
    CommandArguments cl(
        QStringLiteral("transitions"),
        QStringLiteral("Writes, for every commercial transition effect, a picture of its frames "
                       "at a quarter, half and three quarters, and a contact sheet of all."));
    declare(cl);
    if (const int code = cl.parse(args); code >= 0) return code;
    const auto fail = [&cl](int code, const QString& why) { return cl.fail(code, why); };
    Options o;
    QString error;
    if (!read(cl, &o, &error)) return cl.usage(error);
    const QImage from = readFilled(o.from, o.size, &error);
    if (from.isNull()) return fail(1, error);
    const QImage to = readFilled(o.to, o.size, &error);
    if (to.isNull()) return fail(1, error);
    if (!QDir().mkpath(o.out)) return fail(1, QStringLiteral("cannot create folder %1").arg(o.out));
    const QDir dir(o.out);

    constexpr int Gap = 8;
    constexpr int SheetColumns = 16;
    // Integer quarters: 480 x 270 gives 120 x 67. The smallest side allowed is 16, so a thumbnail
    // side is at least 4.
    const QSize thumb(o.size.width() / 4, o.size.height() / 4);
    const int count = o.last - o.first + 1;
    // Rounds up, so a part-filled last row gets its space: 20 effects need (20 + 15) / 16 = 2
    // rows.
    const int sheetRows = (count + SheetColumns - 1) / SheetColumns;
    QImage sheet(SheetColumns * (thumb.width() + 2) + 2, sheetRows * (thumb.height() + 2) + 2,
                 QImage::Format_RGB32);
    sheet.fill(Qt::darkGray);
    QPainter sheetPainter(&sheet);

    TransitionRenderer renderer;
    for (int effect = o.first; effect <= o.last; ++effect) {
        // The last argument is the effect's own number, so an effect starts with the same
        // arguments whether it is run alone or within a range.
        renderer.start(effect, from, to, quint32(effect));
        QImage strip(3 * o.size.width() + 2 * Gap, o.size.height(), QImage::Format_RGB32);
        strip.fill(Qt::white);
        {
            // The inner block ends this painter before the strip is saved.
            QPainter p(&strip);
            const double steps[] = {0.25, 0.5, 0.75};
            for (int i = 0; i < 3; ++i) {
                // With frames 480 wide the boxes start at x = 0, 488 and 976, with the white fill
                // showing in the gaps.
                const QRect box(QPoint(i * (o.size.width() + Gap), 0), o.size);
                p.drawImage(box.topLeft(), renderer.frame(steps[i]));
                DrawCaption(
                    p, box,
                    i == 0 ? QStringLiteral("%1 %2   t = 0.25").arg(effect).arg(TransitionEffectName(effect))
                           : QStringLiteral("t = %1").arg(steps[i]),
                    qMax(11, o.size.height() / 18));
            }
        }
        // Padded to three digits, as in effect_007.png, so that sorting by name follows the effect
        // numbers.
        const QString name =
            dir.filePath(QStringLiteral("effect_%1.png").arg(effect, 3, 10, QLatin1Char('0')));
        if (!WritePictureSafely(name, strip, "png", -1, &error)) return fail(1, error);

        // Counted from the first chosen effect, so a range starting later still fills the sheet
        // from its top left corner. At the default size k = 17 falls in column 1, row 1, at x = 2
        // + 122 = 124 and y = 2 + 69 = 71.
        const int k = effect - o.first;
        const QRect cell(QPoint(2 + (k % SheetColumns) * (thumb.width() + 2),
                                2 + (k / SheetColumns) * (thumb.height() + 2)),
                         thumb);
        // The halfway frame is asked for again after the one at 0.75. The aspect is ignored
        // because the thumbnail's sides were rounded down, and the picture has to fill its cell
        // exactly.
        sheetPainter.drawImage(
            cell, renderer.frame(0.5).scaled(thumb, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
        DrawCaption(sheetPainter, cell, QString::number(effect), qMax(9, thumb.height() / 8));
    }
    // Ends painting on the sheet before the image is handed over for saving.
    sheetPainter.end();
    if (!WritePictureSafely(dir.filePath(QStringLiteral("contact_sheet.png")), sheet, "png", -1, &error))
        return fail(1, error);
    QTextStream(stdout) << count << " effects written to " << dir.absolutePath() << Qt::endl;
    return 0;
}

} // namespace velmora
