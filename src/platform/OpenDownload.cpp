#include "platform/OpenDownload.h"

#include <QDesktopServices>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QUrl>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace velmora {

QStringList RunArguments(const QString& runParameters) {
    return QProcess::splitCommand(runParameters);
}

bool StartFromDescriptor(int fd, const QString& name, const QStringList& arguments, QString* why) {
    // Everything the child needs is made before fork: after it only async-signal-safe calls.
    std::vector<QByteArray> strings{QFile::encodeName(name)};
    for (const QString& a : arguments)
        strings.push_back(a.toLocal8Bit());
    std::vector<char*> argv;
    for (QByteArray& s : strings)
        argv.push_back(s.data());
    argv.push_back(nullptr);

    int report[2];
    if (::pipe2(report, O_CLOEXEC) != 0) {
        if (why) *why = QString::fromLocal8Bit(std::strerror(errno));
        return false;
    }
    const pid_t child = ::fork();
    if (child == 0) {
        // Detached: the grandchild belongs to init, not to a program that is about to end.
        ::setsid();
        const pid_t grandchild = ::fork();
        if (grandchild != 0) ::_exit(grandchild < 0 ? 1 : 0);
        // A script reads itself through /dev/fd/N, so the descriptor must survive the exec.
        ::fcntl(fd, F_SETFD, 0);
        ::fexecve(fd, argv.data(), environ);
        const int error = errno;
        (void)!::write(report[1], &error, sizeof error);
        ::_exit(127);
    }
    ::close(report[1]);
    int error = child < 0 ? errno : 0;
    if (child > 0) {
        int status = 0;
        while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
        }
        const bool forked = WIFEXITED(status) && WEXITSTATUS(status) == 0;
        ssize_t n;
        while ((n = ::read(report[0], &error, sizeof error)) < 0 && errno == EINTR) {
        }
        if (n != sizeof error)
            error = forked ? 0 : EAGAIN; // closed by a successful exec
        else if (error == 0)
            error = ENOEXEC;
    }
    ::close(report[0]);
    if (error != 0 && why) *why = QString::fromLocal8Bit(std::strerror(error));
    return error == 0;
}

bool OpenVerifiedUpdate(const VerifiedUpdate& update) {
    char head[4] = {};
    const ssize_t n = ::pread(update.fd, head, sizeof head, 0);
    if (n < 0) return false;
    const QByteArray start(head, int(n));
    const bool program = start == QByteArray("\x7f"
                                             "ELF",
                                             4) ||
                         start.startsWith("#!");
    // A document opens from the private copy, which only this user can change.
    if (!program) return QDesktopServices::openUrl(QUrl::fromLocalFile(update.file));
    return StartFromDescriptor(update.fd, QFileInfo(update.file).fileName(),
                               RunArguments(update.runParameters));
}

} // namespace velmora
