#pragma once
// Reads QR codes back the way a phone would, with Debian's zbarimg: a code that only looks right
// to the encoder fails here.

#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QStringList>
#include <QTemporaryDir>

namespace velmora::testing {

inline bool HaveQrReader() {
    return !QStandardPaths::findExecutable(QStringLiteral("zbarimg")).isEmpty();
}

// Every code zbarimg finds in the file, one text each; empty when it finds none.
inline QStringList ReadQrCodesInFile(const QString& file) {
    QProcess zbar;
    zbar.start(QStringLiteral("zbarimg"),
               {QStringLiteral("--quiet"), QStringLiteral("--raw"), QStringLiteral("-Sdisable"),
                QStringLiteral("-Sqrcode.enable"), file});
    if (!zbar.waitForFinished(60000) || zbar.exitCode() != 0) return {};
    return QString::fromUtf8(zbar.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
}

// The same for a picture in memory.
inline QStringList ReadQrCodes(const QImage& picture) {
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("code.png"));
    if (!picture.save(file, "PNG")) return {};
    return ReadQrCodesInFile(file);
}

} // namespace velmora::testing
