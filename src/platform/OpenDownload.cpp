#include "platform/OpenDownload.h"

#include <QDesktopServices>
#include <QFile>
#include <QProcess>
#include <QUrl>

namespace velmora {

QStringList RunArguments(const QString& runParameters) {
    return QProcess::splitCommand(runParameters);
}

bool OpenDownloadedFile(const QString& path, const QString& runParameters) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return false;
    const QByteArray head = file.read(4);
    file.close();
    const bool program = head == QByteArray("\x7f"
                                            "ELF",
                                            4) ||
                         head.startsWith("#!");
    if (!program) return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
    if (!file.setPermissions(file.permissions() | QFileDevice::ExeOwner | QFileDevice::ReadOwner))
        return false;
    return QProcess::startDetached(path, RunArguments(runParameters));
}

} // namespace velmora
