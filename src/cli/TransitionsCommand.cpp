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

QTextStream& err() {
    static QTextStream s(stderr);
    return s;
}

int fail(int code, const QString& why) {
    err() << "velmora-cli transitions: " << why << Qt::endl;
    return code;
}

struct Options {
    QString from, to, out;
    QSize size{480, 270};
    int first = 1, last = TransitionEffectCount;
};

bool parse(const QStringList& args, Options* o, QString* error) {
    for (int i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        if (i + 1 >= args.size()) {
            *error = a + QStringLiteral(" needs a value");
            return false;
        }
        const QString v = args[++i];
        if (a == QLatin1String("--from")) {
            o->from = v;
        } else if (a == QLatin1String("--to")) {
            o->to = v;
        } else if (a == QLatin1String("--out")) {
            o->out = v;
        } else if (a == QLatin1String("--size")) {
            const auto m = QRegularExpression(QStringLiteral("^(\\d{2,4})x(\\d{2,4})$")).match(v);
            if (!m.hasMatch()) {
                *error = QStringLiteral("--size needs WxH, 16 to 4096 each, not \"%1\"").arg(v);
                return false;
            }
            o->size = QSize(m.captured(1).toInt(), m.captured(2).toInt());
            if (o->size.width() < 16 || o->size.height() < 16 || o->size.width() > 4096 ||
                o->size.height() > 4096) {
                *error = QStringLiteral("--size needs WxH, 16 to 4096 each, not \"%1\"").arg(v);
                return false;
            }
        } else if (a == QLatin1String("--effects")) {
            const auto m = QRegularExpression(QStringLiteral("^(\\d{1,3})(?:-(\\d{1,3}))?$")).match(v);
            o->first = m.captured(1).toInt();
            o->last = m.captured(2).isEmpty() ? o->first : m.captured(2).toInt();
            if (!m.hasMatch() || o->first < 1 || o->last > TransitionEffectCount || o->first > o->last) {
                *error = QStringLiteral("--effects needs N or N-M within 1..%1, not \"%2\"")
                             .arg(TransitionEffectCount)
                             .arg(v);
                return false;
            }
        } else {
            *error = QStringLiteral("unknown argument \"%1\"").arg(a);
            return false;
        }
    }
    for (const auto& [name, v] : {std::pair{"--from", o->from}, {"--to", o->to}, {"--out", o->out}})
        if (v.isEmpty()) {
            *error = QStringLiteral("%1 is required").arg(QLatin1String(name));
            return false;
        }
    return true;
}

// The picture filling size, cut to its aspect, as a commercial fills the viewer.
QImage readFilled(const QString& path, QSize size, QString* error) {
    QImageReader reader(path);
    reader.setAutoTransform(true);
    const QImage picture = reader.read();
    if (picture.isNull()) {
        *error = QStringLiteral("cannot read %1: %2").arg(path, reader.errorString());
        return {};
    }
    const QImage filled = picture.scaled(size, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
    const QPoint offset((filled.width() - size.width()) / 2, (filled.height() - size.height()) / 2);
    return filled.copy(QRect(offset, size)).convertToFormat(QImage::Format_RGB32);
}

} // namespace

int RunTransitionsCommand(const QStringList& args) {
    Options o;
    QString error;
    if (!parse(args, &o, &error)) return fail(2, error);
    const QImage from = readFilled(o.from, o.size, &error);
    if (from.isNull()) return fail(1, error);
    const QImage to = readFilled(o.to, o.size, &error);
    if (to.isNull()) return fail(1, error);
    if (!QDir().mkpath(o.out)) return fail(1, QStringLiteral("cannot create folder %1").arg(o.out));
    const QDir dir(o.out);

    constexpr int Gap = 8;
    constexpr int SheetColumns = 16;
    const QSize thumb(o.size.width() / 4, o.size.height() / 4);
    const int count = o.last - o.first + 1;
    const int sheetRows = (count + SheetColumns - 1) / SheetColumns;
    QImage sheet(SheetColumns * (thumb.width() + 2) + 2, sheetRows * (thumb.height() + 2) + 2,
                 QImage::Format_RGB32);
    sheet.fill(Qt::darkGray);
    QPainter sheetPainter(&sheet);

    TransitionRenderer renderer;
    for (int effect = o.first; effect <= o.last; ++effect) {
        renderer.start(effect, from, to, quint32(effect));
        QImage strip(3 * o.size.width() + 2 * Gap, o.size.height(), QImage::Format_RGB32);
        strip.fill(Qt::white);
        {
            QPainter p(&strip);
            const double steps[] = {0.25, 0.5, 0.75};
            for (int i = 0; i < 3; ++i) {
                const QRect box(QPoint(i * (o.size.width() + Gap), 0), o.size);
                p.drawImage(box.topLeft(), renderer.frame(steps[i]));
                DrawCaption(
                    p, box,
                    i == 0 ? QStringLiteral("%1 %2   t = 0.25").arg(effect).arg(TransitionEffectName(effect))
                           : QStringLiteral("t = %1").arg(steps[i]),
                    qMax(11, o.size.height() / 18));
            }
        }
        const QString name =
            dir.filePath(QStringLiteral("effect_%1.png").arg(effect, 3, 10, QLatin1Char('0')));
        if (!WritePictureSafely(name, strip, "png", -1, &error)) return fail(1, error);

        const int k = effect - o.first;
        const QRect cell(QPoint(2 + (k % SheetColumns) * (thumb.width() + 2),
                                2 + (k / SheetColumns) * (thumb.height() + 2)),
                         thumb);
        sheetPainter.drawImage(
            cell, renderer.frame(0.5).scaled(thumb, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
        DrawCaption(sheetPainter, cell, QString::number(effect), qMax(9, thumb.height() / 8));
    }
    sheetPainter.end();
    if (!WritePictureSafely(dir.filePath(QStringLiteral("contact_sheet.png")), sheet, "png", -1, &error))
        return fail(1, error);
    QTextStream(stdout) << count << " effects written to " << dir.absolutePath() << Qt::endl;
    return 0;
}

} // namespace velmora
