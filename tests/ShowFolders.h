#pragma once
// The data folder of a window test: the folders of a show, one source picture, a small library of
// distinct tiles and the settings that name the folders.

#include "TestPictures.h"
#include "config/IniFile.h"

#include <QDir>
#include <QTemporaryDir>

namespace velmora::testing {

inline QString ShowFolder(const QTemporaryDir& dir, const char* name) {
    return dir.filePath(QLatin1String(name));
}

inline void MakeShowFolders(const QTemporaryDir& dir, int tiles = 12,
                            const QString& source = QStringLiteral("source.jpg")) {
    for (const char* f : {"Sources", "Library", "Booth", "Copy", "Commercials", "Recordings", "Settings"})
        QDir().mkpath(ShowFolder(dir, f));
    Patches(480, 360, 0).save(ShowFolder(dir, "Sources") + QLatin1Char('/') + source, "JPG", 90);
    for (int i = 1; i <= tiles; ++i)
        Patches(160, 120, i)
            .save(ShowFolder(dir, "Library") + QStringLiteral("/tile%1.jpg").arg(i), "JPG", 90);
    IniFile ini;
    const QString s = QStringLiteral("Settings");
    ini.writeString(s, QStringLiteral("Source path"), ShowFolder(dir, "Sources"));
    ini.writeString(s, QStringLiteral("Picture path"), ShowFolder(dir, "Library"));
    ini.writeString(s, QStringLiteral("Booth picture path"), ShowFolder(dir, "Booth"));
    ini.writeString(s, QStringLiteral("Video path"), ShowFolder(dir, "Commercials"));
    ini.writeString(s, QStringLiteral("Copy path"), ShowFolder(dir, "Copy"));
    ini.writeString(s, QStringLiteral("Recording path"), ShowFolder(dir, "Recordings"));
    ini.save(ShowFolder(dir, "Settings") + QStringLiteral("/Velmora.ini"));
}

} // namespace velmora::testing
