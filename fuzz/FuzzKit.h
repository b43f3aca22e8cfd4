#pragma once
// Shared by the fuzz harnesses: readers that take a path get the input through a file of their own,
// and every harness can write its seeds with the program's own writers.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <cstdint>
#include <cstdlib>
#include <unistd.h>

namespace velmora::fuzz {

// A file per process, reused for every input; the extension picks the reader.
inline QString InputFile(const char* extension) {
    static const QString dir = [] {
        const QString d = QDir::tempPath() + QStringLiteral("/velmora-fuzz-%1").arg(::getpid());
        QDir().mkpath(d);
        return d;
    }();
    return dir + QStringLiteral("/input.") + QLatin1String(extension);
}

inline QString WriteInput(const uint8_t* data, size_t size, const char* extension) {
    const QString path = InputFile(extension);
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) std::abort(); // the harness itself is broken
    if (f.write(reinterpret_cast<const char*>(data), qint64(size)) != qint64(size)) std::abort();
    f.close();
    return path;
}

// Seeds are written when VELMORA_FUZZ_SEEDS names a folder (the fuzz script sets it once).
inline QString SeedFolder() {
    const char* dir = std::getenv("VELMORA_FUZZ_SEEDS");
    return dir ? QString::fromLocal8Bit(dir) : QString();
}

inline void WriteSeed(const QString& folder, const QString& name, const QByteArray& bytes) {
    QDir().mkpath(folder);
    QFile f(folder + QLatin1Char('/') + name);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size()) std::abort();
}

} // namespace velmora::fuzz
