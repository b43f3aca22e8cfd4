/*
 * Lists folders with readdir and reads whole files with plain system calls, so that odd names and
 * odd entry types are dealt with before a picture is decoded. ListFiles gathers the raw names,
 * renames those that are not UTF-8, filters by name and then checks the type with stat.
 * ListJpegFiles is the same walk with HasJpegExtension as its filter. IgnoredEntries::fresh turns
 * a listing's ignored entries into log lines and carries their names over to its next call.
 * ReadRegularFile checks the type itself and does not rely on a listing, since the entry may have
 * changed in between.
 */
#include "PictureFiles.h"

#include <QFile>
#include <QStringDecoder>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace velmora {

namespace {

QString systemError(int code) {
    return QString::fromLocal8Bit(std::strerror(code));
}

bool isUtf8(const QByteArray& bytes) {
    // Stateless makes a sequence cut off at the end of the name an error instead of being held
    // back for more input. The decoded text is dropped; decoding is only needed to set the error
    // flag.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringConverter::Flag::Stateless);
    const QString ignored = decoder.decode(bytes);
    return !decoder.hasError();
}

// Never replaces an existing entry.
bool renameNoReplace(const QByteArray& from, const QByteArray& to) {
    if (::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE) == 0) return true;
    // Only these two codes, meaning the flag is not supported here, lead on to the plain rename.
    // Any other failure returns with errno intact, because the caller tells EEXIST from the rest.
    if (errno != EINVAL && errno != ENOSYS) return false;
    struct stat st;
    // lstat does not follow links, so a dangling link also counts as a name in use.
    if (::lstat(to.constData(), &st) == 0 || errno != ENOENT) return false;
    return ::rename(from.constData(), to.constData()) == 0;
}

// Gives a name that is not UTF-8 its Latin-1 reading, with " (2)" and so on when that is taken.
QString renameToLatin1(const QByteArray& dir, const QByteArray& raw, QString* line) {
    const QString readable = QString::fromLatin1(raw);
    // A dot at position 0 does not start an extension. The name "a.b.jpg" splits into "a.b" and
    // ".jpg", so its second try is "a.b (2).jpg"; ".jpg" stays whole.
    const int dot = readable.lastIndexOf(QLatin1Char('.'));
    const QString stem = dot > 0 ? readable.left(dot) : readable;
    const QString ext = dot > 0 ? readable.mid(dot) : QString();
    const QByteArray from = dir + '/' + raw;
    for (int n = 1; n < 100; ++n) {
        const QString name = n == 1 ? readable : QStringLiteral("%1 (%2)%3").arg(stem).arg(n).arg(ext);
        if (renameNoReplace(from, dir + '/' + name.toUtf8())) {
            *line = QStringLiteral("%1 had a name that is not UTF-8; it is renamed %2")
                        .arg(QString::fromUtf8(raw), name);
            return name;
        }
        // A taken name moves on to the next number, up to 99; another error would only repeat, so
        // it ends the search.
        if (errno != EEXIST) break;
    }
    *line = QStringLiteral("%1 has a name that is not UTF-8 and cannot be renamed (%2)")
                .arg(QString::fromUtf8(raw), systemError(errno));
    return {};
}

} // namespace

bool HasJpegExtension(const QString& name) {
    // The length test asks for at least one character before the extension: "a.jpg" has 5 against
    // 4 and passes, a bare ".jpg" does not.
    for (const char* ext : {".jpg", ".jpeg", ".jpe"})
        if (name.endsWith(QLatin1String(ext), Qt::CaseInsensitive) && name.size() > int(std::strlen(ext)))
            return true;
    return false;
}

PictureListing ListJpegFiles(const QString& folder) {
    return ListFiles(folder, HasJpegExtension, QStringLiteral("not a JPEG picture"));
}

PictureListing ListFiles(const QString& folder, const std::function<bool(const QString&)>& wanted,
                         const QString& unwantedReason) {
    PictureListing listing;
    if (folder.isEmpty()) return listing;
    const QByteArray dir = QFile::encodeName(folder);
    DIR* stream = ::opendir(dir.constData());
    if (!stream) return listing;
    // All names are collected before the first rename, because an entry renamed during the scan
    // could turn up again under its new name or be passed over.
    std::vector<QByteArray> raws;
    while (const dirent* entry = ::readdir(stream)) {
        const QByteArray raw(entry->d_name);
        if (raw != "." && raw != "..") raws.push_back(raw);
    }
    ::closedir(stream);

    for (const QByteArray& raw : raws) {
        QString name = QString::fromUtf8(raw);
        if (!isUtf8(raw)) {
            QString line;
            name = renameToLatin1(dir, raw, &line);
            // The line is logged for success and failure alike; after a failure the name is empty
            // and the entry is left out of both other lists.
            listing.renamed << line;
            if (name.isEmpty()) continue;
        }
        if (!wanted(name)) {
            listing.ignored.append({name, unwantedReason});
            continue;
        }
        struct stat st;
        const QByteArray path = dir + '/' + name.toUtf8();
        if (::stat(path.constData(), &st) != 0)
            listing.ignored.append({name, QStringLiteral("cannot be read: %1").arg(systemError(errno))});
        else if (!S_ISREG(st.st_mode))
            listing.ignored.append({name, QStringLiteral("not a regular file")});
        else
            listing.names << name;
    }
    // Comparison by character code, not by locale, gives the same order on every machine; "Z"
    // comes before "a".
    std::sort(listing.names.begin(), listing.names.end(),
              [](const QString& a, const QString& b) { return QString::compare(a, b) < 0; });
    return listing;
}

QStringList IgnoredEntries::fresh(const PictureListing& listing) {
    QStringList lines;
    QSet<QString> now;
    for (const auto& entry : listing.ignored) {
        // Hidden entries are writers' temporary files, no guest's photo.
        if (entry.name.startsWith(QLatin1Char('.'))) continue;
        // The name alone is the key, so an entry that stays but is now ignored for another reason
        // gives no second line.
        now.insert(entry.name);
        if (!reported_.contains(entry.name))
            lines << QStringLiteral("%1 is ignored (%2)").arg(entry.name, entry.reason);
    }
    // An entry that went away and comes back is reported again.
    reported_ = now;
    return lines;
}

bool IsRegularFile(const QString& path) {
    struct stat st;
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 && S_ISREG(st.st_mode);
}

bool ReadRegularFile(const QString& path, qint64 maxBytes, QByteArray* data, QString* error) {
    auto fail = [error](const QString& text) {
        if (error) *error = text;
        return false;
    };
    // Non-blocking open: a FIFO would otherwise wait for a writer forever.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return fail(QStringLiteral("cannot open %1: %2").arg(path, systemError(errno)));
    struct stat st;
    // The check runs on the open descriptor, so it concerns the very file that is read below, even
    // if the path is replaced meanwhile.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return fail(QStringLiteral("%1 is not a regular file").arg(path));
    }
    // The size is tested before the buffer is allocated. This and the failures above leave *data
    // as it was.
    if (st.st_size > maxBytes) {
        ::close(fd);
        return fail(QStringLiteral("%1 is too large for a picture").arg(path));
    }
    data->resize(qsizetype(st.st_size));
    qint64 done = 0;
    int readError = 0;
    while (done < st.st_size) {
        const ssize_t n = ::read(fd, data->data() + done, size_t(st.st_size - done));
        // An interrupted read is simply tried again. A result of 0 before st_size is reached means
        // the file became shorter, which is why readError stays 0 and the message differs.
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) readError = errno;
        if (n <= 0) break;
        done += n;
    }
    ::close(fd);
    if (done != st.st_size) {
        data->clear();
        return fail(QStringLiteral("cannot read %1: %2")
                        .arg(path, readError ? systemError(readError) : QStringLiteral("the file shrank")));
    }
    if (data->isEmpty()) return fail(QStringLiteral("%1 is empty").arg(path));
    return true;
}

} // namespace velmora
