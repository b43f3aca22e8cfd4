/*
 * Sets up folders closed to other users and reports failure through the return value and an
 * optional reason text. Making a run folder first puts its parent through the ownership and mode
 * checks, then clears out old runs, then creates a fresh one.
 */
#include "platform/PrivateFolder.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace velmora {

namespace {

bool refuse(QString* why, const QString& folder, const QString& reason) {
    if (why) *why = folder + QStringLiteral(": ") + reason;
    return false;
}

} // namespace

bool EnsurePrivateFolder(const QString& folder, QString* why) {
    if (folder.isEmpty()) return refuse(why, folder, QStringLiteral("no folder for downloads"));
    QDir().mkpath(QFileInfo(folder).absolutePath());
    const QByteArray path = QFile::encodeName(folder);
    // An existing entry is let through here because the checks below judge what it really is.
    if (::mkdir(path.constData(), 0700) != 0 && errno != EEXIST)
        return refuse(why, folder, QString::fromLocal8Bit(std::strerror(errno)));
    struct stat st {};
    // lstat looks at the entry itself, so a link to a folder fails S_ISDIR instead of passing as
    // its target.
    if (::lstat(path.constData(), &st) != 0)
        return refuse(why, folder, QString::fromLocal8Bit(std::strerror(errno)));
    if (!S_ISDIR(st.st_mode)) return refuse(why, folder, QStringLiteral("not a folder"));
    if (st.st_uid != ::geteuid()) return refuse(why, folder, QStringLiteral("belongs to another user"));
    // Mode 0755 & 077 leaves 055, so the folder is cut to 0700; one already at 0700 is left alone.
    if ((st.st_mode & 077) != 0 && ::chmod(path.constData(), 0700) != 0)
        return refuse(why, folder, QString::fromLocal8Bit(std::strerror(errno)));
    return true;
}

QString MakePrivateRunFolder(const QString& folder, QString* why) {
    if (!EnsurePrivateFolder(folder, why)) return {};
    // A day later the program or document an earlier run started has long read its file.
    const QDateTime old = QDateTime::currentDateTime().addDays(-1);
    for (const QFileInfo& run :
         QDir(folder).entryInfoList({QStringLiteral("run-*")}, QDir::Dirs | QDir::NoSymLinks | QDir::Hidden))
        if (run.lastModified() < old) QDir(run.absoluteFilePath()).removeRecursively();
    // mkdtemp overwrites the six X in this buffer, so name holds the real path afterwards.
    QByteArray name = QFile::encodeName(folder + QStringLiteral("/run-XXXXXX"));
    if (!::mkdtemp(name.data())) {
        refuse(why, folder, QString::fromLocal8Bit(std::strerror(errno)));
        return {};
    }
    return QFile::decodeName(name);
}

} // namespace velmora
